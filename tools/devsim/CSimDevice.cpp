/*
 * Simulates one Modbus device: a register store seeded from the device-type catalogue and the
 * device's identity, and a handler that turns a request PDU into an answer PDU. Process dispatches
 * on the function code, and the public entry points take m_guard, so the handlers behind Process
 * run with it held. Holding-register reads also advance every sweep whose register they cover and
 * write its new value back into the store. Malformed or out-of-range requests get exception
 * answers.
 */
#include "CSimDevice.h"

#include "model/CDevInterface.h"
#include "model/CDevType.h"

#include <QByteArray>

namespace {

// Modbus exception codes.
constexpr std::uint8_t kIllegalFunction = 0x01;
constexpr std::uint8_t kIllegalAddress = 0x02;
constexpr std::uint8_t kIllegalValue = 0x03;

// Big-endian, as Modbus sends words: bytes 0x12, 0x34 give 0x1234; callers check that at + 1 is in
// range.
std::uint16_t Word(std::span<const std::uint8_t> data, std::size_t at)
{
    return static_cast<std::uint16_t>((data[at] << 8) | data[at + 1]);
}

void PushWord(std::vector<std::uint8_t>& out, std::uint16_t value)
{
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
}

// address is widened to std::size_t before the add, so a range running past 65535 does not wrap
// back to a low address.
bool BeyondEnd(std::uint16_t address, std::size_t count)
{
    return address + count > CRegisterStore::kSize;
}

} // namespace

CSimDevice::CSimDevice(const Identity& identity) : m_identity(identity)
{
    LoadModel();
}

void CSimDevice::SetLowBits(std::uint16_t coils, std::uint16_t inputs)
{
    const std::lock_guard lock(m_guard);
    // Bit n of each mask sets coil and discrete input n; only addresses 0 to 15 are touched.
    for (std::uint16_t bit = 0; bit < 16; ++bit) {
        m_store.SetCoil(bit, (coils >> bit) & 1);
        m_store.SetDiscreteInput(bit, (inputs >> bit) & 1);
    }
}

void CSimDevice::LoadModel()
{
    // Major goes in the high half and minor in the low, so 2.5 gives 0x00020005, the key
    // CDevType::Find takes along with the model code.
    const std::uint32_t firmware = (std::uint32_t(m_identity.firmwareMajor) << 16) | m_identity.firmwareMinor;
    const int row = CDevType::Find(m_identity.modelCode, firmware);
    if (row >= 0) {
        m_hasModel = true;
        m_modelName = QString::fromUtf16(CDevType::Entries()[static_cast<std::size_t>(row)].modelName);
        // The monitor model first: where both models hold a register, the configuration
        // model's default wins.
        for (const ModelUse use : {ModelUse::Monitor, ModelUse::Configuration}) {
            const auto model = CDevType::Create(row, firmware, use);
            for (int i = 0; i < model->GetCount(); ++i) {
                const CParValue& value = model->GetAt(i).GetValue();
                // Parameters without words hold no register and are skipped.
                if (value.GetCount() > 0)
                    m_store.SetHolding(value.GetAddress(), value.GetWords());
            }
        }
    }
    // Identity registers are written after the model defaults, so they win over any default at
    // those addresses.
    m_store.SetHolding(kModelCodeRegister, m_identity.modelCode);
    const std::uint16_t firmwareWords[] = {m_identity.firmwareMajor, m_identity.firmwareMinor, 0};
    m_store.SetHolding(kFirmwareRegister, firmwareWords);
    if (m_identity.modelText.isEmpty())
        m_identity.modelText = (m_hasModel ? m_modelName : QStringLiteral("DEVICE")) + QStringLiteral("-4RYGB");
    StoreModelText(m_identity.modelText);
    m_store.SetHolding(kWriteModeRegister, 0);
    m_store.SetHolding(kStatusRegister, 0);
}

void CSimDevice::StoreModelText(const QString& text)
{
    // 16 registers, two UTF-8 bytes each, the first of a pair in the low byte; a shorter text
    // ends with zero bytes.
    QByteArray bytes = text.toUtf8().left(32);
    // Truncated to 32 bytes and padded with zeros, so all 16 registers are written.
    bytes.resize(32, '\0');
    for (int i = 0; i < 16; ++i) {
        const auto low = static_cast<std::uint8_t>(bytes[2 * i]);
        const auto high = static_cast<std::uint8_t>(bytes[2 * i + 1]);
        // The text "AB" puts 0x4241 in the first register and 0 in the other fifteen.
        m_store.SetHolding(static_cast<std::uint16_t>(kModelTextRegister + i), static_cast<std::uint16_t>((high << 8) | low));
    }
}

std::uint16_t CSimDevice::Holding(std::uint16_t address)
{
    std::lock_guard lock(m_guard);
    return m_store.Holding(address);
}

void CSimDevice::SetHolding(std::uint16_t address, std::uint16_t value)
{
    std::lock_guard lock(m_guard);
    m_store.SetHolding(address, value);
}

std::vector<std::uint8_t> CSimDevice::ExceptionAnswer(std::uint8_t function, std::uint8_t code)
{
    // The high bit marks an exception: function 0x03 with code 2 answers 0x83 0x02.
    return {static_cast<std::uint8_t>(function | 0x80), code};
}

std::vector<std::uint8_t> CSimDevice::Process(std::span<const std::uint8_t> request)
{
    // With no function byte to echo, the answer uses function 0 and reads 0x80 0x01.
    if (request.empty())
        return ExceptionAnswer(0, kIllegalFunction);
    const std::uint8_t function = request[0];
    const auto data = request.subspan(1);
    // The lock is held for the whole handler, so a read and the sweep advance it causes happen as
    // one step against other callers.
    std::lock_guard lock(m_guard);
    switch (function) {
    case 0x01:
    case 0x02:
        return ReadBits(function, data);
    case 0x03:
    case 0x04:
        return ReadRegisters(function, data);
    case 0x05:
        return WriteCoil(data);
    case 0x06:
        return WriteRegister(data);
    case 0x0F:
        return WriteCoils(data);
    case 0x10:
        return WriteRegisters(data);
    default:
        return ExceptionAnswer(function, kIllegalFunction);
    }
}

std::vector<std::uint8_t> CSimDevice::ProcessIgnoringWrites(std::span<const std::uint8_t> request)
{
    // The answer a stored write gets: function, address and count.
    if (request.size() >= 5 && request[0] == 0x10)
        return {request.begin(), request.begin() + 5};
    return Process(request);
}

std::vector<std::uint8_t> CSimDevice::ReadBits(std::uint8_t function, std::span<const std::uint8_t> data)
{
    if (data.size() != 4)
        return ExceptionAnswer(function, kIllegalValue);
    const std::uint16_t address = Word(data, 0);
    const std::uint16_t count = Word(data, 2);
    // At most 2000 bits: the byte count of the answer is one byte.
    if (count < 1 || count > 2000)
        return ExceptionAnswer(function, kIllegalValue);
    if (BeyondEnd(address, count))
        return ExceptionAnswer(function, kIllegalAddress);
    // One bit per coil or input, rounded up to whole bytes: 10 bits need 2 bytes, and 2000 need
    // 250.
    std::vector<std::uint8_t> answer{function, static_cast<std::uint8_t>((count + 7) / 8)};
    answer.resize(2 + answer[1], 0);
    for (std::uint16_t i = 0; i < count; ++i) {
        const auto at = static_cast<std::uint16_t>(address + i);
        const bool on = function == 0x01 ? m_store.Coil(at) : m_store.DiscreteInput(at);
        // Bits are packed least significant first: the bit at address + 9 goes in byte 1, bit 1.
        if (on)
            answer[2 + i / 8] |= static_cast<std::uint8_t>(1u << (i % 8));
    }
    return answer;
}

std::vector<std::uint8_t> CSimDevice::ReadRegisters(std::uint8_t function, std::span<const std::uint8_t> data)
{
    if (data.size() != 4)
        return ExceptionAnswer(function, kIllegalValue);
    const std::uint16_t address = Word(data, 0);
    const std::uint16_t count = Word(data, 2);
    // At most 125 registers: the byte count of the answer is one byte.
    if (count < 1 || count > 125)
        return ExceptionAnswer(function, kIllegalValue);
    if (BeyondEnd(address, count))
        return ExceptionAnswer(function, kIllegalAddress);
    // Function 0x04 answers from the same holding store as 0x03.
    std::vector<std::uint8_t> answer{function, static_cast<std::uint8_t>(2 * count)};
    for (std::uint16_t i = 0; i < count; ++i)
        PushWord(answer, m_store.Holding(static_cast<std::uint16_t>(address + i)));
    // The answer is already built, so this read returns the current value and the next read
    // returns the moved one. A sweep also overwrites whatever a client wrote to its register,
    // since it moves from its own value, not from the stored one.
    for (CRegisterSweep& sweep : m_sweeps) {
        if (sweep.GetAddress() >= address && sweep.GetAddress() - address < count) {
            sweep.Advance();
            m_store.SetHolding(sweep.GetAddress(), sweep.GetValue());
        }
    }
    return answer;
}

void CSimDevice::AddSweep(const CRegisterSweep& sweep)
{
    const std::lock_guard lock(m_guard);
    m_sweeps.push_back(sweep);
    // Seeds the register with the start value, so the first read answers FROM.
    m_store.SetHolding(sweep.GetAddress(), sweep.GetValue());
}

std::vector<std::uint8_t> CSimDevice::WriteCoil(std::span<const std::uint8_t> data)
{
    if (data.size() != 4)
        return ExceptionAnswer(0x05, kIllegalValue);
    const std::uint16_t value = Word(data, 2);
    // Only 0xFF00 (on) and 0x0000 (off) are legal; the answer echoes the request unchanged.
    if (value != 0xFF00 && value != 0x0000)
        return ExceptionAnswer(0x05, kIllegalValue);
    m_store.SetCoil(Word(data, 0), value == 0xFF00);
    std::vector<std::uint8_t> answer{0x05};
    answer.insert(answer.end(), data.begin(), data.end());
    return answer;
}

std::vector<std::uint8_t> CSimDevice::WriteRegister(std::span<const std::uint8_t> data)
{
    if (data.size() != 4)
        return ExceptionAnswer(0x06, kIllegalValue);
    m_store.SetHolding(Word(data, 0), Word(data, 2));
    std::vector<std::uint8_t> answer{0x06};
    answer.insert(answer.end(), data.begin(), data.end());
    return answer;
}

std::vector<std::uint8_t> CSimDevice::WriteCoils(std::span<const std::uint8_t> data)
{
    if (data.size() < 5)
        return ExceptionAnswer(0x0F, kIllegalValue);
    const std::uint16_t address = Word(data, 0);
    const std::uint16_t count = Word(data, 2);
    // The byte count must match the coil count, and the data length must match exactly: 10 coils
    // need byte count 2 and 7 data bytes in all.
    if (count < 1 || count > 1968 || data[4] != (count + 7) / 8 || data.size() != 5u + data[4])
        return ExceptionAnswer(0x0F, kIllegalValue);
    if (BeyondEnd(address, count))
        return ExceptionAnswer(0x0F, kIllegalAddress);
    for (std::uint16_t i = 0; i < count; ++i)
        m_store.SetCoil(static_cast<std::uint16_t>(address + i), (data[5 + i / 8] >> (i % 8)) & 1);
    std::vector<std::uint8_t> answer{0x0F};
    answer.insert(answer.end(), data.begin(), data.begin() + 4);
    return answer;
}

std::vector<std::uint8_t> CSimDevice::WriteRegisters(std::span<const std::uint8_t> data)
{
    if (data.size() < 5)
        return ExceptionAnswer(0x10, kIllegalValue);
    const std::uint16_t address = Word(data, 0);
    const std::uint16_t count = Word(data, 2);
    // Two bytes per register: 3 registers need byte count 6 and 11 data bytes. The limit of 123
    // keeps the byte count within one byte, at 246.
    if (count < 1 || count > 123 || data[4] != 2 * count || data.size() != 5u + data[4])
        return ExceptionAnswer(0x10, kIllegalValue);
    if (BeyondEnd(address, count))
        return ExceptionAnswer(0x10, kIllegalAddress);
    for (std::uint16_t i = 0; i < count; ++i)
        m_store.SetHolding(static_cast<std::uint16_t>(address + i), Word(data, 5 + 2 * i));
    std::vector<std::uint8_t> answer{0x10};
    // The answer echoes only address and count, the same five bytes ProcessIgnoringWrites copies
    // when it skips the store.
    answer.insert(answer.end(), data.begin(), data.begin() + 4);
    return answer;
}
