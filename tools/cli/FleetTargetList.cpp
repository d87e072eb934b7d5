/*
 * Builds the device list for apply, either from a list file or from a Direct discovery. Each line
 * or discovered MAC goes through ParseTarget, which fills the ComSettings and a lane key.
 * PrepareDirect then runs once on the finished list: it chooses the Direct network before
 * FindOwnNode reads that network's adapters, so the own node comes from the network the broadcasts
 * will use. A bad file line is reported with the file name and line number.
 */
#include "FleetTargetList.h"

#include "CCommandFailure.h"
#include "CInterruptWatcher.h"
#include "CScanDeadline.h"
#include "CommandSupport.h"
#include "ConnectionOptions.h"
#include "DirectConnection.h"

#include "connection/CDeviceDiscovery.h"
#include "foundation/CPrivateException.h"

#include <QFile>

#include <chrono>

namespace {

// Devices on a serial port answer one at a time; Direct frames are broadcasts that every
// device hears, so one exchange at a time; a TCP device has a connection of its own.
const QString kDirectLane = QStringLiteral("direct");

// The words come from a line that is already simplified, so target.text is the file's line with
// single blanks; LoadTargetList compares these texts to find duplicates. A tcp target leaves lane
// empty.
FleetTarget ParseTarget(const QStringList& words)
{
    FleetTarget target;
    target.text = words.join(u' ');
    const QString& kind = words.front();
    if (kind == u"tcp" && words.size() == 2) {
        ApplyTcpAddress(words[1], target.settings);
        target.settings.Address = 1;
        return target;
    }
    // The unit is optional and defaults to 1. For example, "serial /dev/ttyUSB0 7" gets Address 7
    // and lane "serial /dev/ttyUSB0", which it shares with every other unit on that port.
    if (kind == u"serial" && (words.size() == 2 || words.size() == 3)) {
        target.settings.Mode = ComSettings::ModeSerial;
        target.settings.COMPortName = words[1];
        target.settings.COMPortDisplayName = words[1];
        target.settings.Address = 1;
        if (words.size() == 3) {
            bool ok = false;
            // toInt reads base 10, so "abc" fails through ok, and "0" or "300" fail the 1 to 255
            // range test.
            target.settings.Address = words[2].toInt(&ok);
            if (!ok || target.settings.Address < 1 || target.settings.Address > 255)
                throw CUsageError(QStringLiteral("the unit is a number from 1 to 255"));
        }
        target.lane = QStringLiteral("serial ") + words[1];
        return target;
    }
    if (kind == u"direct" && words.size() == 2) {
        // ParseNodeAddress writes the MAC into TargetNode; Mode is only set once the address has
        // parsed.
        if (!ParseNodeAddress(words[1], target.settings.TargetNode))
            throw CUsageError(QStringLiteral("direct takes a MAC address such as 00:11:22:aa:bb:cc"));
        target.settings.Mode = ComSettings::ModeDirect;
        target.settings.Address = 1;
        target.lane = kDirectLane;
        return target;
    }
    throw CUsageError(QStringLiteral("a target is \"tcp HOST:PORT\", \"serial PATH [UNIT]\" or \"direct MAC\""));
}

// A list without a Direct target returns before ChooseDirectNetwork, so a bad
// KORVA_DIRECT_LOOPBACK value never fails a tcp or serial run.
void PrepareDirect(std::vector<FleetTarget>& targets)
{
    bool direct = false;
    for (const FleetTarget& target : targets)
        direct = direct || target.settings.Mode == ComSettings::ModeDirect;
    if (!direct)
        return;
    ChooseDirectNetwork();
    for (FleetTarget& target : targets)
        if (target.settings.Mode == ComSettings::ModeDirect)
            FindOwnNode(target.settings);
}

} // namespace

// The file-open failure is thrown outside the try, so it keeps its ExitFile code and is not
// rewritten as a usage error.
std::vector<FleetTarget> LoadTargetList(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw CCommandFailure(ExitFile, FileMessage(path, file.errorString()));
    std::vector<FleetTarget> targets;
    int number = 0;
    while (!file.atEnd()) {
        // number counts every physical line, blank and comment lines included, so the reported
        // position matches the file.
        ++number;
        const QString line = QString::fromUtf8(file.readLine()).simplified();
        // simplified() has already stripped leading blanks, so "   # note" is a comment too.
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        try {
            FleetTarget target = ParseTarget(line.split(u' '));
            for (const FleetTarget& known : targets)
                if (known.text == target.text)
                    throw CUsageError(QStringLiteral("%1 is listed twice").arg(target.text));
            targets.push_back(std::move(target));
        } catch (const CUsageError& error) {
            // Both ParseTarget's errors and the duplicate error get the "path:line: " prefix; for
            // example "list.txt:4: the unit is a number from 1 to 255".
            throw CUsageError(QStringLiteral("%1:%2: %3").arg(path).arg(number).arg(error.Message()));
        }
    }
    // Refused here, so apply never runs with an empty plan from a list file.
    if (targets.empty())
        throw CUsageError(QStringLiteral("%1 lists no device").arg(path));
    PrepareDirect(targets);
    return targets;
}

std::vector<FleetTarget> DiscoverDirectTargets(double seconds)
{
    ChooseDirectNetwork();
    // The watcher comes before the deadline so that the deadline's thread starts with the signals
    // blocked. The loop ends when the time is up or on an interrupt.
    const CInterruptWatcher watcher([] {});
    CDeviceDiscovery discovery;
    const auto end = CScanDeadline::Clock::now()
        + std::chrono::duration_cast<CScanDeadline::Clock::duration>(std::chrono::duration<double>(seconds));
    CScanDeadline deadline(discovery, watcher, end);
    std::vector<FleetTarget> targets;
    while (!deadline.IsExpired()) {
        for (const DiscoveredDevice& device : discovery.Scan()) {
            // Each discovered node text goes through the same parser as a "direct MAC" line, so
            // discovered targets get the same text, settings and shared Direct lane as listed
            // ones.
            FleetTarget target = ParseTarget({QStringLiteral("direct"), device.nodeText});
            targets.push_back(std::move(target));
        }
    }
    // An empty result is returned as it is; nothing here refuses it.
    PrepareDirect(targets);
    return targets;
}
