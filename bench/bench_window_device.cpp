// How the window stays responsive while it talks to a device, measured on the real main window
// and connect dialog (offscreen) against korva-devsim on loopback:
//  - the longest stall of the user-interface thread (the largest gap between the ticks of a
//    10 ms timer) during a read from a device that never answers, and during a normal read over
//    TCP and over a pseudo-terminal; one frame of a 60 Hz screen (16.7 ms) is the baseline;
//  - from a click on Cancel to the progress window gone, while the read waits in a TCP receive
//    for an answer that comes 5 s late; baseline 20 ms;
//  - from selecting "Ethernet (Direct)" to three simulated devices listed; baseline 1 s.
// Each figure is a counter (milliseconds); the repetitions give its median.

#include "../tests/modbus/DevsimProcess.h"
#include "../tests/ui/DialogControls.h"
#include "../tests/ui/ModalAnswer.h"

#include "app/widgets/CKORVADlg.h"
#include "connection/DirectLoopback.h"
#include "connection/widgets/CConnectDialog.h"
#include "connection/widgets/CProgressDialog.h"
#include "modbus/CDirectNetwork.h"
#include "modbus/ComSettings.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

constexpr int kRepetitions = 5;

// Records the largest gap between the ticks of a 10 ms timer.
class StallMeter {
public:
    StallMeter()
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_largest = std::max(m_largest, m_clock.restart());
        });
        m_clock.start();
        m_timer.start();
    }
    double LargestGapMs() const { return static_cast<double>(m_largest) - 10.0; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_largest = 0;
};

void StoreConnection(const ComSettings& settings)
{
    settings.SaveComSettings();
}

ComSettings TcpTo(const QString& port)
{
    ComSettings settings;
    settings.Mode = ComSettings::ModeTcp;
    settings.ServerAddress = QStringLiteral("127.0.0.1");
    settings.ServicePort = port;
    return settings;
}

// Runs the read command of a fresh main window on the stored connection, answering the
// connect dialog with Connect and any message box with OK; returns the largest stall.
double StallOfARead()
{
    CKORVADlg window;
    window.show();
    ModalAnswer<CConnectDialog> connect([](CConnectDialog& dialog) { dialog.accept(); });
    ModalAnswer<QMessageBox> messages([](QMessageBox& box) { box.accept(); });
    StallMeter meter;
    window.GetCommandButton(CKORVADlg::kReadDevice).click();
    return meter.LargestGapMs();
}

void ReadStall(benchmark::State& state, const QStringList& simulatorOptions, bool serial)
{
    modbus_test::DevsimProcess devsim(QStringList{"--code", "6014"} + simulatorOptions);
    ComSettings settings = TcpTo(devsim.TcpPort());
    if (serial) {
        settings.Mode = ComSettings::ModeSerial;
        settings.COMPortName = devsim.Endpoint(QStringLiteral("pty"));
        settings.COMPortDisplayName = settings.COMPortName;
    }
    StoreConnection(settings);
    double stall = 0;
    for (auto _ : state)
        stall = StallOfARead();
    state.counters["stall_ms"] = stall;
}

void BM_StallDuringAReadFromASilentDevice(benchmark::State& state)
{
    ReadStall(state, {"--tcp", "127.0.0.1:0", "--fault", "silence"}, false);
}

void BM_StallDuringANormalReadOverTcp(benchmark::State& state)
{
    ReadStall(state, {"--tcp", "127.0.0.1:0"}, false);
}

void BM_StallDuringANormalReadOverAPty(benchmark::State& state)
{
    ReadStall(state, {"--tcp", "127.0.0.1:0", "--pty"}, true);
}

void BM_CancelToProgressWindowGone(benchmark::State& state)
{
    double latency = 0;
    for (auto _ : state) {
        // The third request (the first parameter) is answered 5 s late.
        modbus_test::DevsimProcess devsim({"--tcp", "127.0.0.1:0", "--code", "6014", "--fault", "delay:5000@3"});
        StoreConnection(TcpTo(devsim.TcpPort()));
        CKORVADlg window;
        window.show();
        ModalAnswer<CConnectDialog> connect([](CConnectDialog& dialog) { dialog.accept(); });
        QElapsedTimer shown;
        QElapsedTimer clicked;
        ModalAnswer<CProgressDialog> cancel([&](CProgressDialog& progress) {
            if (!shown.isValid()) {
                shown.start();
                QObject::connect(&progress, &QDialog::finished, [&] { latency = clicked.nsecsElapsed() / 1e6; });
            }
            // Long enough for the identity reads to be done and the third request to wait.
            if (!clicked.isValid() && shown.elapsed() >= 300) {
                clicked.start();
                Control<QPushButton>(progress, CProgressDialog::kCancelId)->click();
            }
        });
        window.GetCommandButton(CKORVADlg::kReadDevice).click();
    }
    state.counters["cancel_ms"] = latency;
}

void BM_DirectSelectedToThreeDevicesListed(benchmark::State& state)
{
    modbus_test::DevsimProcess devsim({"--direct", "127.0.0.1:0", "--devices", "3", "--code", "6014"});
    const QString port = devsim.Endpoint(QStringLiteral("direct")).section(u':', -1);
    CDirectNetwork::SetProcessDefault(CDirectNetwork::Loopback(kLoopbackOwnNode, static_cast<std::uint16_t>(port.toUInt())));
    StoreConnection(TcpTo(QStringLiteral("502")));
    double listed = 0;
    for (auto _ : state) {
        CConnectDialog dialog;
        ComSettings settings;
        QTimer::singleShot(0, &dialog, [&] {
            auto* direct = Control<QRadioButton>(dialog, CConnectDialog::kDirectId);
            auto* list = Control<QTableWidget>(dialog, CConnectDialog::kDeviceListId);
            QElapsedTimer clock;
            clock.start();
            direct->click();
            while (list->rowCount() < 3 && clock.elapsed() < 10000)
                QApplication::processEvents(QEventLoop::WaitForMoreEvents, 1);
            listed = clock.nsecsElapsed() / 1e6;
            dialog.reject();
        });
        dialog.RunModal(settings);
    }
    state.counters["listed_ms"] = listed;
    CDirectNetwork::SetProcessDefault(std::nullopt);
}

} // namespace

BENCHMARK(BM_StallDuringAReadFromASilentDevice)->Iterations(1)->Repetitions(kRepetitions)->Unit(benchmark::kMillisecond)->UseRealTime()->ReportAggregatesOnly(true);
BENCHMARK(BM_StallDuringANormalReadOverTcp)->Iterations(1)->Repetitions(kRepetitions)->Unit(benchmark::kMillisecond)->UseRealTime()->ReportAggregatesOnly(true);
BENCHMARK(BM_StallDuringANormalReadOverAPty)->Iterations(1)->Repetitions(kRepetitions)->Unit(benchmark::kMillisecond)->UseRealTime()->ReportAggregatesOnly(true);
BENCHMARK(BM_CancelToProgressWindowGone)->Iterations(1)->Repetitions(kRepetitions)->Unit(benchmark::kMillisecond)->UseRealTime()->ReportAggregatesOnly(true);
BENCHMARK(BM_DirectSelectedToThreeDevicesListed)->Iterations(1)->Repetitions(kRepetitions)->Unit(benchmark::kMillisecond)->UseRealTime()->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    // Nothing leaves loopback, no real profile is touched, no screen is needed.
    qputenv("KORVA_LOOPBACK_ONLY", "1");
    QTemporaryDir profile;
    qputenv("XDG_CONFIG_HOME", profile.path().toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("TORVEN"));
    QApplication::setApplicationName(QStringLiteral("KORVA"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
