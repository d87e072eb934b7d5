// ctest-label: integration
// The Modbus client over TCP against a scripted loopback peer: the frames it sends, byte for
// byte, and what it makes of every kind of bad, split, late or missing answer.

#include "ModbusTestSupport.h"
#include "ScopedTcpWatchdogTime.h"
#include "ScriptedTcpPeer.h"
#include "TestProfile.h"

#include "foundation/CMessageFormatter.h"
#include "modbus/CModbusInterface.h"
#include "modbus/CModbusTcpTransport.h"
#include "modbus/ComSettings.h"
#include "modbus/DirectAnswer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>
#include <tuple>

using namespace std::chrono_literals;
using namespace modbus_test;
using Peer = ScriptedTcpPeer;
using Clock = std::chrono::steady_clock;

namespace {

// Puts the unit byte and PDU under an MBAP header carrying the request's transaction identifier,
// as the peer's only reply.
std::vector<Peer::Action> Answer(std::uint16_t id, const Bytes& pdu)
{
    return {Peer::Send{TcpFrame(id, pdu)}};
}

class ModbusTcp : public ::testing::Test {
protected:
    // The unit goes into every request's unit byte; the first test's rows use 1 and 5.
    void OpenOn(const Peer& peer, int unit = 1)
    {
        ComSettings settings;
        settings.Mode = ComSettings::ModeTcp;
        settings.Address = unit;
        settings.ServerAddress = QStringLiteral("127.0.0.1");
        settings.ServicePort = QString::number(peer.Port());
        client.SetComSettings(settings);
        client.Open();
    }

    // Errors and traces name 9617 as 9618, one higher.
    std::vector<std::uint16_t> ReadTwo()
    {
        std::vector<std::uint16_t> values(2);
        client.ReadHoldingRegisters(9617, 2, values);
        return values;
    }

    TestProfile profile;
    CModbusInterface client;
    TraceRecorder trace;
};

} // namespace

// Checks each request byte for byte, the data the client hands back, and its single trace line.
TEST_F(ModbusTcp, SendsEachRequestAsTheExpectedFrame)
{
    struct Row {
        const char* name;
        int unit;
        std::function<Bytes(CModbusInterface&)> operation; // returns the data read, if any
        const char* request;
        const char* answer;
        const char* data;
        const char* traceLine;
    };
    // Each request starts with transaction identifier 0x002A, protocol 0, and a length counting
    // the bytes after it: 6 for unit, function, address and count, 9 for the write, which adds a
    // byte count and one register. 9617 is 0x2591.
    const std::vector<Row> rows = {
        {"read 2 at 9617, unit 1", 1,
         [](CModbusInterface& c) {
             std::vector<std::uint16_t> v(2);
             c.ReadHoldingRegisters(9617, 2, v);
             // Registers are packed high byte first so every row's data compares as hex.
             return Bytes{std::uint8_t(v[0] >> 8), std::uint8_t(v[0]), std::uint8_t(v[1] >> 8), std::uint8_t(v[1])};
         },
         "00 2A 00 00 00 06 01 03 25 91 00 02", "01 03 04 00 01 00 02", "00 01 00 02",
         "ReadHoldingRegisters: adrs=9618 size=2\n"},
        {"read 1 at 9600, unit 5", 5,
         [](CModbusInterface& c) {
             std::vector<std::uint16_t> v(1);
             c.ReadHoldingRegisters(9600, 1, v);
             return Bytes{std::uint8_t(v[0] >> 8), std::uint8_t(v[0])};
         },
         "00 2A 00 00 00 06 05 03 25 80 00 01", "05 03 02 0F A5", "0F A5",
         "ReadHoldingRegisters: adrs=9601 size=1\n"},
        {"read 16 coils at 0", 1,
         [](CModbusInterface& c) {
             // Sixteen coils fill two bytes; the ten inputs at 3 also need two.
             Bytes bits(2);
             c.ReadCoils(0, 16, bits);
             return bits;
         },
         "00 2A 00 00 00 06 01 01 00 00 00 10", "01 01 02 A5 01", "A5 01", "Read Coils: adrs=1 size=16\n"},
        {"read 10 inputs at 3", 1,
         [](CModbusInterface& c) {
             Bytes bits(2);
             c.ReadDiscreteInputs(3, 10, bits);
             return bits;
         },
         "00 2A 00 00 00 06 01 02 00 03 00 0A", "01 02 02 FF 03", "FF 03", "Read Discrete Inputs: adrs=4 size=10\n"},
        {"coil 7 on", 1,
         [](CModbusInterface& c) {
             c.WriteSingleCoil(7, true);
             return Bytes{};
         },
         "00 2A 00 00 00 06 01 05 00 07 FF 00", "01 05 00 07 FF 00", "", "WriteSingleCoil: adrs=8\n"},
        {"write 1 at 1000", 1,
         [](CModbusInterface& c) {
             const std::uint16_t one[] = {1};
             c.WriteMultipleRegisters(1000, 1, one);
             return Bytes{};
         },
         "00 2A 00 00 00 09 01 10 03 E8 00 01 02 00 01", "01 10 03 E8 00 01", "", "WriteMultipleRegisters: adrs=1001 size=1\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Every request is answered with the row's answer under the identifier it carried.
        Peer peer([&](int, std::uint16_t id, const Bytes&) { return Answer(id, Hex(row.answer)); });
        OpenOn(peer, row.unit);
        // Set after the open, so the row's one request goes out with identifier 42.
        CModbusTcpTransport::SetLastTransactionId(41);
        TraceRecorder rowTrace;

        EXPECT_EQ(ToHex(row.operation(client)), ToHex(Hex(row.data)));
        // One request: the answer passed on the first attempt.
        ASSERT_EQ(peer.Requests().size(), 1u);
        EXPECT_EQ(ToHex(peer.Requests()[0]), row.request);
        // Trace addresses are one higher than on the wire: coil 0 is adrs=1, input 3 is adrs=4.
        EXPECT_EQ(rowTrace.Lines(), QStringList{QString::fromLatin1(row.traceLine)});
        client.Close();
    }
}

// Every row answers a read of 2 registers at 9617 (or a write of 1 at 1000) badly; the row
// says whether every attempt gets the bad answer or only the first. No row may wait for the
// watchdog: the client knows at once that the answer is wrong.
TEST_F(ModbusTcp, BadAnswersFailTheAttemptWithTheirOwnError)
{
    // Unit 1, function 3, four data bytes: the registers 0x0102 and 0x0304.
    const Bytes good = Hex("01 03 04 01 02 03 04");
    // Builds only the MBAP header, so the announced length can differ from the bytes that follow.
    auto header = [](std::uint16_t id, std::uint16_t length) {
        return Bytes{std::uint8_t(id >> 8), std::uint8_t(id), 0, 0, std::uint8_t(length >> 8), std::uint8_t(length)};
    };
    struct Row {
        const char* name;
        bool everyAttempt;
        bool write;
        std::function<Bytes(std::uint16_t id)> bad;
        QString failureLine;
        QString detail; // of the final error when every attempt fails
    };
    // Rows failing every attempt test the identifier, protocol, function pairing and write echo.
    // The rest fail once: extra bytes after an exception, an MBAP length of 0, 1 or 255 that does
    // not fit the body, and a byte count that disagrees with the data. Length 0 is logged as a
    // time-out, yet must end within the 2 s bound.
    const std::vector<Row> rows = {
        {"previous transaction identifier", true, false,
         [&](std::uint16_t id) { return TcpFrame(std::uint16_t(id - 1), good); },
         "Invalid transaction\n", Detail("mbio.invalid_transaction")},
        {"exception code 2", true, false, [](std::uint16_t id) { return TcpFrame(id, Hex("01 83 02")); },
         "Exception 2\n", ExceptionDetail(2)},
        {"protocol identifier 0x1234", true, false,
         [&](std::uint16_t id) {
             // Only the protocol identifier in bytes 2 and 3 is spoiled; identifier and length
             // stay right.
             Bytes frame = TcpFrame(id, good);
             frame[2] = 0x12;
             frame[3] = 0x34;
             return frame;
         },
         "Invalid response\n", Detail("mbio.invalid_response")},
        {"function 4 to a function 3 request", true, false,
         [](std::uint16_t id) { return TcpFrame(id, Hex("01 04 04 01 02 03 04")); }, "Invalid response\n",
         Detail("mbio.invalid_response")},
        {"exception of another function", true, false,
         [](std::uint16_t id) { return TcpFrame(id, Hex("01 84 02")); }, "Invalid response\n",
         Detail("mbio.invalid_response")},
        {"write answered as a single register write", true, true,
         [](std::uint16_t id) { return TcpFrame(id, Hex("01 06 03 E8 00 01")); }, "Invalid response\n",
         Detail("mbio.invalid_response")},
        {"write answered with 4 bytes", true, true,
         [](std::uint16_t id) { return TcpFrame(id, Hex("01 10 03 E8")); }, "Invalid response\n",
         Detail("mbio.invalid_response")},
        {"exception with extra bytes", false, false,
         [](std::uint16_t id) { return TcpFrame(id, Hex("01 83 02 00 00 00 00")); }, "Exception 2\n", {}},
        {"MBAP length 0", false, false, [&](std::uint16_t id) { return header(id, 0); }, "Timeout\n", {}},
        {"MBAP length 1", false, false,
         [&](std::uint16_t id) {
             // Length 1 covers only the unit byte that follows, leaving no function code.
             Bytes frame = header(id, 1);
             frame.push_back(0x01);
             return frame;
         },
         "Invalid response\n", {}},
        {"MBAP length 255", false, false,
         [&](std::uint16_t id) {
             // Length 255 announces far more than the seven bytes sent; the attempt must fail
             // without waiting for the rest.
             Bytes frame = header(id, 255);
             frame.insert(frame.end(), good.begin(), good.end());
             return frame;
         },
         "Invalid response\n", {}},
        {"byte count smaller than the data", false, false,
         [](std::uint16_t id) { return TcpFrame(id, Hex("01 03 02 01 02 03 04")); }, "Invalid response\n", {}},
        {"byte count larger than the data", false, false,
         [](std::uint16_t id) { return TcpFrame(id, Hex("01 03 04 01 02")); }, "Invalid response\n", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // pdu[1] is the function code after the unit byte, so a write's retry gets the write echo
        // and a read's retry the good answer.
        Peer peer([&](int number, std::uint16_t id, const Bytes& pdu) {
            if (row.everyAttempt || number == 0)
                return std::vector<Peer::Action>{Peer::Send{row.bad(id)}};
            return Answer(id, pdu[1] == 0x10 ? Hex("01 10 03 E8 00 01") : good);
        });
        OpenOn(peer);
        TraceRecorder rowTrace;
        const auto started = Clock::now();

        QString error;
        std::vector<std::uint16_t> values(2);
        if (row.write) {
            const std::uint16_t one[] = {1};
            error = ErrorOf([&] { client.WriteMultipleRegisters(1000, 1, one); });
        } else {
            error = ErrorOf([&] { client.ReadHoldingRegisters(9617, 2, values); });
        }

        // Two seconds for up to three attempts is well below the program's five-second watchdog,
        // so no attempt may wait for it.
        EXPECT_LT(Clock::now() - started, 2s);
        if (row.everyAttempt) {
            // The error names the address one higher than sent: 9618 for the read at 9617, 1001
            // for the write at 1000.
            EXPECT_EQ(error, row.write ? TransactionError("WriteMultipleRegisters", 1001, 1, row.detail)
                                       : TransactionError("ReadHoldingRegister", 9618, 2, row.detail));
            EXPECT_EQ(rowTrace.Failures().join(QString()), Repeat(row.failureLine, 3));
            // Three requests: each bad answer costs an attempt, and the client makes three.
            EXPECT_EQ(peer.Requests().size(), 3u);
        } else {
            EXPECT_EQ(error, QStringLiteral("(no error)"));
            EXPECT_EQ(values, (std::vector<std::uint16_t>{0x0102, 0x0304}));
            EXPECT_EQ(rowTrace.Failures(), QStringList{row.failureLine});
        }
        client.Close();
    }
}

TEST_F(ModbusTcp, AnAnswerSplitAtAnyByteIsReassembled)
{
    // The frame is 13 bytes: a 6-byte header and this 7-byte body.
    const Bytes pdu = Hex("01 03 04 12 34 56 78");
    Peer peer([&](int number, std::uint16_t id, const Bytes&) {
        const Bytes frame = TcpFrame(id, pdu);
        // The cut runs over 1 to 12 as the peer's request number goes from 0 to 11: the first read
        // is cut after byte 1, the twelfth after byte 12.
        const std::size_t at = 1 + static_cast<std::size_t>(number) % (frame.size() - 1);
        return std::vector<Peer::Action>{Peer::Send{Bytes(frame.begin(), frame.begin() + at)}, Peer::Pause{15ms},
                                         Peer::Send{Bytes(frame.begin() + at, frame.end())}};
    });
    OpenOn(peer);
    // Twelve reads meet every cut once; split only labels the trace, while the peer's count picks
    // the cut.
    for (std::size_t split = 1; split < 13; ++split) {
        SCOPED_TRACE(split);
        EXPECT_EQ(ReadTwo(), (std::vector<std::uint16_t>{0x1234, 0x5678}));
    }
    // No failure line: a split answer is waited for, not refused.
    EXPECT_TRUE(trace.Failures().isEmpty()) << trace.Failures().join(QString()).toStdString();
}

TEST_F(ModbusTcp, ASecondAnswerInTheSameReadDoesNotPassForTheNext)
{
    Peer peer([&](int number, std::uint16_t id, const Bytes&) {
        // The first value is the request number, which tells the two reads' answers apart.
        const Bytes frame = TcpFrame(id, RegisterAnswer(1, {std::uint16_t(number), 0xAAAA}));
        Bytes twice = frame;
        // The same frame twice in one send; the copy carries the first request's identifier.
        twice.insert(twice.end(), frame.begin(), frame.end());
        return std::vector<Peer::Action>{Peer::Send{twice}};
    });
    OpenOn(peer);
    EXPECT_EQ(ReadTwo(), (std::vector<std::uint16_t>{0, 0xAAAA}));
    // The second read gets 1 from its own answer, not 0 from the copy, and the absence of failures
    // shows the copy was dropped without costing an attempt.
    EXPECT_EQ(ReadTwo(), (std::vector<std::uint16_t>{1, 0xAAAA}));
    EXPECT_TRUE(trace.Failures().isEmpty());
}

TEST_F(ModbusTcp, AStaleAnswerAheadOfTheRealOneCostsOneAttempt)
{
    Peer peer([&](int number, std::uint16_t id, const Bytes&) {
        // Only the first request gets a frame with the previous identifier ahead of its real
        // answer, both in one send.
        Bytes frames = TcpFrame(std::uint16_t(id - 1), RegisterAnswer(1, {0xDEAD, 0xDEAD}));
        const Bytes real = TcpFrame(id, RegisterAnswer(1, {7, std::uint16_t(number)}));
        frames.insert(frames.end(), real.begin(), real.end());
        return std::vector<Peer::Action>{Peer::Send{number == 0 ? frames : real}};
    });
    OpenOn(peer);
    // The real answer behind the stale one is thrown away with it: the retry asks afresh.
    EXPECT_EQ(ReadTwo(), (std::vector<std::uint16_t>{7, 1}));
    // Exactly one failed attempt, for the stale identifier.
    EXPECT_EQ(trace.Failures(), QStringList{QStringLiteral("Invalid transaction\n")});
}

TEST_F(ModbusTcp, CancelEndsABlockedReceiveAndTheLateAnswerIsDiscarded)
{
    // The first request is answered only after 300 ms, later ones at once with 2, 2.
    Peer peer([&](int number, std::uint16_t id, const Bytes&) {
        if (number == 0)
            return std::vector<Peer::Action>{Peer::Pause{300ms}, Peer::Send{TcpFrame(id, RegisterAnswer(1, {1, 1}))}};
        return Answer(id, RegisterAnswer(1, {2, 2}));
    });
    OpenOn(peer);

    QString error;
    Clock::duration blocked{};
    // The read runs on its own thread so this one can cancel it while it waits.
    std::thread reader([&] {
        const auto started = Clock::now();
        error = ErrorOf([&] { ReadTwo(); });
        blocked = Clock::now() - started;
    });
    // Waits until the peer has the request, then 50 ms more so the read is blocked on receiving.
    ASSERT_TRUE(peer.WaitForRequests(1));
    std::this_thread::sleep_for(50ms);
    client.Cancel();
    // join makes the thread's writes to error and blocked visible before they are checked below.
    reader.join();

    // Under 250 ms, short of the 300 ms pause, so the receive ended before any answer came.
    EXPECT_LT(blocked, 250ms) << "the receive waited for the answer instead of ending";
    // A cancelled read ends with the timeout detail.
    EXPECT_EQ(error, TransactionError("ReadHoldingRegister", 9618, 2, Detail("mbio.timeout")));
    EXPECT_TRUE(trace.Lines().contains(QStringLiteral("CancelBlockingCall\n")));
    EXPECT_EQ(peer.Requests().size(), 1u) << "a cancelled read must not try again";

    // The late answer has arrived by now; the next read must not take it for its own.
    std::this_thread::sleep_for(400ms);
    // A fresh recorder so only the next read's failures count.
    TraceRecorder nextTrace;
    // Reading 2, 2 without a failure shows the late 1, 1 answer was thrown away and did not cost
    // an attempt.
    EXPECT_EQ(ReadTwo(), (std::vector<std::uint16_t>{2, 2}));
    EXPECT_TRUE(nextTrace.Failures().isEmpty()) << nextTrace.Failures().join(QString()).toStdString();
}

TEST_F(ModbusTcp, APeerThatClosesGivesTheTimeoutAtOnce)
{
    Peer peer([](int, std::uint16_t, const Bytes&) { return std::vector<Peer::Action>{Peer::Close{}}; });
    OpenOn(peer);
    const auto started = Clock::now();
    EXPECT_EQ(ErrorOf([&] { ReadTwo(); }), TransactionError("ReadHoldingRegister", 9618, 2, Detail("mbio.timeout")));
    // All three attempts end at once, though each is logged as a time-out.
    EXPECT_LT(Clock::now() - started, 1s);
    EXPECT_EQ(trace.Failures().join(QString()), Repeat(QStringLiteral("Timeout\n"), 3));
}

TEST_F(ModbusTcp, AResetInTheMiddleOfAFrameFailsAtOnceAndAReopenRecovers)
{
    // The first request gets nine bytes, the header plus three bytes of the answer, then a reset;
    // later ones get the whole frame.
    Peer peer([](int number, std::uint16_t id, const Bytes&) {
        const Bytes frame = TcpFrame(id, RegisterAnswer(1, {5, 6}));
        if (number == 0)
            return std::vector<Peer::Action>{Peer::Send{Bytes(frame.begin(), frame.begin() + 9)}, Peer::Pause{20ms},
                                             Peer::Reset{}};
        return std::vector<Peer::Action>{Peer::Send{frame}};
    });
    OpenOn(peer);
    const auto started = Clock::now();
    const QString error = ErrorOf([&] { ReadTwo(); });
    EXPECT_LT(Clock::now() - started, 1s);
    // Either detail is accepted for a connection reset in mid-frame.
    EXPECT_TRUE(error == TransactionError("ReadHoldingRegister", 9618, 2, Detail("mbio.timeout"))
                || error == TransactionError("ReadHoldingRegister", 9618, 2, Detail("mbio.invalid_response")))
        << error.toStdString();

    // Opening again after the failure, with no Close in between, must give a working connection.
    client.Open();
    EXPECT_EQ(ReadTwo(), (std::vector<std::uint16_t>{5, 6}));
}

TEST_F(ModbusTcp, ASilentPeerIsCutOffByTheWatchdogOnEveryAttempt)
{
    // Nothing is ever answered: the watchdog time need not leave room for an answer.
    constexpr auto kWatchdogTime = 300ms;
    const ScopedTcpWatchdogTime watchdog(kWatchdogTime);
    Peer peer([](int, std::uint16_t, const Bytes&) { return std::vector<Peer::Action>{}; });
    OpenOn(peer);
    const auto started = Clock::now();
    EXPECT_EQ(ErrorOf([&] { ReadTwo(); }), TransactionError("ReadHoldingRegister", 9618, 2, Detail("mbio.timeout")));
    const auto elapsed = Clock::now() - started;

    // Each of the three attempts waits the full 300 ms; the upper bound leaves 1.5 s of slack.
    EXPECT_GE(elapsed, 3 * kWatchdogTime);
    EXPECT_LT(elapsed, 3 * kWatchdogTime + 1500ms);
    EXPECT_EQ(trace.Failures().join(QString()), Repeat(QStringLiteral("Timeout\n"), 3));
    EXPECT_EQ(peer.Requests().size(), 3u);
    // The watchdog cancels without the line that a user's Cancel writes.
    EXPECT_FALSE(trace.Lines().contains(QStringLiteral("CancelBlockingCall\n")));
}

// Whoever watches the client (a progress window, the monitor) hears each failed attempt as it
// ends, told apart by whether anything came; the time of the last answer moves only with an
// answer that passed its checks.
TEST_F(ModbusTcp, EachFailedAttemptIsHeardAndOnlyACheckedAnswerCountsAsAnswered)
{
    const ScopedTcpWatchdogTime watchdog(300ms);
    // Silent, then an answer to a request never sent, then the real one.
    Peer peer([](int number, std::uint16_t id, const Bytes&) {
        // Request 0 is never answered, request 1 gets an answer under identifier id + 7, which was
        // never sent, and request 2 gets the real answer.
        if (number == 0)
            return std::vector<Peer::Action>{};
        if (number == 1)
            return std::vector<Peer::Action>{Peer::Send{TcpFrame(std::uint16_t(id + 7), RegisterAnswer(1, {0, 0}))}};
        return Answer(id, RegisterAnswer(1, {5, 6}));
    });
    OpenOn(peer);
    std::vector<std::tuple<int, int, bool>> heard;
    std::vector<std::chrono::steady_clock::time_point> answeredAt;
    // The listener reads LastAnswerTime at the moment each failure is reported.
    client.SetAttemptListener([&](const CModbusInterface::AttemptFailure& failure) {
        heard.emplace_back(failure.attempt, failure.attempts, failure.noAnswer);
        answeredAt.push_back(client.LastAnswerTime());
    });
    const auto before = client.LastAnswerTime();
    EXPECT_EQ(ReadTwo(), (std::vector<std::uint16_t>{5, 6}));
    // The silent attempt is heard with noAnswer true, the wrong-identifier answer with false;
    // attempt numbers count from 1 out of 3, and the successful third attempt is not heard.
    EXPECT_EQ(heard, (std::vector<std::tuple<int, int, bool>>{{1, 3, true}, {2, 3, false}}));
    // Neither failure moved the last answer time; only the checked answer did.
    EXPECT_EQ(answeredAt, (std::vector<std::chrono::steady_clock::time_point>{before, before}));
    EXPECT_GT(client.LastAnswerTime(), before);

    // The last attempt is heard too, before its error.
    Peer silent([](int, std::uint16_t, const Bytes&) { return std::vector<Peer::Action>{}; });
    // The client is opened on the new peer; the listener set above still applies.
    OpenOn(silent);
    heard.clear();
    EXPECT_FALSE(ErrorOf([&] { ReadTwo(); }).isEmpty());
    // All three attempts, the last included, are heard as having no answer.
    EXPECT_EQ(heard, (std::vector<std::tuple<int, int, bool>>{{1, 3, true}, {2, 3, true}, {3, 3, true}}));
}

// The program's own watchdog time, which the other tests of a silent peer shorten: one silent
// attempt, answered on the retry.
TEST_F(ModbusTcp, TheProgramsWatchdogCutsOffASilentAttemptAfterFiveSeconds)
{
    // No ScopedTcpWatchdogTime here, so the program's own watchdog time applies.
    Peer peer([](int number, std::uint16_t id, const Bytes&) {
        return number == 0 ? std::vector<Peer::Action>{} : Answer(id, RegisterAnswer(1, {3, 4}));
    });
    OpenOn(peer);
    const auto started = Clock::now();
    EXPECT_EQ(ReadTwo(), (std::vector<std::uint16_t>{3, 4}));
    const auto elapsed = Clock::now() - started;

    // At least five seconds for the silent first attempt, then a quick answered retry.
    EXPECT_GE(elapsed, 5s);
    EXPECT_LT(elapsed, 5s + 1500ms);
    EXPECT_EQ(trace.Failures(), QStringList{QStringLiteral("Timeout\n")});
}

// Peers that flood, trickle or announce impossible lengths: every attempt ends within its time
// with the client's own error; a peer that goes on misbehaving fails the read quickly, one that
// recovers is read on the next attempt.
TEST_F(ModbusTcp, HostilePeersEndEachAttemptWithinItsTime)
{
    const Bytes good = Hex("01 03 04 01 02 03 04");
    // When all attempts fail here, the final error carries the invalid transaction detail.
    const QString failed = TransactionError("ReadHoldingRegister", 9618, 2, Detail("mbio.invalid_transaction"));
    const QString invalidResponse = QStringLiteral("Invalid response\n");
    const QString invalidTransaction = QStringLiteral("Invalid transaction\n");
    struct Row {
        const char* name;
        std::function<std::vector<Peer::Action>(std::uint16_t id)> hostile;
        QString error;
        QStringList failures;
        std::chrono::milliseconds watchdog;
        std::chrono::milliseconds least;
        std::chrono::milliseconds most;
    };
    // The rows that must not wait for the watchdog keep the program's time, so that a wait
    // would show; the row the watchdog ends has a short one.
    const auto programTime = CModbusTcpTransport::kWatchdogTime;
    const auto shortTime = kShortTcpWatchdogTime;
    // A megabyte of 0xA5 starts with a header whose identifier is wrong, and the bytes still
    // arriving spoil both retries, so all three fail as invalid transactions within 2 s.
    const std::vector<Row> rows = {
        // Still sending when the next attempts are made: their answers are garbage too.
        {"a megabyte of garbage",
         [](std::uint16_t) { return std::vector<Peer::Action>{Peer::Send{Bytes(1 << 20, 0xA5)}}; }, failed,
         {invalidTransaction, invalidTransaction, invalidTransaction}, programTime, 0ms, 2000ms},
        {"MBAP length 65535",
         [&](std::uint16_t id) {
             // The header announces length 65535 but only the good body follows; the first attempt
             // fails as an invalid response and the retry reads the good answer.
             Bytes frame{std::uint8_t(id >> 8), std::uint8_t(id), 0, 0, 0xFF, 0xFF};
             frame.insert(frame.end(), good.begin(), good.end());
             return std::vector<Peer::Action>{Peer::Send{frame}};
         },
         QStringLiteral("(no error)"), {invalidResponse}, programTime, 0ms, 2000ms},
        // The watchdog ends the first attempt, after the header has come; the bytes still
        // trickling in spoil the others.
        {"one byte every 100 ms, for ever",
         [](std::uint16_t id) {
             std::vector<Peer::Action> trickle;
             // The header announces 254 bytes and arrives one byte per 100 ms; 90 sends in all
             // take about nine seconds.
             const Bytes header{std::uint8_t(id >> 8), std::uint8_t(id), 0, 0, 0, 254};
             for (std::size_t i = 0; i < 90; ++i) {
                 // The first six sends are the header's bytes, the rest 0x11.
                 trickle.push_back(Peer::Send{Bytes{i < header.size() ? header[i] : std::uint8_t(0x11)}});
                 trickle.push_back(Peer::Pause{100ms});
             }
             return trickle;
         },
         failed, {invalidResponse, invalidTransaction, invalidTransaction}, shortTime, shortTime, shortTime + 1500ms},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Peer peer([&](int number, std::uint16_t id, const Bytes&) {
            return number == 0 ? row.hostile(id) : Answer(id, good);
        });
        // The watchdog time is set before the open, one row at a time.
        const ScopedTcpWatchdogTime watchdog(row.watchdog);
        OpenOn(peer);
        TraceRecorder rowTrace;
        const auto started = Clock::now();
        std::vector<std::uint16_t> values(2);
        EXPECT_EQ(ErrorOf([&] { client.ReadHoldingRegisters(9617, 2, values); }), row.error);
        const auto took = Clock::now() - started;
        // least is 0 for rows that must not wait, and the short watchdog time for the trickle,
        // which must.
        EXPECT_GE(took, row.least);
        EXPECT_LT(took, row.most);
        EXPECT_EQ(rowTrace.Failures(), row.failures);
        // Fewer than three failures means a retry succeeded and read the good values.
        if (row.failures.size() < 3) {
            EXPECT_EQ(values, (std::vector<std::uint16_t>{0x0102, 0x0304}));
        }
        client.Close();
    }
}

TEST_F(ModbusTcp, LongRequestsAreSplitIntoRequestsTheProtocolCanCarry)
{
    Peer peer([](int, std::uint16_t id, const Bytes& pdu) {
        // Here the PDU starts with the unit byte, so the function is at 1, the address at 2 and 3,
        // and the count at 4 and 5.
        const std::uint16_t address = std::uint16_t((pdu[2] << 8) | pdu[3]);
        const std::uint16_t count = std::uint16_t((pdu[4] << 8) | pdu[5]);
        if (pdu[1] == 0x10)
            return Answer(id, Bytes(pdu.begin(), pdu.begin() + 6));
        std::vector<std::uint16_t> values;
        for (std::uint16_t i = 0; i < count; ++i)
            values.push_back(std::uint16_t(address + i));
        return Answer(id, RegisterAnswer(1, values));
    });
    OpenOn(peer);

    std::vector<std::uint16_t> values(300);
    // 300 registers need requests of 125, 125 and 50.
    client.ReadHoldingRegisters(1000, 300, values);
    for (std::size_t i = 0; i < values.size(); ++i)
        ASSERT_EQ(values[i], 1000 + i) << "index " << i;
    std::vector<std::uint16_t> written(250, 9);
    // 250 registers go out as 123, 123 and 4.
    client.WriteMultipleRegisters(2000, 250, written);

    QStringList sizes;
    for (const auto& request : peer.Requests())
        sizes << QStringLiteral("%1@%2").arg((request[10] << 8) | request[11]).arg((request[8] << 8) | request[9]);
    EXPECT_EQ(sizes.join(u' '), QStringLiteral("125@1000 125@1125 50@1250 123@2000 123@2123 4@2246"));
}

TEST_F(ModbusTcp, OpenFailuresCarryTheSystemReason)
{
    ComSettings settings;
    settings.Mode = ComSettings::ModeTcp;
    settings.ServerAddress = QStringLiteral("127.0.0.1");

    // A port that was just free: nothing listens there.
    std::uint16_t closedPort = 0;
    {
        // The peer is destroyed at the end of this block, leaving its port with no listener.
        Peer peer([](int, std::uint16_t, const Bytes&) { return std::vector<Peer::Action>{}; });
        closedPort = peer.Port();
    }
    settings.ServicePort = QString::number(closedPort);
    client.SetComSettings(settings);
    // Unlike the serial open error, the system text is used without trimming.
    EXPECT_EQ(ErrorOf([&] { client.Open(); }),
              CPrivateException::ComposeMessage("mbio.tcperr", {CMessageFormatter(ECONNREFUSED).GetText()}));

    // Resolved locally: an unknown service name never asks a name server.
    settings.ServicePort = QStringLiteral("no-such-service");
    client.SetComSettings(settings);
    // The message with an empty reason is taken as the text before the reason; the real error must
    // start with it and add more.
    const QString prefix = CPrivateException::ComposeMessage("mbio.tcperr", {QString()});
    const QString error = ErrorOf([&] { client.Open(); });
    EXPECT_TRUE(error.startsWith(prefix) && error.size() > prefix.size()) << error.toStdString();
}

TEST_F(ModbusTcp, TheBroadcastReadRefusesEveryOtherMode)
{
    Peer peer([](int, std::uint16_t id, const Bytes&) { return Answer(id, Hex("01 03 02 00 00")); });
    OpenOn(peer);
    std::vector<DirectAnswer> answers;
    // The read is refused in TCP mode with false.
    EXPECT_FALSE(client.ReadHoldingRegistersFromAll(9600, 1, 1, answers));
    client.Close();
    // Only the mode is switched; the other settings are kept.
    ComSettings serial = client.GetComSettings();
    serial.Mode = ComSettings::ModeSerial;
    client.SetComSettings(serial);
    // Plain serial mode refuses too; answers stay empty and the peer sees no request.
    EXPECT_FALSE(client.ReadHoldingRegistersFromAll(9600, 1, 1, answers));
    EXPECT_TRUE(answers.empty());
    EXPECT_TRUE(peer.Requests().empty());
}

TEST_F(ModbusTcp, RequestsBeyondTheBufferOrTheAddressSpaceAreRefusedBeforeSending)
{
    // The peer would answer ten registers, but no request may reach it.
    Peer peer([](int, std::uint16_t id, const Bytes&) { return Answer(id, RegisterAnswer(1, std::vector<std::uint16_t>(10))); });
    OpenOn(peer);
    std::vector<std::uint16_t> five(5);
    std::uint8_t oneByte[1] = {};
    // Ten registers into a buffer of five.
    EXPECT_THROW(client.ReadHoldingRegisters(0, 10, five), std::out_of_range);
    // Ten registers taken from a buffer of five.
    EXPECT_THROW(client.WriteMultipleRegisters(0, 10, five), std::out_of_range);
    // Nine coils need two bytes; one is given.
    EXPECT_THROW(client.ReadCoils(0, 9, oneByte), std::out_of_range);
    // 65532 plus 5 registers runs past the last address, 65535.
    EXPECT_THROW(client.ReadHoldingRegisters(65532, 5, five), std::out_of_range);
    // Each refusal came before anything was sent.
    EXPECT_TRUE(peer.Requests().empty());
}
