// ctest-label: integration
// The Modbus client over RTU on a pseudo-terminal: the frames with their CRCs, the mode 2
// rules, the time-outs, and what it makes of corrupted, stale, cut-off or missing answers.

#include "HoldingProcess.h"
#include "ModbusTestSupport.h"
#include "ScriptedRtuPeer.h"
#include "TestProfile.h"

#include "foundation/CMessageFormatter.h"
#include "foundation/CPrivateException.h"
#include "modbus/CModbusInterface.h"
#include "modbus/CModbusRtuTransport.h"
#include "modbus/ComSettings.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <functional>

using namespace std::chrono_literals;
using namespace modbus_test;
using Peer = ScriptedRtuPeer;
using Clock = std::chrono::steady_clock;

namespace {

// Turns a frame body into the peer's whole reply: one Send of those bytes with their CRC appended
// by WithCrc.
std::vector<Peer::Action> Answer(const Bytes& pdu)
{
    return {Peer::Send{WithCrc(pdu)}};
}

// Answers register reads with value = address, and echoes writes.
std::vector<Peer::Action> AddressValues(const Bytes& frame)
{
    // The request's big-endian start address comes from bytes 2 and 3 and its count from bytes 4
    // and 5; for "01 03 25 80 00 0A" that is address 0x2580 = 9600 and count 10.
    const std::uint16_t address = std::uint16_t((frame[2] << 8) | frame[3]);
    const std::uint16_t count = std::uint16_t((frame[4] << 8) | frame[5]);
    // Any function other than 3 gets its first six bytes back (unit, function, address, value or
    // count), which serves as the answer to a single coil write and to a multiple register write.
    if (frame[1] != 0x03)
        return Answer(Bytes(frame.begin(), frame.begin() + 6));
    std::vector<std::uint16_t> values;
    // Each value equals its own register address, cut to 16 bits, so a test can tell whether the
    // answers landed in order.
    for (std::uint16_t i = 0; i < count; ++i)
        values.push_back(std::uint16_t(address + i));
    // The answer names the unit the request named, so it passes the client's unit check.
    return Answer(RegisterAnswer(frame[0], values));
}

class ModbusRtu : public ::testing::Test {
protected:
    // Only the mode, unit address 1 and the peer's pseudo-terminal path are set; every other field
    // keeps the value a new ComSettings has.
    ComSettings SettingsFor(const Peer& peer, int mode = ComSettings::ModeSerial)
    {
        ComSettings settings;
        settings.Mode = mode;
        settings.Address = 1;
        settings.COMPortName = QString::fromStdString(peer.Path());
        return settings; // 38400 bit/s, 8 data bits, odd parity, one stop bit
    }

    void OpenOn(const Peer& peer, int mode = ComSettings::ModeSerial)
    {
        client.SetComSettings(SettingsFor(peer, mode));
        client.Open();
    }

    // If the read throws, the exception passes to the caller. Errors and traces name the address
    // plus one, so the default 9600 shows up as 9601.
    std::uint16_t ReadOne(std::uint16_t address = 9600)
    {
        std::uint16_t value = 0;
        client.ReadHoldingRegisters(address, 1, std::span(&value, 1));
        return value;
    }

    TestProfile profile;
    CModbusInterface client;
    TraceRecorder trace;
};

} // namespace

// Checks the exact bytes sent, CRC included, for one request of each kind, all to unit 1; 9600 is
// 0x2580, 1000 is 0x03E8, and a coil switched on is sent as FF 00.
TEST_F(ModbusRtu, SendsEachRequestWithItsCrc)
{
    struct Row {
        const char* name;
        std::function<void(CModbusInterface&)> operation;
        const char* frame;
    };
    const std::vector<Row> rows = {
        {"read 10 at 0, unit 1",
         [](CModbusInterface& c) {
             std::vector<std::uint16_t> v(10);
             c.ReadHoldingRegisters(0, 10, v);
         },
         "01 03 00 00 00 0A C5 CD"},
        {"read 10 at 9600, unit 1",
         [](CModbusInterface& c) {
             std::vector<std::uint16_t> v(10);
             c.ReadHoldingRegisters(9600, 10, v);
         },
         "01 03 25 80 00 0A CF 29"},
        {"coil 7 on", [](CModbusInterface& c) { c.WriteSingleCoil(7, true); }, "01 05 00 07 FF 00 3D FB"},
        {"write 1 at 1000",
         [](CModbusInterface& c) {
             const std::uint16_t one[] = {1};
             c.WriteMultipleRegisters(1000, 1, one);
         },
         "01 10 03 E8 00 01 02 00 01 43 B8"},
    };
    // Coil writes are echoed without their two CRC bytes; every other request goes to
    // AddressValues.
    Peer peer([](int, const Bytes& frame) {
        if (frame[1] == 0x05)
            return Answer(Bytes(frame.begin(), frame.end() - 2));
        return AddressValues(frame);
    });
    OpenOn(peer);
    for (const Row& row : rows)
        row.operation(client);

    const auto requests = peer.Requests();
    // One request per row means no operation needed a retry.
    ASSERT_EQ(requests.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(ToHex(requests[i]), rows[i].frame) << rows[i].name;
    EXPECT_TRUE(trace.Failures().isEmpty()) << trace.Failures().join(QString()).toStdString();
}

// In mode 2 the unit address 5 from the settings is not used: every request goes to unit 1, and a
// read of 20 registers is cut into requests of at most 8.
TEST_F(ModbusRtu, ModeTwoSendsShortRequestsToUnitOne)
{
    Peer peer([](int, const Bytes& frame) { return AddressValues(frame); });
    ComSettings settings = SettingsFor(peer, ComSettings::ModeSlowSerial);
    settings.Address = 5;
    client.SetComSettings(settings);
    client.Open();

    std::vector<std::uint16_t> values(20);
    client.ReadHoldingRegisters(100, 20, values);

    QStringList requests;
    for (const Bytes& frame : peer.Requests()) {
        // A frame whose last two bytes are its CRC checks to 0 over its whole length, so this
        // verifies each request's CRC without restating it.
        EXPECT_EQ(BitwiseCrc(frame), 0) << "CRC of " << ToHex(frame);
        requests << QString::fromStdString(ToHex(Bytes(frame.begin(), frame.end() - 2)));
    }
    // 100 is 0x64, 108 is 0x6C and 116 is 0x74: requests of 8, 8 and the remaining 4 registers.
    EXPECT_EQ(requests, (QStringList{"01 03 00 64 00 08", "01 03 00 6C 00 08", "01 03 00 74 00 04"}));
    for (std::size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(values[i], 100 + i) << "index " << i;
    EXPECT_EQ(trace.Lines(), (QStringList{"ReadHoldingRegisters: adrs=101 size=8\n", "ReadHoldingRegisters: adrs=109 size=8\n",
                                          "ReadHoldingRegisters: adrs=117 size=4\n"}));
}

TEST_F(ModbusRtu, TimeoutsAndPausesFollowTheLineRate)
{
    // One register: a 6-byte request and a 5-byte answer, with their CRCs 15 bytes.
    EXPECT_EQ(CModbusRtuTransport::ResponseTimeout(1000ms, 15, 38400), 1006ms);
    // The same exchange waits longer on a slower line: 1212 ms at 1200 bit/s against 1006 ms at
    // 38400.
    EXPECT_EQ(CModbusRtuTransport::ResponseTimeout(1000ms, 15, 1200), 1212ms);
    EXPECT_EQ(CModbusRtuTransport::PauseAfterResponse(38400), 4ms);
    EXPECT_EQ(CModbusRtuTransport::PauseAfterResponse(9600), 13ms);

    // Mode 2 times the answer for 1200 bit/s whatever the line runs at.
    Peer peer([](int, const Bytes&) { return std::vector<Peer::Action>{}; });
    ComSettings settings = SettingsFor(peer);
    settings.Baudrate = 3; // 9600 bit/s
    // The second constructor argument asks for the mode 2 timing; the transport is built straight
    // from the settings, without the interface.
    CModbusRtuTransport slow(settings, true);
    slow.SetResponseTimeout(1000ms, 15);
    // The port's read time-out is the 1212 ms of 1200 bit/s, not a figure for the 9600 bit/s the
    // settings ask for.
    EXPECT_EQ(slow.Port().GetTimeouts().readTotal, 1212ms);
}

// The pause after an answer is a lower bound the line must keep, however it is slept.
TEST_F(ModbusRtu, TheLineStaysQuietForThePauseBeforeTheNextRequest)
{
    // Baudrate code 3 is the 9600 bit/s of the test above and is paired with its 13 ms; code 5 is
    // paired with 4 ms.
    for (const auto& [baudrate, pause] : {std::pair{5, 4ms}, std::pair{3, 13ms}}) {
        SCOPED_TRACE(pause.count());
        Peer peer([](int, const Bytes& frame) { return AddressValues(frame); });
        ComSettings settings = SettingsFor(peer);
        settings.Baudrate = baudrate;
        CModbusInterface line;
        line.SetComSettings(settings);
        line.Open();
        std::vector<std::uint16_t> value(1);
        for (int i = 0; i < 20; ++i)
            line.ReadHoldingRegisters(9600, 1, value);

        const auto quiet = peer.QuietTimes();
        // Twenty reads give nineteen gaps between one exchange and the next.
        ASSERT_EQ(quiet.size(), 19u);
        for (const auto time : quiet)
            EXPECT_GE(time, pause);
    }
}

TEST_F(ModbusRtu, ASilentDeviceTimesOutAfterTheComputedTime)
{
    Peer peer([](int, const Bytes&) { return std::vector<Peer::Action>{}; });
    OpenOn(peer);
    const auto started = Clock::now();
    EXPECT_EQ(ErrorOf([&] { ReadOne(); }), TransactionError("ReadHoldingRegister", 9601, 1, Detail("mbio.timeout")));
    const auto elapsed = Clock::now() - started;
    // Three attempts of 1006 ms each, the 38400 bit/s figure, with up to 400 ms slack.
    EXPECT_GE(elapsed, 3 * 1006ms);
    EXPECT_LT(elapsed, 3 * 1006ms + 400ms);
    EXPECT_EQ(trace.Failures().join(QString()), Repeat(QStringLiteral("Timeout\n"), 3));
}

// A terminal program that opened the port first is not kept out by our exclusive open and takes
// the answers: the time-out says who else has the port.
TEST_F(ModbusRtu, ATimeOutNamesTheOtherProgramThatHasThePortOpen)
{
    Peer peer([](int, const Bytes&) { return std::vector<Peer::Action>{}; });
    const QString path = QString::fromStdString(peer.Path());
    // HoldingProcess opens the same pseudo-terminal from another process before the client does.
    HoldingProcess holder(path);
    ASSERT_GT(holder.Pid(), 0);
    OpenOn(peer);
    // The expected addition names the path and the holder's PID, composed as below; it follows the
    // timeout detail after a newline.
    const QString heldBy = CPrivateException::ComposeMessage("serio.heldby", {path, QStringLiteral("PID %1, sleep").arg(holder.Pid())});
    EXPECT_EQ(ErrorOf([&] { ReadOne(); }),
              TransactionError("ReadHoldingRegister", 9601, 1, Detail("mbio.timeout") + u'\n' + heldBy));
}

// Every row answers a read of one register at 9600 badly, on every attempt or on the first.
TEST_F(ModbusRtu, BadAnswersFailTheAttemptWithTheirOwnError)
{
    // Unit 1, function 3, two data bytes holding 0x1234, with their CRC.
    const Bytes good = WithCrc(Hex("01 03 02 12 34"));
    struct Row {
        const char* name;
        bool everyAttempt;
        Bytes bad;
        QString failureLine;
        QString detail;
        std::chrono::milliseconds limit;
    };
    Bytes corrupted = good;
    // Flipping bit 0 of byte 4 turns 0x34 into 0x35 while the old CRC stays.
    corrupted[4] ^= 0x01;
    // Three stray bytes ahead of a valid frame make the first reply fail its CRC; the retry gets
    // the clean frame.
    Bytes garbageFirst = Hex("00 FF 7E");
    garbageFirst.insert(garbageFirst.end(), good.begin(), good.end());
    // Rows with everyAttempt set fail all three attempts and end with their detail; the others
    // fail once and the retry reads 0x1234. A valid CRC from unit 2 or with function 4 is refused
    // as an invalid response, not a CRC error.
    const std::vector<Row> rows = {
        {"one CRC byte changed", true, [&] { Bytes b = good; b.back() ^= 0x40; return b; }(), "CRC error\n",
         Detail("mbio.crcerr"), 1000ms},
        {"one data bit changed", true, corrupted, "CRC error\n", Detail("mbio.crcerr"), 1000ms},
        {"exception code 2", true, WithCrc(Hex("01 83 02")), "Exception 2\n", ExceptionDetail(2), 1000ms},
        {"answer from unit 2", true, WithCrc(Hex("02 03 02 12 34")), "Invalid response\n",
         Detail("mbio.invalid_response"), 1000ms},
        {"exception from unit 2", true, WithCrc(Hex("02 83 02")), "Invalid response\n",
         Detail("mbio.invalid_response"), 1000ms},
        {"function 4 to a function 3 request", true, WithCrc(Hex("01 04 02 12 34")), "Invalid response\n",
         Detail("mbio.invalid_response"), 1000ms},
        {"garbage before a valid frame", false, garbageFirst, "CRC error\n", {}, 1000ms},
        // A frame that stops short is only known to be short when the time is up.
        {"3-byte answer", false, Hex("01 03 02"), "Invalid response\n", {}, 1500ms},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The first request (number 0) always gets the bad reply; later ones get it only when
        // everyAttempt is set.
        Peer peer([&](int number, const Bytes&) {
            return std::vector<Peer::Action>{Peer::Send{row.everyAttempt || number == 0 ? row.bad : good}};
        });
        OpenOn(peer);
        TraceRecorder rowTrace;
        const auto started = Clock::now();
        std::uint16_t value = 0;
        const QString error = ErrorOf([&] { value = ReadOne(); });
        // 1000 ms for three attempts is below one 1006 ms time-out, so a complete bad frame must
        // end its attempt at once; the short frame's row allows one time-out plus a quick retry.
        EXPECT_LT(Clock::now() - started, row.limit);
        if (row.everyAttempt) {
            EXPECT_EQ(error, TransactionError("ReadHoldingRegister", 9601, 1, row.detail));
            EXPECT_EQ(rowTrace.Failures().join(QString()), Repeat(row.failureLine, 3));
        } else {
            EXPECT_EQ(error, QStringLiteral("(no error)"));
            EXPECT_EQ(value, 0x1234);
            EXPECT_EQ(rowTrace.Failures(), QStringList{row.failureLine});
        }
        // Closed so the next row's OpenOn opens on that row's own peer.
        client.Close();
    }
}

TEST_F(ModbusRtu, ModeTwoMakesTenAttempts)
{
    Peer peer([](int, const Bytes&) { return Answer(Hex("01 83 02")); });
    OpenOn(peer, ComSettings::ModeSlowSerial);
    EXPECT_EQ(ErrorOf([&] { ReadOne(); }), TransactionError("ReadHoldingRegister", 9601, 1, ExceptionDetail(2)));
    EXPECT_EQ(trace.Failures().join(QString()), Repeat(QStringLiteral("Exception 2\n"), 10));
    // Ten requests show that mode 2 makes ten real attempts, not only ten failure lines.
    EXPECT_EQ(peer.Requests().size(), 10u);
}

TEST_F(ModbusRtu, ALateAnswerWaitingOnTheLineIsDiscardedBeforeTheNextRequest)
{
    // The request number counts every request over the peer's life, so the first read gets 0 and
    // the second 1.
    Peer peer([](int number, const Bytes& frame) { return Answer(RegisterAnswer(frame[0], {std::uint16_t(number)})); });
    OpenOn(peer);
    EXPECT_EQ(ReadOne(), 0);

    // The answer to an exchange given up earlier arrives before the next request is sent.
    peer.Inject(WithCrc(RegisterAnswer(1, {0xDEAD})));
    // Gives the injected frame time to reach the client's end before the next request.
    std::this_thread::sleep_for(20ms);

    // Reading 1 rather than 0xDEAD, with no failure line, shows the waiting frame was dropped
    // before sending and cost no attempt.
    EXPECT_EQ(ReadOne(), 1);
    EXPECT_TRUE(trace.Failures().isEmpty()) << trace.Failures().join(QString()).toStdString();
}

TEST_F(ModbusRtu, AHangUpInTheMiddleOfAnAnswerEndsTheReadAtOnce)
{
    Peer peer([](int, const Bytes&) {
        const Bytes answer = WithCrc(RegisterAnswer(1, {0x1234}));
        return std::vector<Peer::Action>{Peer::Send{Bytes(answer.begin(), answer.begin() + 3)}, Peer::Pause{20ms},
                                         Peer::HangUp{}};
    });
    OpenOn(peer);
    const auto started = Clock::now();
    EXPECT_EQ(ErrorOf([&] { ReadOne(); }), TransactionError("ReadHoldingRegister", 9601, 1, Detail("mbio.timeout")));
    // Far below three 1006 ms time-outs: after the hang-up the attempts end without waiting their
    // time.
    EXPECT_LT(Clock::now() - started, 500ms);
    // The cut-off frame fails the first attempt as an invalid response; the two retries find
    // nothing, and the last one's time-out gives the final detail.
    EXPECT_EQ(trace.Failures(), (QStringList{"Invalid response\n", "Timeout\n", "Timeout\n"}));
}

TEST_F(ModbusRtu, APortInUseCannotBeOpenedAgain)
{
    Peer peer([](int, const Bytes& frame) { return AddressValues(frame); });
    OpenOn(peer);
    const QString path = QString::fromStdString(peer.Path());

    // A second client on the same path must be refused with the trimmed EBUSY text while the first
    // keeps the port.
    CModbusInterface second;
    second.SetComSettings(SettingsFor(peer));
    EXPECT_EQ(ErrorOf([&] { second.Open(); }),
              CPrivateException::ComposeMessage("serio.openerr", {path, CMessageFormatter(EBUSY).GetText().trimmed()}));
    // The first client still owns the line.
    EXPECT_EQ(ReadOne(), 9600);

    ComSettings missing = SettingsFor(peer);
    missing.COMPortName = QStringLiteral("/dev/korva-no-such-port");
    second.SetComSettings(missing);
    EXPECT_EQ(ErrorOf([&] { second.Open(); }),
              CPrivateException::ComposeMessage("serio.openerr",
                                                {missing.COMPortName, CMessageFormatter(ENOENT).GetText().trimmed()}));
}

// A pseudo-terminal keeps its settings between opens and refuses to be asked for the same odd
// parity twice; opening it again and again must still work.
TEST_F(ModbusRtu, ThePortCanBeOpenedAndClosedManyTimes)
{
    Peer peer([](int, const Bytes& frame) { return AddressValues(frame); });
    // Parity codes 0 to 4, each opened and closed four times on the same pseudo-terminal.
    for (int parity = 0; parity <= 4; ++parity) {
        ComSettings settings = SettingsFor(peer);
        settings.Parity = parity;
        client.SetComSettings(settings);
        for (int round = 0; round < 4; ++round) {
            SCOPED_TRACE(testing::Message() << "parity " << parity << ", round " << round);
            // ASSERT ends the test at the first failed open, before a read on a port that is not
            // open.
            ASSERT_EQ(ErrorOf([&] { client.Open(); }), QStringLiteral("(no error)"));
            EXPECT_EQ(ReadOne(100), 100);
            client.Close();
        }
    }
}
