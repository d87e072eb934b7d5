/*
 * Reads the device's identity, creates a configuration set for that model and firmware, then reads
 * each parameter's registers straight into the set's words. The set is moved into m_result only
 * after the loop, so a cancelled or throwing run stores no partial set.
 */
#include "app/CReadDeviceTask.h"

#include "app/DeviceIdentity.h"
#include "foundation/CPrivateException.h"
#include "modbus/CModbusInterface.h"
#include "model/CDevInterface.h"
#include "model/CDevType.h"

CReadDeviceTask::CReadDeviceTask(CModbusInterface& client) : CDeviceTask(client) {}

CReadDeviceTask::~CReadDeviceTask() = default;

bool CReadDeviceTask::Transfer()
{
    const DeviceIdentity identity = ReadDeviceIdentity(Client());
    std::shared_ptr<CDevInterface> set =
        CDevType::CreateFor(identity.modelCode, identity.firmware, ModelUse::Configuration);
    if (!set)
        throw CPrivateException("unknowndev", identity.modelCode);
    if (IsCancelRequested())
        return false;

    const int count = set->GetCount();
    for (int index = 0; index < count; ++index) {
        CParValue& value = set->GetAt(index).GetValue();
        if (value.GetCount() == 0)
            continue;
        Client().ReadHoldingRegisters(value.GetAddress(), value.GetCount(), value.GetWords());
        // Progress is the index over the count: with 10 parameters, the last read gives 0.9, and
        // 1.0 comes after the loop.
        SetProgress(static_cast<double>(index) / count);
        if (IsCancelRequested())
            return false;
    }
    SetProgress(1.0);
    m_result = std::move(set);
    return true;
}
