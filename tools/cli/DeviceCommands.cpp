// korva-cli read, write and monitor: the device flows of the program's toolbar commands and
// monitor window, run directly on this thread. SIGINT and SIGTERM cancel them the way the
// progress window's Cancel and the monitor's close box do.

#include "CCommandFailure.h"
#include "CInterruptWatcher.h"
#include "CommandSupport.h"
#include "Commands.h"
#include "ConnectionOptions.h"
#include "ConsoleOutput.h"
#include "DeviceTransfer.h"
#include "MonitorReport.h"
#include "ParameterListing.h"

#include "app/CReadDeviceTask.h"
#include "app/CWriteDeviceTask.h"
#include "connection/CMonitorPoll.h"
#include "connection/CMonitorRecorder.h"
#include "foundation/CException.h"
#include "foundation/CPrivateException.h"
#include "modbus/CModbusInterface.h"
#include "model/CDevInterface.h"

#include <QJsonDocument>

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>

namespace {

std::vector<CCommandLine::KnownOption> DeviceOptions(std::initializer_list<CCommandLine::KnownOption> own)
{
    std::vector<CCommandLine::KnownOption> options = ConnectionOptionList();
    options.push_back(kLanguageOption);
    options.insert(options.end(), own);
    return options;
}

QString JoinLines(const QString& first, const QString& second)
{
    return first.isEmpty() ? second : first + u'\n' + second;
}

// A record that cannot be written is a file error, not the device's.
template <typename Step>
void RecordOrFail(Step step)
{
    try {
        step();
    } catch (const CException& error) {
        throw CCommandFailure(ExitFile, error.ErrorText());
    }
}

// The pause after each poll: --interval MS, by default the monitor window's.
std::chrono::milliseconds PollPauseOf(const CCommandLine& line)
{
    constexpr int kLongestPause = 3'600'000;
    if (!line.Has(QStringLiteral("--interval")))
        return CMonitorPoll::kPollPause;
    bool ok = false;
    const int pause = line.Value(QStringLiteral("--interval")).toInt(&ok);
    if (!ok || pause < 0 || pause > kLongestPause)
        throw CUsageError(QStringLiteral("--interval takes a number of milliseconds from 0 to %1").arg(kLongestPause));
    return std::chrono::milliseconds(pause);
}

} // namespace

int RunRead(CCommandLine& line)
{
    line.Parse(DeviceOptions({{"-o", true}}));
    line.ExpectOperands(0, 0, QString());
    const QString output = RequiredValue(line, QStringLiteral("-o"), QStringLiteral("FILE"));
    CModbusInterface client;
    ConnectClient(line, client);
    LoadLanguageOf(line);

    CReadDeviceTask task(client);
    RunTransfer(task, client, "uploading");
    const auto set = task.GetResult();
    SaveSet(*set, output);
    // Standard output holds the file itself then.
    if (output != kStandardOutput)
        PrintOut(ModelHeadline(*set) + u'\n');
    return ExitSuccess;
}

int RunWrite(CCommandLine& line)
{
    line.Parse(DeviceOptions({}));
    line.ExpectOperands(1, 1, QStringLiteral("FILE"));
    CModbusInterface client;
    ConnectClient(line, client);
    LoadLanguageOf(line);

    const auto set = LoadSet(line.Operands().front());
    CheckValues(*set);
    CheckSet(*set);
    CWriteDeviceTask task(client, set);
    try {
        RunTransfer(task, client, "downloading");
    } catch (const CCommandFailure& failure) {
        // However the write ended early, the user must learn what state the device is in.
        throw CCommandFailure(failure.Code(), JoinLines(failure.Message(), task.GetWriteState().Report()));
    }
    return ExitSuccess;
}

int RunMonitor(CCommandLine& line)
{
    line.Parse(DeviceOptions({{"--once", false}, {"--json", false}, {"--csv", true}, {"--interval", true}}));
    line.ExpectOperands(0, 0, QString());
    const std::chrono::milliseconds pause = PollPauseOf(line);
    CModbusInterface client;
    ConnectClient(line, client);
    LoadLanguageOf(line);
    const bool once = line.Has(QStringLiteral("--once"));
    const bool json = line.Has(QStringLiteral("--json"));
    // The record is created before the first poll, so that a file that cannot be written ends
    // the command before it talks to the device.
    std::optional<CMonitorRecorder> recorder;
    if (line.Has(QStringLiteral("--csv")))
        RecordOrFail([&] { recorder.emplace(RequiredValue(line, QStringLiteral("--csv"), QStringLiteral("FILE"))); });

    CMonitorPoll poll(client);
    const CInterruptWatcher watcher([&] { poll.Stop(); });
    // Each attempt that gets no answer is recorded as it ends. The listener runs inside the
    // client's attempt loop: a record that fails there ends the poll, and the command after it.
    std::optional<CCommandFailure> recordFailure;
    if (recorder) {
        poll.SetNoAnswerListener([&](const QDateTime& at) {
            if (recordFailure)
                return;
            try {
                RecordOrFail([&] { recorder->AppendNoAnswer(at, poll.GetSnapshot().model.get()); });
            } catch (const CCommandFailure& failure) {
                recordFailure = failure;
                poll.Stop();
            }
        });
    }
    QString lastError;
    for (bool first = true; !poll.IsStopped(); first = false) {
        if (!first) {
            // The pause after each poll, cut short by an interrupt.
            const auto resume = std::chrono::steady_clock::now() + pause;
            while (!poll.IsStopped() && std::chrono::steady_clock::now() < resume)
                std::this_thread::sleep_for(std::min(std::chrono::milliseconds(20), pause));
            if (poll.IsStopped())
                break;
        }
        poll.PollTask();
        if (recordFailure)
            throw *recordFailure;
        if (poll.IsStopped())
            break;
        const MonitorSnapshot snapshot = poll.GetSnapshot();
        if (recorder)
            RecordOrFail([&] { recorder->Append(snapshot); });
        if (json)
            PrintOut(QString::fromUtf8(QJsonDocument(MonitorReportJson(snapshot)).toJson(QJsonDocument::Compact)) + u'\n');
        else
            PrintOut((first ? QString() : QStringLiteral("\n")) + MonitorReportText(snapshot));
        // The window shows only its status line; the reason goes to standard error, once per
        // change, so that a failing device does not flood it.
        if (snapshot.state == MonitorFailed && snapshot.errorText != lastError)
            PrintError(snapshot.errorText + u'\n');
        lastError = snapshot.state == MonitorFailed ? snapshot.errorText : QString();
        if (once)
            return snapshot.state == MonitorOk ? ExitSuccess : ExitDevice;
    }
    // Interrupted: a monitoring session ends this way.
    return once ? ExitDevice : ExitSuccess;
}
