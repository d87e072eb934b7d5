// What one drawing of the monitor's trend panel costs when it holds ten minutes of polls: a
// signal strength that sweeps, an error counter that grows, a failed poll now and then, and the
// round-trip time. The panel is drawn again as the polls come, so this is the price the monitor
// pays for showing it. The baseline is the same panel empty, which is its frame, grid and text
// alone.

#include "connection/CTrendHistory.h"
#include "connection/widgets/CTrendChart.h"
#include "model/CDevInterface.h"
#include "model/CDevType.h"
#include "model/CParInterface.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kPollsInTenMinutes = 1200;

// Ten minutes of polls every 500 ms from a 920 MHz device whose antenna is being turned.
CTrendHistory TenMinutesOfPolls()
{
    CTrendHistory history;
    const QDateTime began = QDateTime::currentDateTimeUtc().addSecs(-600);
    for (int k = 0; k < kPollsInTenMinutes; ++k) {
        MonitorSnapshot snapshot;
        snapshot.state = k % 97 == 50 ? MonitorFailed : MonitorOk;
        snapshot.model = CDevType::CreateFor(6014, 0x00010000, ModelUse::Monitor);
        snapshot.model->GetParameter(u"rssi").SetValue(-95 + (k * 4) % 50);
        snapshot.model->GetParameter(u"rx485err").SetValue(k / 7);
        snapshot.endedAt = began.addMSecs(500LL * k);
        snapshot.roundTrip = std::chrono::milliseconds(8 + k % 5);
        history.Add(snapshot);
    }
    return history;
}

void Draw(benchmark::State& state, const CTrendHistory& history)
{
    CTrendChart chart(history);
    chart.resize(760, chart.minimumHeight());
    QImage image(chart.size(), QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&image);
        chart.render(&painter);
    }
}

void TrendChartTenMinutes(benchmark::State& state)
{
    const CTrendHistory history = TenMinutesOfPolls();
    Draw(state, history);
}

void TrendChartEmpty(benchmark::State& state)
{
    const CTrendHistory history;
    Draw(state, history);
}

} // namespace

BENCHMARK(TrendChartTenMinutes)->Unit(benchmark::kMicrosecond);
BENCHMARK(TrendChartEmpty)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
