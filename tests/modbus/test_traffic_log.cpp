// ctest-label: integration
// The traffic log of real exchanges with korva-devsim over loopback TCP: what went over the
// wire and what the client made of it, in the order it happened.

#include "DevsimProcess.h"
#include "ModbusTestSupport.h"
#include "ScopedTcpWatchdogTime.h"
#include "TestProfile.h"

#include "foundation/CException.h"
#include "modbus/CModbusInterface.h"
#include "modbus/CModbusTcpTransport.h"
#include "modbus/CTrafficDecoder.h"
#include "modbus/CTrafficRecorder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace modbus_test;

namespace {

class TrafficLog : public ::testing::Test {
protected:
    TrafficLog() { CTrafficRecorder::SetOn(true); }
    ~TrafficLog() override { CTrafficRecorder::SetOn(false); }

    // The log since the fixture started, as direction and decoded text.
    QStringList Lines() const
    {
        QStringList lines;
        for (const TrafficEntry& entry : CTrafficRecorder::Instance().Since(m_start))
            lines << CTrafficDecoder::DirectionText(entry.kind) + u' ' + CTrafficDecoder::Decode(entry).text;
        return lines;
    }

    std::vector<TrafficEntry::Kind> Kinds() const
    {
        std::vector<TrafficEntry::Kind> kinds;
        for (const TrafficEntry& entry : CTrafficRecorder::Instance().Since(m_start))
            kinds.push_back(entry.kind);
        return kinds;
    }

    void Read()
    {
        std::vector<std::uint16_t> value(1);
        client.ReadHoldingRegisters(9600, 1, value);
        EXPECT_EQ(value[0], 6001);
    }

    TestProfile profile;
    CModbusInterface client;
    std::uint64_t m_start = CTrafficRecorder::Instance().LastSequence();
};

} // namespace

TEST_F(TrafficLog, AStaleAnswerATimeOutAndTheirRetriesShowInOrder)
{
    const ScopedTcpWatchdogTime watchdog;
    const auto devsim = DevsimProcess::StartTcp({"--code", "6001", "--fault", "txid@1", "--fault", "silence@3"});
    client.SetComSettings(devsim->TcpSettings());
    client.Open();
    CModbusTcpTransport::SetLastTransactionId(0);
    Read();
    Read();

    const QString unit = QStringLiteral("unit %1 ").arg(devsim->TcpSettings().Address & 0xFF);
    const QString request = unit + QStringLiteral("Read Holding Registers address 9600 count 1");
    const QString answer = unit + QStringLiteral("Read Holding Registers byte count 2: 1771");
    EXPECT_EQ(Lines(), (QStringList{
                           "-> tx 1 " + request,
                           "<- tx 0 " + answer,
                           "-- Stale answer: not the transaction id of the request (1)",
                           "-- Retry (attempt 2)",
                           "-> tx 2 " + request,
                           "<- tx 2 " + answer,
                           "-> tx 3 " + request,
                           "-- Time-out: no answer",
                           "-- Retry (attempt 2)",
                           "-> tx 4 " + request,
                           "<- tx 4 " + answer,
                       }));
    for (const TrafficEntry& entry : CTrafficRecorder::Instance().Since(m_start))
        EXPECT_EQ(entry.peer, "127.0.0.1:" + devsim->TcpPort());
}

// Stray bytes before an answer spoil it; what is left of them on the connection or the line is
// thrown away before the retry goes out, and the log says so.
TEST_F(TrafficLog, StrayBytesLeftBeforeARetryAreLoggedAsDiscarded)
{
    using Kind = TrafficEntry::Kind;
    for (const bool serial : {false, true}) {
        SCOPED_TRACE(serial ? "on a pty" : "on TCP");
        CTrafficRecorder::Instance().Clear();
        m_start = CTrafficRecorder::Instance().LastSequence();
        DevsimProcess devsim({"--tcp", "127.0.0.1:0", "--pty", "--code", "6001", "--fault", "garbage@1"});
        ComSettings settings = devsim.TcpSettings();
        if (serial) {
            settings.Mode = ComSettings::ModeSerial;
            settings.COMPortName = devsim.Endpoint(QStringLiteral("pty"));
            ASSERT_FALSE(settings.COMPortName.isEmpty()) << devsim.Output().toStdString();
        }
        client.SetComSettings(settings);
        client.Open();
        Read();
        client.Close();

        auto kinds = Kinds();
        ASSERT_GE(kinds.size(), 4u);
        EXPECT_EQ(kinds[0], Kind::Sent);
        EXPECT_EQ(kinds[1], Kind::Received);
        EXPECT_TRUE(kinds[2] == Kind::StaleAnswer || kinds[2] == Kind::BadAnswer);
        EXPECT_EQ(std::vector(kinds.begin() + 3, kinds.end()),
                  (std::vector{Kind::Retry, Kind::Discarded, Kind::Sent, Kind::Received}));
    }
}

TEST_F(TrafficLog, ARefusedConnectionIsLogged)
{
    // The simulator's port, free again once it has ended.
    auto devsim = DevsimProcess::StartTcp({});
    const ComSettings settings = devsim->TcpSettings();
    devsim.reset();
    client.SetComSettings(settings);
    EXPECT_THROW(client.Open(), CException);
    const QStringList lines = Lines();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.back(), "-- Connection failed: Connection refused");
}

// Cancel comes from another thread while the client waits for a late answer.
TEST_F(TrafficLog, ACancelWhileWaitingIsLogged)
{
    const auto devsim = DevsimProcess::StartTcp({"--code", "6001", "--fault", "delay:3000@1"});
    client.SetComSettings(devsim->TcpSettings());
    client.Open();
    std::thread canceller([&] {
        // The request is out; the client then waits for the answer the device holds back.
        while (Kinds().empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        client.Cancel();
    });
    std::vector<std::uint16_t> value(1);
    EXPECT_THROW(client.ReadHoldingRegisters(9600, 1, value), CException);
    canceller.join();
    // No time-out follows: the receive ended because of the cancel.
    EXPECT_EQ(Kinds(), (std::vector{TrafficEntry::Kind::Sent, TrafficEntry::Kind::Cancel}));
}
