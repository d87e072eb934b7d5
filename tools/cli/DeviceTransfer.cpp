/*
 * Builds the Modbus client's settings from the command line and runs one read or write task on the
 * calling thread. An interrupt both sets the cancel flag that the task polls and calls
 * client.Cancel(). The task's progress and attempt-failure callbacks drive a progress line, and
 * its outcome either returns or becomes a CCommandFailure with ExitDevice.
 */
#include "DeviceTransfer.h"

#include "CCommandFailure.h"
#include "CInterruptWatcher.h"
#include "CProgressLine.h"
#include "ConnectionOptions.h"
#include "DirectConnection.h"

#include "app/AttemptFailureText.h"
#include "app/CDeviceTask.h"
#include "foundation/CPrivateException.h"
#include "modbus/CModbusInterface.h"

#include <atomic>

void ConnectClient(const CCommandLine& line, CModbusInterface& client)
{
    ComSettings settings = ConnectionSettingsOf(line);
    if (settings.Mode == ComSettings::ModeDirect) {
        // A Direct connection needs the network chosen and this machine's own node filled in
        // before the settings reach the client.
        ChooseDirectNetwork();
        FindOwnNode(settings);
    }
    client.SetComSettings(settings);
}

void RunTransfer(CDeviceTask& task, CModbusInterface& client, const char* progressKey)
{
    std::atomic<bool> cancel{false};
    const CInterruptWatcher watcher([&] {
        cancel = true;
        client.Cancel();
    });
    CProgressLine progress(progressKey);
    const DeviceTaskControl control{[&](double fraction) {
                                        // An answer came: the attempts are over.
                                        progress.SetNote(QString());
                                        progress.SetProgress(fraction);
                                    },
                                    [&] { return cancel.load(); },
                                    [&](const CModbusInterface::AttemptFailure& failure) {
                                        progress.SetNote(AttemptFailureText(failure));
                                    }};
    // A failure wraps the task's error text in the "comerr" message.
    switch (task.Run(control)) {
    case CDeviceTask::Outcome::Completed:
        return;
    case CDeviceTask::Outcome::Failed:
        throw CCommandFailure(ExitDevice, CPrivateException::ComposeMessage("comerr", {task.GetErrorText()}));
    default:
        // Interrupted: like a cancelled command of the program, nothing to report.
        throw CCommandFailure(ExitDevice, QString());
    }
}
