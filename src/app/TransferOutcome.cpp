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
    switch (outcome) {
    case CDeviceTask::Outcome::Completed:
        return CPrivateException::ComposeMessage(write ? "status.write" : "status.read", {parameters, device, seconds});
    case CDeviceTask::Outcome::Cancelled:
        return CPrivateException::ComposeMessage("status.cancel", {device, seconds});
    case CDeviceTask::Outcome::Failed:
        return CPrivateException::ComposeMessage(write ? "status.writeerr" : "status.readerr", {device, seconds});
    case CDeviceTask::Outcome::NotRun:
        break;
    }
    return {};
}
