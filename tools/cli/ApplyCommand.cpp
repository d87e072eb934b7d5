// korva-cli apply: one configuration file written to many devices, each with the values of its
// row in a per-device table. The whole plan is checked before the first request: a row for
// every device and no other, every device's values as set checks them, the consistency check,
// and no IP address or tag given to two devices. Then the devices are written side by side
// (see CFleetRunner for which may run at once), each through the device write with its identity
// test; a failing device never stops the others. An interrupt starts no further device and
// stops the running ones before their next parameter.

#include "CAssignmentEditor.h"
#include "CCommandFailure.h"
#include "CFleetProgress.h"
#include "CInterruptWatcher.h"
#include "CommandSupport.h"
#include "Commands.h"
#include "ConsoleOutput.h"
#include "DeviceTransfer.h"
#include "FleetTargetList.h"

#include "app/CFleetDeviceWrite.h"
#include "app/CFleetRunner.h"
#include "app/DeviceIdentity.h"
#include "app/FleetPlanCheck.h"
#include "app/PerDeviceTable.h"
#include "foundation/CPrivateException.h"
#include "model/CDevInterface.h"
#include "model/CDevType.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <atomic>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>

namespace {

// Used when --jobs is absent; JobsOf accepts only 1 to kMostJobs, so a value of 0, 65 or a word is
// a usage error.
constexpr int kDefaultJobs = 4;
constexpr int kMostJobs = 64;

// A device keeps NotStarted when its job never ran. ResultOf sets the other values, or an
// exception in the job sets Failed. The enumerator's number indexes kResultNames, so a new value
// needs its row there at the same place.
enum class DeviceResult { NotStarted, Done, Skipped, Failed, Interrupted, Mismatch };

// json is the word in the --json report; key is the message key composed for the table and the
// progress line.
struct ResultName {
    const char* json;
    const char* key;
};

// In the order of DeviceResult.
constexpr ResultName kResultNames[] = {
    {"notstarted", "cli.apply.notstarted"}, {"done", "cli.apply.done"},     {"skipped", "cli.apply.skipped"},
    {"failed", "cli.apply.failed"},         {"interrupted", "cli.apply.interrupted"}, {"mismatch", "cli.apply.mismatch"},
};

const ResultName& NameOf(DeviceResult result)
{
    // The enumerator becomes an array index, e.g. Mismatch (5) picks {"mismatch",
    // "cli.apply.mismatch"}.
    return kResultNames[static_cast<std::size_t>(result)];
}

// PlanDevices fills target and set. Each job in WriteAll fills write, result, seconds and crash,
// and a job touches only the element at its own index.
struct Device {
    FleetTarget target;
    std::shared_ptr<CDevInterface> set;
    std::unique_ptr<CFleetDeviceWrite> write;
    DeviceResult result = DeviceResult::NotStarted;
    double seconds = 0;
    QString crash; // an error of no family the write sorts out
};

int JobsOf(const CCommandLine& line)
{
    if (!line.Has(QStringLiteral("--jobs")))
        return kDefaultJobs;
    bool ok = false;
    const int jobs = line.Value(QStringLiteral("--jobs")).toInt(&ok);
    // toInt fails on an empty or non-numeric value, leaving ok false, so "--jobs x" is refused
    // with the same message as "--jobs 0".
    if (!ok || jobs < 1 || jobs > kMostJobs)
        throw CUsageError(QStringLiteral("--jobs takes a number from 1 to %1").arg(kMostJobs));
    return jobs;
}

// None without --per-device: every device then takes the file as it is.
std::optional<PerDeviceTable> TableOf(const CCommandLine& line)
{
    if (!line.Has(QStringLiteral("--per-device")))
        return std::nullopt;
    try {
        // A table that cannot be read ends the command with ExitFile and the loader's own text,
        // before any device is planned.
        return LoadPerDeviceTable(RequiredValue(line, QStringLiteral("--per-device"), QStringLiteral("TABLE")));
    } catch (const CException& error) {
        throw CCommandFailure(ExitFile, error.ErrorText());
    }
}

// Each device's own copy of the file with its row of the table applied, checked as set and
// write check it. Every refusal of every device is reported, none is written.
std::vector<Device> PlanDevices(const QString& file, std::vector<FleetTarget> targets, const std::optional<PerDeviceTable>& table)
{
    // Refusals are gathered from the table check, every device's own checks and the fleet check,
    // so that one run reports all of them.
    QStringList refusals;
    if (table) {
        QStringList names;
        for (const FleetTarget& target : targets)
            names << target.text;
        try {
            // A faulty table is recorded, but planning goes on so that every device's own refusals
            // are reported with it.
            CheckPerDeviceTable(names, *table);
        } catch (const CException& faults) {
            refusals << faults.ErrorText();
        }
    }
    std::vector<Device> devices;
    for (FleetTarget& target : targets) {
        Device device;
        device.target = std::move(target);
        // The file is loaded again for each device, so one row's assignments never reach another
        // device's set.
        device.set = LoadSet(file);
        try {
            CAssignmentEditor editor(device.set);
            // Each matching row is applied column by column. With names {A, B} and values {1, 2},
            // the editor gets "A=1" and then "B=2", so an earlier column may grey out a later one.
            if (table)
                for (const auto& [row, values] : table->rows)
                    if (row == device.target.text)
                        for (qsizetype column = 0; column < table->names.size(); ++column)
                            editor.Apply(table->names[column] + u'=' + values[column]);
            CheckValues(*device.set);
            CheckSet(*device.set);
        } catch (const CCommandFailure& refused) {
            // Each refusal is prefixed with its target so that it can be found among the others.
            // The device is still kept in the list.
            refusals << QStringLiteral("%1: %2").arg(device.target.text, refused.Message());
        }
        devices.push_back(std::move(device));
    }
    // The fleet check runs only once every set has passed on its own. It gets raw pointers into
    // the devices' sets, which stay valid while devices lives.
    if (refusals.isEmpty()) {
        std::vector<FleetPlanEntry> plan;
        for (const Device& device : devices)
            plan.push_back({device.target.text, device.set.get()});
        try {
            CheckFleetPlan(plan);
        } catch (const CException& clash) {
            refusals << clash.ErrorText();
        }
    }
    if (!refusals.isEmpty())
        throw CCommandFailure(ExitRejected, refusals.join(u'\n'));
    return devices;
}

DeviceResult ResultOf(CFleetDeviceWrite::Result result)
{
    switch (result) {
    case CFleetDeviceWrite::Result::Done: return DeviceResult::Done;
    case CFleetDeviceWrite::Result::Refused: return DeviceResult::Skipped;
    case CFleetDeviceWrite::Result::Interrupted: return DeviceResult::Interrupted;
    case CFleetDeviceWrite::Result::Mismatch: return DeviceResult::Mismatch;
    // Any write result not listed here, including a plain failure, becomes Failed.
    default: return DeviceResult::Failed;
    }
}

// The device's model as it reported it; empty when it never said.
QString DeviceModel(const Device& device)
{
    // A null write means the device's job never ran.
    if (!device.write)
        return QString();
    const auto& identity = device.write->GetWrite().GetDeviceIdentity();
    if (!identity)
        return QString();
    // Find returns a negative row for an unknown model code and firmware pair. The report then
    // shows the raw code and firmware version instead of a name.
    const int row = CDevType::Find(identity->modelCode, identity->firmware);
    if (row < 0)
        return QStringLiteral("%1 %2").arg(identity->modelCode).arg(FirmwareVersionText(identity->firmware));
    return QString::fromUtf16(CDevType::Entries()[static_cast<std::size_t>(row)].modelName);
}

// What standard error says about a device that did not end Done.
QString DeviceMessage(const Device& device)
{
    // An exception caught in the job takes precedence over everything the write reports.
    if (!device.crash.isEmpty())
        return device.crash;
    if (!device.write || device.result == DeviceResult::Done || device.result == DeviceResult::NotStarted)
        return QString();
    QString message = device.write->GetMessage();
    const CWriteDeviceTask& write = device.write->GetWrite();
    // Only Failed and Interrupted devices whose task did not complete get the write-state report,
    // after a newline when there is already a message. Skipped and Mismatch get the write's
    // message alone.
    if (device.result == DeviceResult::Failed || device.result == DeviceResult::Interrupted) {
        if (write.GetOutcome() != CDeviceTask::Outcome::Completed)
            message += (message.isEmpty() ? QString() : QStringLiteral("\n")) + write.GetWriteState().Report();
    }
    return message;
}

QString TimeText(double seconds)
{
    // One decimal, e.g. 12.345 gives "12.3".
    return QString::number(seconds, 'f', 1);
}

QString TableText(const std::vector<Device>& devices)
{
    std::vector<std::array<QString, 4>> rows;
    // The header row comes first, so column widths also cover the translated headings.
    rows.push_back({CPrivateException::ComposeMessage("cli.apply.target", {}), CPrivateException::ComposeMessage("cli.apply.model", {}),
                    CPrivateException::ComposeMessage("cli.apply.result", {}), CPrivateException::ComposeMessage("cli.apply.time", {})});
    for (const Device& device : devices)
        rows.push_back({EscapeControls(device.target.text), EscapeControls(DeviceModel(device)),
                        CPrivateException::ComposeMessage(NameOf(device.result).key, {}),
                        device.result == DeviceResult::NotStarted ? QString() : TimeText(device.seconds)});
    // Widths are kept for the first three columns only. The time column is last and is never
    // padded.
    std::array<qsizetype, 3> widths{};
    for (const auto& row : rows)
        for (std::size_t column = 0; column < widths.size(); ++column)
            widths[column] = std::max(widths[column], row[column].size());
    QString text;
    for (const auto& row : rows) {
        QString line;
        for (std::size_t column = 0; column < widths.size(); ++column)
            line += row[column].leftJustified(widths[column] + 2);
        line += row[3];
        while (line.endsWith(u' '))
            line.chop(1);
        text += line + u'\n';
    }
    return text;
}

QString ReportJson(const std::vector<Device>& devices)
{
    QJsonArray list;
    for (const Device& device : devices) {
        // A device that never started reports seconds 0 and an empty model and message.
        QJsonObject entry{{QStringLiteral("target"), device.target.text},
                          {QStringLiteral("model"), DeviceModel(device)},
                          {QStringLiteral("result"), QString::fromLatin1(NameOf(device.result).json)},
                          {QStringLiteral("seconds"), device.seconds},
                          {QStringLiteral("message"), DeviceMessage(device)}};
        // The counts and the write-mode flag appear only for devices whose job created a write.
        if (device.write) {
            const CWriteDeviceTask& write = device.write->GetWrite();
            entry.insert(QStringLiteral("written"), write.GetWrittenCount());
            entry.insert(QStringLiteral("parameters"), write.GetParameterCount());
            entry.insert(QStringLiteral("writeMode"), write.IsLeftInWriteMode());
        }
        list.append(entry);
    }
    return QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("devices"), list}}).toJson(QJsonDocument::Indented));
}

void WriteAll(std::vector<Device>& devices, int jobs, bool verify)
{
    QStringList targets;
    for (const Device& device : devices)
        targets << device.target.text;
    // The watcher's callback and the jobs run on different threads, hence the atomic. Every
    // running write polls it through the second callback of its control.
    std::atomic<bool> cancel{false};
    CFleetRunner runner(jobs);
    // Before the runner's threads start, so that they inherit the blocked signals.
    const CInterruptWatcher watcher([&] {
        cancel = true;
        runner.Stop();
    });
    // Progress lines are indexed by i, in the same order as devices and targets.
    CFleetProgress progress(targets);
    std::vector<CFleetRunner::Job> work;
    for (std::size_t i = 0; i < devices.size(); ++i) {
        // Each job captures its index by value and the rest by reference, so devices must not be
        // resized while the runner holds these jobs. The target's lane is handed to the runner
        // with the job.
        work.push_back({devices[i].target.lane, [&, i] {
                            Device& device = devices[i];
                            const auto start = std::chrono::steady_clock::now();
                            // The write is created inside the job, so a device whose job never
                            // runs keeps a null write. DeviceModel, DeviceMessage and ReportJson
                            // rely on that.
                            device.write = std::make_unique<CFleetDeviceWrite>(device.target.settings, device.set, verify);
                            const DeviceTaskControl control{[&](double fraction) { progress.SetProgress(i, fraction); },
                                                            [&] { return cancel.load(); }};
                            try {
                                device.result = ResultOf(device.write->Run(control));
                            } catch (const std::exception& error) {
                                // On a thread of its own it would end the process, and every
                                // other device's report with it.
                                device.result = DeviceResult::Failed;
                                device.crash = QString::fromLocal8Bit(error.what());
                            }
                            // The time covers creating the write as well, and also holds when the
                            // write threw.
                            device.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                            // The device's line finally shows its result name in the loaded
                            // language.
                            progress.SetState(i, CPrivateException::ComposeMessage(NameOf(device.result).key, {}));
                        }});
    }
    runner.Run(work);
}

} // namespace

int RunApply(CCommandLine& line)
{
    line.Parse({kLanguageOption,
                {"--targets", true},
                {"--all-direct", false},
                {"--timeout", true},
                {"--per-device", true},
                {"--jobs", true},
                {"--verify", false},
                {"--json", false}});
    // Exactly one operand, the configuration file.
    line.ExpectOperands(1, 1, QStringLiteral("FILE"));
    const bool allDirect = line.Has(QStringLiteral("--all-direct"));
    // Giving both options or neither is refused.
    if (allDirect == line.Has(QStringLiteral("--targets")))
        throw CUsageError(QStringLiteral("apply needs its devices: --targets LIST or --all-direct"));
    if (line.Has(QStringLiteral("--timeout")) && !allDirect)
        throw CUsageError(QStringLiteral("--timeout goes with --all-direct"));
    const int jobs = JobsOf(line);
    // Read even without --all-direct. The option itself has been refused above in that case.
    const double timeout = DiscoveryTimeoutOf(line);
    std::vector<FleetTarget> targets =
        allDirect ? std::vector<FleetTarget>{} : LoadTargetList(RequiredValue(line, QStringLiteral("--targets"), QStringLiteral("LIST")));
    LoadLanguageOf(line);

    const QString file = line.Operands().front();
    // The file is loaded once here and the result is dropped. A bad file therefore fails before
    // the table is read and before any discovery scan starts.
    LoadSet(file);
    const std::optional<PerDeviceTable> table = TableOf(line);
    if (allDirect) {
        // Discovery runs only after the file and table have been read. An empty result ends with
        // ExitDevice.
        targets = DiscoverDirectTargets(timeout);
        if (targets.empty())
            throw CCommandFailure(ExitDevice, CPrivateException::ComposeMessage("cli.nodevice", {}));
    }
    // This may throw ExitRejected. Nothing has been written at that point.
    std::vector<Device> devices = PlanDevices(file, std::move(targets), table);

    WriteAll(devices, jobs, line.Has(QStringLiteral("--verify")));

    // The report goes to standard output; the per-device messages go to standard error below.
    if (line.Has(QStringLiteral("--json")))
        PrintOut(ReportJson(devices));
    else
        PrintOut(TableText(devices));
    // A single device that did not end Done, including one never started, makes the exit
    // ExitDevice. An empty device list leaves allDone true.
    bool allDone = true;
    for (const Device& device : devices) {
        allDone = allDone && device.result == DeviceResult::Done;
        const QString message = DeviceMessage(device);
        if (!message.isEmpty())
            PrintError(QStringLiteral("%1: %2\n").arg(device.target.text, QString(message).replace(u'\n', QStringLiteral("\n  "))));
    }
    return allDone ? ExitSuccess : ExitDevice;
}
