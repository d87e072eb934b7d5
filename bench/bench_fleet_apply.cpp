// korva-cli apply to a fleet, as a technician runs it: the program as a process against one
// korva-devsim that serves the devices on consecutive loopback TCP ports.
//  - the baseline: apply to one device;
//  - apply to 32 devices with --jobs 8. Written side by side, the fleet should take about
//    32 / 8 = 4 times the baseline; the goal is at most 1.3 times that.
// Each pair is measured with answers as fast as loopback gives them, and with every answer
// 5 ms late (a device's own response time), where the time on the wire dominates and the
// program's start matters less.

#include "../tests/cli/CliProcess.h"
#include "../tests/modbus/DevsimProcess.h"

#include "app/ConfigurationFile.h"
#include "app/ModelChoice.h"
#include "model/CDevInterface.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace {

constexpr int kWiredLan = 0; // VK20E: tag and IP address, 7 parameters
constexpr int kFleet = 32;

struct Fleet {
    explicit Fleet(int delayMs)
    {
        QStringList arguments{"--tcp", "127.0.0.1:0", "--devices", QString::number(kFleet), "--code", "6001"};
        if (delayMs > 0)
            arguments << "--fault" << QStringLiteral("delay:%1").arg(delayMs);
        devsim = std::make_unique<modbus_test::DevsimProcess>(arguments);
        for (int i = 0; i < kFleet; ++i)
            targets << QStringLiteral("tcp ") + devsim->WaitForLine(QRegularExpression(QStringLiteral("^tcp: (.+)$")), i);
        SaveConfigurationFile(*CreateChosenModel(kWiredLan), Path("wired.cfg"));
        QStringList rows;
        for (int i = 0; i < kFleet; ++i)
            rows << QStringLiteral("%1,pump %2,10.0.3.%3").arg(targets[i]).arg(i + 1).arg(i + 1);
        const QString header = QStringLiteral("target,tag,ipadrs\n");
        Write("one.csv", header + rows.front() + u'\n');
        Write("all.csv", header + rows.join(u'\n') + u'\n');
        Write("one.txt", targets.front());
        Write("all.txt", targets.join(u'\n'));
    }

    QString Path(const QString& name) const { return QDir(files.path()).filePath(name); }
    void Write(const QString& name, const QString& text) const
    {
        QFile file(Path(name));
        if (file.open(QIODevice::WriteOnly))
            file.write(text.toUtf8());
    }

    QTemporaryDir files;
    QTemporaryDir profile;
    cli_test::CliEnvironment environment{profile.path()};
    std::unique_ptr<modbus_test::DevsimProcess> devsim;
    QStringList targets;
};

// `fleet` names the list and table files ("one", "all").
void Apply(benchmark::State& state, const char* fleetName, const char* jobs)
{
    Fleet fleet(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const QString name = QString::fromLatin1(fleetName);
        const auto result = cli_test::RunCli({"apply", fleet.Path("wired.cfg"), "--targets", fleet.Path(name + ".txt"),
                                              "--per-device", fleet.Path(name + ".csv"), "--jobs", QString::fromLatin1(jobs)});
        if (result.exitCode != 0) {
            state.SkipWithError(result.err.toStdString().c_str());
            return;
        }
    }
}

void BM_ApplyOneDevice(benchmark::State& state)
{
    Apply(state, "one", "1");
}

void BM_Apply32DevicesJobs8(benchmark::State& state)
{
    Apply(state, "all", "8");
}

} // namespace

// The argument is the delay of every answer in milliseconds.
BENCHMARK(BM_ApplyOneDevice)->Arg(0)->Arg(5)->Iterations(5)->Repetitions(3)->Unit(benchmark::kMillisecond)->UseRealTime()->ReportAggregatesOnly(true);
BENCHMARK(BM_Apply32DevicesJobs8)->Arg(0)->Arg(5)->Iterations(5)->Repetitions(3)->Unit(benchmark::kMillisecond)->UseRealTime()->ReportAggregatesOnly(true);
