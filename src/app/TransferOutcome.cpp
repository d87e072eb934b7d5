/*
 * Counts the parameters a transfer carries and composes the status line from a TransferOutcome.
 * The message key is chosen by direction and outcome. A completed transfer names the count, the
 * device and the time; a cancelled or failed one names the device and the time, plus any
 * unfinished-write report.
 */
#include "app/TransferOutcome.h"

#include "foundation/CPrivateException.h"
#include "model/CDevInterface.h"

int TransferredParameterCount(const CDevInterface& set)
{
    int count = 0;
    for (int index = 0; index < set.GetCount(); ++index)
        if (set.GetAt(index).GetValue().GetCount() != 0)
            ++count;
    return count;
}

QString TransferOutcome::Text() const
{
    // Tenths of a second, and hundredths below one second, where tenths would say "0.0".
    const QString seconds = QString::number(static_cast<double>(took.count()) / 1000.0, 'f', took.count() < 1000 ? 2 : 1);
    QString text;
    switch (outcome) {
    case CDeviceTask::Outcome::Completed:
        // Returns at once, so an unfinished-write report is never added to a completed transfer.
        return CPrivateException::ComposeMessage(write ? "status.write" : "status.read", {parameters, device, seconds});
    case CDeviceTask::Outcome::Cancelled:
        text = CPrivateException::ComposeMessage("status.cancel", {device, seconds});
        break;
    case CDeviceTask::Outcome::Failed:
        text = CPrivateException::ComposeMessage(write ? "status.writeerr" : "status.readerr", {device, seconds});
        break;
    case CDeviceTask::Outcome::NotRun:
        return {};
    }
    // One line: the report's lines follow each other.
    if (unfinishedWrite)
        text += QStringLiteral(": ") + unfinishedWrite->Report().replace(u'\n', u' ');
    return text;
}
