// ctest-label: integration
// The monitor's trend against korva-devsim: a signal strength that sweeps as an antenna is
// turned and an error counter that grows, polled again and again with some polls failing; the
// failed polls must be gaps in every series, never zeros. Also the ten-minute window, the
// defaults per kind of device and the user's own choice.

#include "TestProfile.h"
#include "../modbus/DevsimProcess.h"
#include "../modbus/ModbusTestSupport.h"

#include "connection/CMonitorPoll.h"
#include "connection/CTrendHistory.h"
#include "model/CDevInterface.h"
#include "model/CDevType.h"
#include "modbus/CModbusInterface.h"

#include <gtest/gtest.h>

#include <cmath>

using modbus_test::DevsimProcess;

namespace {

class MonitorTrend : public ::testing::Test {
protected:
    std::unique_ptr<DevsimProcess> StartDevice(const QStringList& arguments)
    {
        auto devsim = DevsimProcess::StartTcp(arguments);
        client.SetComSettings(devsim->TcpSettings());
        return devsim;
    }

    TestProfile profile;
    CModbusInterface client;
};

MonitorSnapshot SnapshotAt(const QDateTime& time, MonitorState state)
{
    MonitorSnapshot snapshot;
    snapshot.state = state;
    snapshot.model = CDevType::CreateFor(6014, 0x00010000, ModelUse::Monitor);
    snapshot.endedAt = time;
    snapshot.roundTrip = std::chrono::milliseconds(12);
    return snapshot;
}

} // namespace

TEST_F(MonitorTrend, FollowsTheDeviceAndBreaksAtFailedPolls)
{
    // The 920 MHz model: signal strength in 1317 turned between -90 and -40 dBm, the RS-485
    // error counter in 1162 growing by 3 at each read. Requests 30 to 32 and 70 to 72 fail:
    // three in a row, more than the client's retry covers, so two polls fail.
    QStringList faults;
    for (const int request : {30, 31, 32, 70, 71, 72})
        faults << "--fault" << QStringLiteral("exception:4@%1").arg(request);
    auto devsim = StartDevice(QStringList{"--code", "6014", "--sweep", "1317:-90:-40:10", "--sweep", "1162:0:60000:3"} + faults);
    CMonitorPoll poll(client);
    CTrendHistory trend;
    std::vector<MonitorState> states;
    for (int k = 0; k < 14; ++k) {
        poll.PollTask();
        const MonitorSnapshot snapshot = poll.GetSnapshot();
        states.push_back(snapshot.state);
        trend.Add(snapshot);
    }
    EXPECT_EQ(trend.GetPlotted(), (QStringList{"rssi", "rx485err"}));

    const TrendSeries& rssi = trend.GetSeries(QStringLiteral("rssi"));
    const TrendSeries& errors = trend.GetSeries(QStringLiteral("rx485err"));
    const TrendSeries& roundTrip = trend.GetRoundTrip();
    // Every series has a point for every poll after the first that reached the device.
    const auto firstOk = static_cast<std::size_t>(std::find(states.begin(), states.end(), MonitorOk) - states.begin());
    ASSERT_LT(firstOk, states.size());
    ASSERT_EQ(rssi.size(), states.size() - firstOk);
    ASSERT_EQ(errors.size(), rssi.size());
    ASSERT_EQ(roundTrip.size(), states.size());

    int failed = 0;
    std::vector<double> signal;
    double lastErrors = -1;
    for (std::size_t k = firstOk; k < states.size(); ++k) {
        const TrendPoint& point = rssi[k - firstOk];
        SCOPED_TRACE("poll " + std::to_string(k));
        if (states[k] == MonitorFailed) {
            ++failed;
            EXPECT_TRUE(std::isnan(point.value));
            EXPECT_TRUE(std::isnan(errors[k - firstOk].value));
            EXPECT_TRUE(std::isnan(roundTrip[k].value));
            continue;
        }
        ASSERT_EQ(states[k], MonitorOk);
        EXPECT_GE(point.value, -90);
        EXPECT_LE(point.value, -40);
        EXPECT_EQ(std::fmod(point.value, 10.0), 0.0);
        signal.push_back(point.value);
        EXPECT_GT(errors[k - firstOk].value, lastErrors);
        lastErrors = errors[k - firstOk].value;
        EXPECT_GE(roundTrip[k].value, 0);
        if (k > firstOk) {
            EXPECT_GT(point.msecs, rssi[k - firstOk - 1].msecs);
        }
    }
    EXPECT_EQ(failed, 2);
    ASSERT_GE(signal.size(), 4u);
    EXPECT_GT(*std::max_element(signal.begin(), signal.end()), *std::min_element(signal.begin(), signal.end()));
}

TEST_F(MonitorTrend, WiredDeviceHasNoSignalToPlot)
{
    auto devsim = StartDevice({"--code", "6001"});
    CMonitorPoll poll(client);
    CTrendHistory trend;
    poll.PollTask();
    ASSERT_EQ(poll.GetSnapshot().state, MonitorOk);
    trend.Add(poll.GetSnapshot());
    EXPECT_TRUE(trend.GetPlotted().isEmpty());
    // The value the wired device reports is "no signal": a gap, not -32768 dBm.
    ASSERT_EQ(trend.GetSeries(QStringLiteral("rssi")).size(), 1u);
    EXPECT_TRUE(std::isnan(trend.GetSeries(QStringLiteral("rssi")).front().value));
}

TEST(TrendHistory, KeepsTenMinutesBeforeTheNewestPoll)
{
    const QDateTime start = QDateTime::fromString(QStringLiteral("2026-05-01T10:00:00Z"), Qt::ISODate);
    CTrendHistory trend;
    for (const int seconds : {0, 300, 599, 601, 660})
        trend.Add(SnapshotAt(start.addSecs(seconds), MonitorOk));
    std::vector<qint64> kept;
    for (const TrendPoint& point : trend.GetRoundTrip())
        kept.push_back((point.msecs - start.toMSecsSinceEpoch()) / 1000);
    EXPECT_EQ(kept, (std::vector<qint64>{300, 599, 601, 660}));
    EXPECT_EQ(trend.GetSeries(QStringLiteral("rssi")).size(), 4u);
}

TEST(TrendHistory, TheUsersChoiceOutlivesTheDefaults)
{
    const QDateTime start = QDateTime::currentDateTimeUtc();
    CTrendHistory trend;
    // Chosen before the first poll reached the device, while it failed.
    trend.Add(SnapshotAt(start, MonitorFailed));
    trend.TogglePlotted(QStringLiteral("tx485ok"));
    trend.Add(SnapshotAt(start.addSecs(1), MonitorOk));
    EXPECT_EQ(trend.GetPlotted(), QStringList{"tx485ok"});
    trend.TogglePlotted(QStringLiteral("rssi"));
    trend.TogglePlotted(QStringLiteral("tx485ok"));
    EXPECT_EQ(trend.GetPlotted(), QStringList{"rssi"});
}
