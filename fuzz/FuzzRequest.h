#pragma once
// Runs one of the requests the client sends, chosen by the input, so that each harness of a
// transport drives every answer check.

#include "modbus/CModbusInterface.h"

#include <array>
#include <cstdint>

// `selector` chooses the request (low 3 bits) and a coil's state (bit 4); `countByte` the count.
inline void RunFuzzRequest(CModbusInterface& client, std::uint8_t selector, std::uint8_t countByte)
{
    const std::uint16_t count = static_cast<std::uint16_t>(1 + countByte % 125);
    std::array<std::uint16_t, 125> registers{};
    std::array<std::uint8_t, 250> bits{};
    switch (selector & 0x07) {
    case 0: client.ReadHoldingRegisters(9600, count, registers); break;
    case 1: client.ReadCoils(0, count, bits); break;
    case 2: client.ReadDiscreteInputs(0, count, bits); break;
    case 3: client.WriteMultipleRegisters(1000, count, registers); break;
    default: client.WriteSingleCoil(3, (selector & 0x10) != 0); break;
    }
}
