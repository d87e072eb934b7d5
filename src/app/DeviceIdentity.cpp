/*
 * Reads a connected device's model code and firmware registers over the Modbus client. It also
 * checks a parameter set against the identity it read and writes a firmware key as text.
 * IsDeviceFitFor compares the set's model family and firmware range with the identity from
 * ReadDeviceIdentity.
 */
#include "app/DeviceIdentity.h"

#include "model/CDevInterface.h"
#include "model/CDevType.h"
#include "modbus/CModbusInterface.h"

#include <algorithm>
#include <array>
#include <span>

DeviceIdentity ReadDeviceIdentity(CModbusInterface& client, std::size_t firmwareWordCount)
{
    DeviceIdentity identity;
    std::array<std::uint16_t, 1> code{};
    client.ReadHoldingRegisters(DeviceRegisters::kModelCode, 1, code);
    identity.modelCode = code[0];
    // The count is clamped to 2 to 3 words. That keeps both words the key is built from and never
    // goes past the three-word array: asking for 0 reads 2 words, asking for 5 reads 3.
    const auto firmware = std::span(identity.firmwareWords).first(std::clamp<std::size_t>(firmwareWordCount, 2, 3));
    client.ReadHoldingRegisters(DeviceRegisters::kFirmware, static_cast<std::uint16_t>(firmware.size()), firmware);
    // Major 1 and minor 2 give 0x00010002, that is 65538.
    identity.firmware = (std::uint32_t{firmware[0]} << 16) | firmware[1];
    return identity;
}

bool IsDeviceFitFor(const CDevInterface& set, const DeviceIdentity& device)
{
    return CDevType::IsCompatible(set.GetModelCode(), device.modelCode)
        && set.GetFirmwareMinimum() <= device.firmware && device.firmware <= set.GetFirmwareMaximum();
}

QString FirmwareVersionText(std::uint32_t firmware)
{
    return QStringLiteral("%1.%2").arg(firmware >> 16).arg(firmware & 0xFFFF);
}
