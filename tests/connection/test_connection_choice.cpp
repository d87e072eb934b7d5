// ctest-label: unit
// The connect dialog's decisions without a screen: the type a stored mode selects, what each
// type enables, the settings Connect makes of a port choice, and the end of the dialog while a
// discovery scan runs.

#include "TestProfile.h"

#include "connection/CConnectionChoice.h"

#include <gtest/gtest.h>

using Type = CConnectionChoice::Type;
using AfterScan = CConnectionChoice::AfterScan;

namespace {

// COM1..COM16, then one USB adapter with a stable name.
CComPortList Ports()
{
    // Sixteen base ports plus one adapter at position 16, whose device path is its by-id link.
    return CComPortList([] {
        return std::vector<CComPortList::SerialPortRecord>{
            {"ttyUSB0", "/dev/ttyUSB0", "FT232R", "/dev/serial/by-id/usb-FTDI-if00"}};
    });
}

ComSettings Stored(std::int32_t mode, const QString& portName = {}, const QString& displayName = {})
{
    ComSettings settings;
    settings.Mode = mode;
    settings.COMPortName = portName;
    settings.COMPortDisplayName = displayName;
    return settings;
}

// Each test gets a fresh profile and its own copy of the port list.
class ConnectionChoice : public ::testing::Test {
protected:
    TestProfile profile;
    CComPortList ports = Ports();
};

} // namespace

// Enabling holds the cable, TCP, Direct and Connect flags in that order. Only Direct without a
// selected row disables Connect; None still leaves Connect enabled.
TEST_F(ConnectionChoice, EachTypeEnablesItsOwnControls)
{
    struct Row {
        Type type;
        bool rowSelected;
        CConnectionChoice::Enabling expected;
    };
    const Row rows[] = {
        {Type::Cable, false, {true, false, false, true}},
        {Type::Tcp, false, {false, true, false, true}},
        {Type::Direct, false, {false, false, true, false}},
        {Type::Direct, true, {false, false, true, true}},
        {Type::None, false, {false, false, false, true}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.type));
        // Each row starts from a stored slow-serial mode and then selects its type, so the result
        // depends only on the type and the row flag.
        CConnectionChoice choice(Stored(ComSettings::ModeSlowSerial), ports);
        choice.SelectType(row.type);
        const auto enabling = choice.GetEnabling(row.rowSelected);
        EXPECT_EQ(enabling.cable, row.expected.cable);
        EXPECT_EQ(enabling.tcp, row.expected.tcp);
        EXPECT_EQ(enabling.direct, row.expected.direct);
        EXPECT_EQ(enabling.connect, row.expected.connect);
    }
    EXPECT_EQ(CConnectionChoice::TypeOfMode(0), Type::Cable);
    EXPECT_EQ(CConnectionChoice::TypeOfMode(1), Type::Tcp);
    EXPECT_EQ(CConnectionChoice::TypeOfMode(2), Type::None);
    EXPECT_EQ(CConnectionChoice::TypeOfMode(3), Type::Direct);
    // Only 0, 1 and 3 name a type; 2 and an out-of-range 7 both give None.
    EXPECT_EQ(CConnectionChoice::TypeOfMode(7), Type::None);
}

TEST_F(ConnectionChoice, ThePortComboStartsOnTheStoredPortOrTheFirstEntry)
{
    struct Row {
        const char* name;
        ComSettings stored;
        int position;
        int entries;
    };
    // Entries stay at 17 unless the stored display name is the path itself, as with /dev/pts/7,
    // which is appended at position 17. A display name that matches nothing, or differs only in
    // case, falls back to 0. The older stored forms are found by their path: "/dev/ttyS11" finds
    // 11, and either adapter path finds 16.
    const Row rows[] = {
        {"a stored display name", Stored(0, "/dev/ttyS11", "COM12 (/dev/ttyS11)"), 11, 17},
        {"a name that matches nothing", Stored(0, "/dev/ttyS40", "COM41 (gone)"), 0, 17},
        {"names compare case-sensitively", Stored(0, "/dev/ttyS40", "com12 (/dev/ttyS11)"), 0, 17},
        {"a typed path is offered again", Stored(0, "/dev/pts/7", "/dev/pts/7"), 17, 18},
        // What earlier versions stored: the name shown then, and the path that still opens
        // the same port.
        {"a base port stored under its bare name", Stored(0, "/dev/ttyS11", "COM12"), 11, 17},
        {"an adapter stored by its by-id path", Stored(0, "/dev/serial/by-id/usb-FTDI-if00", "FT232R (ttyUSB0)"), 16, 17},
        {"an adapter stored by its device node", Stored(0, "/dev/ttyUSB0", "/dev/ttyUSB0"), 16, 17},
        {"nothing stored, one adapter present", Stored(0), 16, 17},
        {"a stored port is not passed over for the adapter", Stored(0, "/dev/ttyS0", "COM1"), 0, 17},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CConnectionChoice choice(row.stored, ports);
        EXPECT_EQ(choice.InitialPortPosition(), row.position);
        EXPECT_EQ(choice.PortChoices().size(), row.entries);
    }

    const CComPortList twoAdapters([] {
        return std::vector<CComPortList::SerialPortRecord>{
            {"ttyUSB0", "/dev/ttyUSB0", "", "/dev/serial/by-id/usb-FTDI-if00"},
            {"ttyUSB1", "/dev/ttyUSB1", "", "/dev/serial/by-id/usb-Maker-if00"}};
    });
    // With two adapters and nothing stored, neither is chosen, so the combo starts at 0.
    EXPECT_EQ(CConnectionChoice(Stored(0), twoAdapters).InitialPortPosition(), 0) << "no guess among several adapters";
}

TEST_F(ConnectionChoice, TheCableConnectTakesTheChosenEntryOrATypedPath)
{
    struct Row {
        const char* name;
        int position;
        QString text;
        QString path;
        QString display;
    };
    // The typed text wins over the position. "COM3 (/dev/ttyS2)" at position 0 still opens ttyS2,
    // a typed path is trimmed and used for both fields, and -1 with empty text stores empty
    // strings.
    const Row rows[] = {
        {"an entry picked from the list", 11, "COM12 (/dev/ttyS11)", "/dev/ttyS11", "COM12 (/dev/ttyS11)"},
        {"an adapter uses its stable path", 16, "usb-FTDI-if00 (/dev/ttyUSB0)", "/dev/serial/by-id/usb-FTDI-if00", "usb-FTDI-if00 (/dev/ttyUSB0)"},
        {"a display name typed in full", 0, "COM3 (/dev/ttyS2)", "/dev/ttyS2", "COM3 (/dev/ttyS2)"},
        {"a typed device path", 0, " /dev/pts/4 ", "/dev/pts/4", "/dev/pts/4"},
        {"nothing at all", -1, "", "", ""},
        {"the typed path offered again", 17, "/dev/pts/7", "/dev/pts/7", "/dev/pts/7"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Storing /dev/pts/7 adds the 18th entry, so position 17 exists for the last row; the mode
        // becomes serial in every row, even from stored TCP.
        CConnectionChoice choice(Stored(ComSettings::ModeTcp, "/dev/pts/7", "/dev/pts/7"), ports);
        choice.ApplyCable(row.position, row.text);
        EXPECT_EQ(choice.Settings().Mode, ComSettings::ModeSerial);
        EXPECT_EQ(choice.Settings().COMPortName, row.path);
        EXPECT_EQ(choice.Settings().COMPortDisplayName, row.display);
    }
}

TEST_F(ConnectionChoice, TheTcpAndDirectConnectsTakeTheirFieldsAsTheyStand)
{
    CConnectionChoice tcp(Stored(ComSettings::ModeSerial), ports);
    // No validation: an address that is not one and a non-numeric service port are stored
    // verbatim.
    tcp.ApplyTcp(QStringLiteral("not an address"), QStringLiteral("x"));
    EXPECT_EQ(tcp.Settings().Mode, ComSettings::ModeTcp);
    EXPECT_EQ(tcp.Settings().ServerAddress, QStringLiteral("not an address"));
    EXPECT_EQ(tcp.Settings().ServicePort, QStringLiteral("x"));

    CConnectionChoice direct(Stored(ComSettings::ModeSerial), ports);
    const ComSettings::NodeAddress own{2, 0, 0, 0, 0, 1};
    const ComSettings::NodeAddress target{2, 0x4B, 0x56, 0, 0, 3};
    // Both nodes are stored as passed, with no lookup in the device list.
    direct.ApplyDirect(own, target);
    EXPECT_EQ(direct.Settings().Mode, ComSettings::ModeDirect);
    EXPECT_EQ(direct.Settings().OwnNode, own);
    EXPECT_EQ(direct.Settings().TargetNode, target);
}

// Scans follow one another while Direct is selected; leaving it lets the running scan finish,
// and coming back before then starts no second one. The dialog ends only between scans.
TEST_F(ConnectionChoice, ScansCycleWhileDirectIsSelectedAndTheEndWaitsForTheRunningScan)
{
    // SelectType returns true only when it posts a new scan.
    CConnectionChoice choice(Stored(ComSettings::ModeTcp), ports);
    EXPECT_FALSE(choice.SelectType(Type::Tcp));
    EXPECT_TRUE(choice.SelectType(Type::Direct)) << "the first selection posts a scan";
    EXPECT_FALSE(choice.SelectType(Type::Tcp));
    EXPECT_FALSE(choice.SelectType(Type::Direct)) << "the running scan carries on the cycle";
    // Direct is selected again when the scan ends, so another scan follows and the choice stays
    // busy.
    EXPECT_EQ(choice.ScanFinished(), AfterScan::ScanAgain);
    EXPECT_TRUE(choice.IsBusy());

    choice.SelectType(Type::Tcp);
    // Leaving Direct before the scan ends lets the cycle stop.
    EXPECT_EQ(choice.ScanFinished(), AfterScan::Idle);
    EXPECT_FALSE(choice.IsBusy());
    EXPECT_TRUE(choice.RequestEnd(CConnectionChoice::kConnect)) << "idle: the dialog ends at once";

    CConnectionChoice scanning(Stored(ComSettings::ModeDirect), ports);
    ASSERT_TRUE(scanning.SelectType(Type::Direct));
    // While a scan runs, each RequestEnd returns false and only records its code; the later
    // kCancel replaces kConnect.
    EXPECT_FALSE(scanning.RequestEnd(CConnectionChoice::kConnect));
    EXPECT_FALSE(scanning.RequestEnd(CConnectionChoice::kCancel));
    // The end is carried out when the running scan finishes, not when it was requested.
    EXPECT_EQ(scanning.ScanFinished(), AfterScan::EndDialog);
    EXPECT_EQ(scanning.GetEndCode(), CConnectionChoice::kCancel) << "the button pressed last counts";
    EXPECT_FALSE(scanning.IsBusy());
}
