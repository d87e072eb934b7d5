/*
 * Writes a parameter set to one device through a client of its own. When verify is set, it reads
 * the device back with that same client and lists each parameter that differs. The caller's
 * progress is split: with verify, the write fills 0 to 0.5 and the read-back fills 0.5 to 1;
 * without it, the write fills the whole range.
 */
#include "app/CFleetDeviceWrite.h"

#include "app/CReadDeviceTask.h"
#include "foundation/CPrivateException.h"
#include "model/CDevInterface.h"

#include <QStringList>

namespace {

// Maps a task's progress into a part of the whole.
DeviceTaskControl PartOf(const DeviceTaskControl& control, double from, double to)
{
    DeviceTaskControl part = control;
    if (control.setProgress)
        part.setProgress = [&control, from, to](double fraction) { control.setProgress(from + fraction * (to - from)); };
    return part;
}

QString OrNothing(const std::optional<QString>& text)
{
    return text ? *text : QString();
}

} // namespace

CFleetDeviceWrite::CFleetDeviceWrite(const ComSettings& settings, std::shared_ptr<const CDevInterface> set, bool verify)
    : m_set(std::move(set)), m_verify(verify), m_write(m_client, m_set)
{
    m_client.SetComSettings(settings);
}

CFleetDeviceWrite::Result CFleetDeviceWrite::Run(const DeviceTaskControl& control)
{
    m_message.clear();
    switch (m_write.Run(PartOf(control, 0.0, m_verify ? 0.5 : 1.0))) {
    case CDeviceTask::Outcome::Completed:
        break;
    case CDeviceTask::Outcome::Failed:
        m_message = m_write.GetErrorText();
        return m_write.WasDeviceRefused() ? Result::Refused : Result::Failed;
    // Cancelled and NotRun both end as Interrupted.
    default:
        return Result::Interrupted;
    }
    return m_verify ? ReadBack(PartOf(control, 0.5, 1.0)) : Result::Done;
}

CFleetDeviceWrite::Result CFleetDeviceWrite::ReadBack(const DeviceTaskControl& control)
{
    CReadDeviceTask read(m_client);
    switch (read.Run(control)) {
    case CDeviceTask::Outcome::Completed:
        break;
    case CDeviceTask::Outcome::Failed:
        m_message = read.GetErrorText();
        return Result::Failed;
    default:
        return Result::Interrupted;
    }
    QStringList lines;
    // Each difference gives one fleet.verifyerr line, with an absent value shown as empty; no
    // lines means Done.
    for (const ParameterDifference& difference : CompareParameterSets(*m_set, *read.GetResult()))
        lines << CPrivateException::ComposeMessage("fleet.verifyerr", {difference.name, OrNothing(difference.first),
                                                                       OrNothing(difference.second)});
    m_message = lines.join(u'\n');
    return lines.isEmpty() ? Result::Done : Result::Mismatch;
}
