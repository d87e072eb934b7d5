// korva-cli discover: the devices that answer on Ethernet (Direct), found with the connect
// dialog's discovery scans, scan after scan until the time is up.

#include "CCommandFailure.h"
#include "CInterruptWatcher.h"
#include "CScanDeadline.h"
#include "CommandSupport.h"
#include "Commands.h"
#include "ConsoleOutput.h"
#include "DirectConnection.h"

#include "connection/CDeviceDiscovery.h"
#include "foundation/CPrivateException.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

} // namespace

int RunDiscover(CCommandLine& line)
{
    line.Parse({kLanguageOption, {"--timeout", true}, {"--json", false}});
    line.ExpectOperands(0, 0, QString());
    const double timeout = DiscoveryTimeoutOf(line);
    const bool json = line.Has(QStringLiteral("--json"));
    ChooseDirectNetwork();
    LoadLanguageOf(line);

    // The watcher first, so that the deadline's thread starts with the signals blocked.
    const CInterruptWatcher watcher([] {});
    CDeviceDiscovery discovery;
    const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(timeout));
    CScanDeadline deadline(discovery, watcher, end);
    QJsonArray devices;
    bool found = false;
    while (!deadline.IsExpired()) {
        for (const DiscoveredDevice& device : discovery.Scan()) {
            found = true;
            if (json)
                devices.append(QJsonObject{{QStringLiteral("mac"), device.nodeText},
                                           {QStringLiteral("address"), device.addressText},
                                           {QStringLiteral("model"), device.modelName}});
            else
                PrintOut(QStringLiteral("%1  %2  %3\n").arg(device.nodeText, device.addressText.leftJustified(15), device.modelName));
        }
    }
    if (json)
        PrintOut(QString::fromUtf8(QJsonDocument(devices).toJson(QJsonDocument::Indented)));
    // An empty list and a silent end would look alike; and a script that goes on to write the
    // devices it found must be able to tell "none" from the exit code, as with grep.
    if (!found) {
        PrintError(CPrivateException::ComposeMessage("cli.nodevice", {}) + u'\n');
        return ExitDevice;
    }
    return ExitSuccess;
}
