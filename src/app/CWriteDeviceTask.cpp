/*
 * Writes the held set in Transfer. It reads and tests the identity, sets kWriteMode to 1, writes
 * each parameter with registers in one request, then sets kWriteMode back to 0. Each member
 * records its step as soon as that step is reached, and ResetResult clears them. After a cancel or
 * an exception they show where the run stopped.
 */
#include "app/CWriteDeviceTask.h"

#include "app/DeviceIdentity.h"
#include "app/ParameterValueCheck.h"
#include "app/TransferOutcome.h"
#include "foundation/CPrivateException.h"
#include "modbus/CModbusInterface.h"
#include "model/CDevInterface.h"

#include <array>

namespace {

void SetWriteMode(CModbusInterface& client, std::uint16_t mode)
{
    const std::array<std::uint16_t, 1> word{mode};
    client.WriteMultipleRegisters(DeviceRegisters::kWriteMode, 1, word);
}

} // namespace

CWriteDeviceTask::CWriteDeviceTask(CModbusInterface& client, std::shared_ptr<const CDevInterface> set)
    : CDeviceTask(client), m_set(std::move(set))
{
}

CWriteDeviceTask::~CWriteDeviceTask() = default;

int CWriteDeviceTask::GetParameterCount() const
{
    return TransferredParameterCount(*m_set);
}

void CWriteDeviceTask::CheckBeforeOpen() const
{
    CheckParameterValues(*m_set);
}

void CWriteDeviceTask::ResetResult()
{
    m_written = 0;
    m_inWriteMode = false;
    m_identity.reset();
    m_refused = false;
}

bool CWriteDeviceTask::Transfer()
{
    m_identity = ReadDeviceIdentity(Client());
    if (!IsDeviceFitFor(*m_set, *m_identity)) {
        // Set before the throw, so the caller can tell this refusal from other failures that also
        // end in an exception.
        m_refused = true;
        throw CPrivateException("diffdev");
    }
    if (IsCancelRequested())
        return false;

    // Counted from the request on: when its answer is lost, the device may have taken it.
    m_inWriteMode = true;
    SetWriteMode(Client(), 1);
    if (IsCancelRequested())
        return false;
    const int count = m_set->GetCount();
    for (int index = 0; index < count; ++index) {
        const CParValue& value = m_set->GetAt(index).GetValue();
        if (value.GetCount() == 0)
            continue;
        Client().WriteMultipleRegisters(value.GetAddress(), value.GetCount(), value.GetWords());
        // Counted after the request returns, so a parameter whose request threw is not counted.
        ++m_written;
        SetProgress(static_cast<double>(index) / count);
        if (IsCancelRequested())
            return false;
    }
    SetWriteMode(Client(), 0);
    // Cleared only after the reset request has returned; if that request throws, the flag stays
    // true.
    m_inWriteMode = false;
    SetProgress(1.0);
    return true;
}
