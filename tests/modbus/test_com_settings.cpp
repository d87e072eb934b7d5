// ctest-label: integration
// The communication settings in a temporary profile: defaults, the derived serial values,
// the character size that is always 8 bits, and the round trip.

#include "foundation/CSettingsProfile.h"
#include "modbus/ComSettings.h"
#include "TestProfile.h"

#include <gtest/gtest.h>

namespace {

// A default-built ComSettings in a fresh profile holds the defaults as indexes, and the getters
// turn them into line values: Baudrate index 5 gives 38400, Character 1 gives 8 data bits, and
// COMPort 0 gives port number 1.
TEST(ComSettings, StartsFromTheDefaultsInAnEmptyProfile)
{
    TestProfile profile;
    const ComSettings settings;
    EXPECT_EQ(settings.Mode, 0);
    EXPECT_EQ(settings.Address, 1);
    EXPECT_EQ(settings.COMPort, 0);
    EXPECT_EQ(settings.Baudrate, 5);
    EXPECT_EQ(settings.GetBaudRate(), 38400);
    EXPECT_EQ(settings.Character, 1);
    EXPECT_EQ(settings.GetDataBits(), 8);
    EXPECT_EQ(settings.Parity, 1);
    EXPECT_EQ(settings.Stop, 0);
    // Stop index 0 yields 0 from GetStopBits(); only index 1 yields 2, as the next test shows.
    EXPECT_EQ(settings.GetStopBits(), 0);
    EXPECT_EQ(settings.ServerAddress, QStringLiteral("192.168.0.1")); // the default, never contacted here
    EXPECT_EQ(settings.ServicePort, QStringLiteral("502"));
    EXPECT_TRUE(settings.COMPortName.isEmpty());
    EXPECT_TRUE(settings.COMPortDisplayName.isEmpty());
    // GetPortNumber is one more than COMPort: 0 gives 1 here, and 3 gives 4 in the round trip.
    EXPECT_EQ(settings.GetPortNumber(), 1);
}

// The fields are set directly and never saved, so only the getters' mappings are checked here, not
// any rule applied on loading.
TEST(ComSettings, DerivesTheSerialLineValues)
{
    TestProfile profile;
    ComSettings s;
    struct Case { int index; int rate; };
    // Indexes 0 to 5 map to 1200 through 38400; any other index, above (6, 9) or below (-1), falls
    // back to 1200.
    for (const Case c : {Case{0, 1200}, Case{1, 2400}, Case{2, 4800}, Case{3, 9600}, Case{4, 19200}, Case{5, 38400},
                         Case{6, 1200}, Case{9, 1200}, Case{-1, 1200}}) {
        s.Baudrate = c.index;
        EXPECT_EQ(s.GetBaudRate(), c.rate) << c.index;
    }
    struct Pair { int in; int out; };
    // Only Character 1 gives 8 data bits; 0 and 2 both give 7.
    for (const Pair c : {Pair{0, 7}, Pair{1, 8}, Pair{2, 7}}) {
        s.Character = c.in;
        EXPECT_EQ(s.GetDataBits(), c.out);
    }
    // Stop 1 gives 2; 0, 2 and negative values all give 0.
    for (const Pair c : {Pair{0, 0}, Pair{1, 2}, Pair{2, 0}, Pair{-3, 0}}) {
        s.Stop = c.in;
        EXPECT_EQ(s.GetStopBits(), c.out);
    }
    // Parity is passed through unchanged: 4 comes back as 4.
    s.Parity = 4;
    EXPECT_EQ(s.GetParity(), 4);
}

// SaveComSettings writes the fields to the profile, and a newly built ComSettings reads them back,
// so the second object sees the first one's values.
TEST(ComSettings, RoundTripsEveryStoredFieldAndTheTargetButNeverTheOwnNode)
{
    TestProfile profile;
    ComSettings s;
    s.Mode = 2;
    s.Address = 17;
    s.COMPort = 3;
    s.COMPortName = QStringLiteral("/dev/ttyUSB0");
    s.COMPortDisplayName = QStringLiteral("USB serial (ttyUSB0)");
    s.IRCOMPortName = QStringLiteral("ir");
    s.IRCOMPortDisplayName = QStringLiteral("IR");
    s.Baudrate = 9;
    s.Parity = 3;
    s.Stop = 1;
    s.ServerAddress = QStringLiteral("127.0.0.1");
    s.ServicePort = QStringLiteral("1502");
    s.OwnNode = {1, 2, 3, 4, 5, 6};
    s.TargetNode = {0x02, 0x4B, 0x56, 0x00, 0xA1, 0xFF};
    s.SaveComSettings();

    // Construction alone reads the profile; no separate load call is made.
    const ComSettings loaded;
    EXPECT_EQ(loaded.Mode, 2);
    EXPECT_EQ(loaded.Address, 17);
    EXPECT_EQ(loaded.COMPort, 3);
    EXPECT_EQ(loaded.GetPortNumber(), 4);
    EXPECT_EQ(loaded.COMPortName, s.COMPortName);
    EXPECT_EQ(loaded.COMPortDisplayName, s.COMPortDisplayName);
    EXPECT_EQ(loaded.IRCOMPortName, s.IRCOMPortName);
    EXPECT_EQ(loaded.IRCOMPortDisplayName, s.IRCOMPortDisplayName);
    EXPECT_EQ(loaded.Baudrate, 9) << "an out-of-range index is kept";
    EXPECT_EQ(loaded.GetBaudRate(), 1200);
    EXPECT_EQ(loaded.Parity, 3);
    EXPECT_EQ(loaded.Stop, 1);
    EXPECT_EQ(loaded.ServerAddress, s.ServerAddress);
    EXPECT_EQ(loaded.ServicePort, s.ServicePort);
    EXPECT_EQ(loaded.OwnNode, ComSettings::NodeAddress{}) << "this PC's address is never stored";
    EXPECT_FALSE(CSettingsProfile::Open()->contains(QStringLiteral("ComSettings/OwnNode")));
    EXPECT_EQ(loaded.TargetNode, s.TargetNode) << "the device chosen last time";
    // The target is stored as six lower-case hex pairs joined by colons, even though it was set
    // from bytes such as 0x4B and 0xA1.
    EXPECT_EQ(CSettingsProfile::Open()->value(QStringLiteral("ComSettings/TargetNode")).toString(),
              QStringLiteral("02:4b:56:00:a1:ff"));
}

// Only six groups of exactly two hex digits joined by colons are read, in either case; a wrong
// group count, other separators, one- or three-digit groups, signs or non-hex characters all leave
// the target at {}.
TEST(ComSettings, ReadsATargetNodeOnlyInItsOwnForm)
{
    TestProfile profile;
    struct Row { const char* stored; ComSettings::NodeAddress expected; };
    const Row rows[] = {
        {"02:4b:56:00:01:02", {0x02, 0x4B, 0x56, 0x00, 0x01, 0x02}},
        {"02:4B:56:00:0A:FF", {0x02, 0x4B, 0x56, 0x00, 0x0A, 0xFF}},
        {"02:4b:56:00:01", {}},
        {"02:4b:56:00:01:02:03", {}},
        {"02-4b-56-00-01-02", {}},
        {"02:4b:56:00:1:002", {}},
        {"02:4b:56:00:+1:02", {}},
        {"02:4b:56:00:0x:02", {}},
        {"", {}},
    };
    for (const Row& row : rows) {
        // Each row overwrites the same key, and a fresh ComSettings is built to read it.
        CSettingsProfile::Open()->setValue(QStringLiteral("ComSettings/TargetNode"), QString::fromLatin1(row.stored));
        EXPECT_EQ(ComSettings().TargetNode, row.expected) << row.stored;
    }
}

// Setting Character to 0 directly gives 7 data bits, as DerivesTheSerialLineValues shows, but
// loading replaces a stored 0 with 1, and saving then writes that 1 back to the profile.
TEST(ComSettings, AlwaysUsesEightDataBitsWhateverIsStored)
{
    TestProfile profile;
    CSettingsProfile::Open()->setValue(QStringLiteral("ComSettings/Character"), 0);
    ComSettings s;
    EXPECT_EQ(s.Character, 1);
    s.SaveComSettings();
    EXPECT_EQ(CSettingsProfile::Open()->value(QStringLiteral("ComSettings/Character")).toInt(), 1);
}

} // namespace
