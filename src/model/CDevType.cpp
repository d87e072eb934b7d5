/*
 * Keeps the constant registry table and answers questions about model codes from it. Find walks
 * the rows in order and takes the first whose code and firmware range fit. Create builds the row's
 * configuration or monitor class and stamps it with the row's code and firmware range, and
 * CreateFor chains the two. The remaining checks work on the decimal digits of a code alone and
 * read no table row.
 */
#include "model/CDevType.h"

#include "foundation/CResourceDatabase.h"
#include "model/CDevM_VKxx.h"
#include "model/CDevM_VKxxC.h"
#include "model/CDevM_VKxxCF.h"
#include "model/CDevVK20A.h"
#include "model/CDevVK20B.h"
#include "model/CDevVK20B_2.h"
#include "model/CDevVK20C.h"
#include "model/CDevVK20CF.h"
#include "model/CDevVK20E.h"
#include "model/ParameterTables.h"

#include <array>
#include <stdexcept>

namespace {

// One creator per model class, so each table row can name its class without calling a constructor
// itself.
template <typename Model>
std::unique_ptr<CDevInterface> Make()
{
    return std::make_unique<Model>();
}

using namespace ParameterTables;

constexpr std::uint32_t kAny = CDevType::kAnyFirmware;
// Firmware 1.0 and 1.1: the later wireless LAN devices changed their register map at 1.1.
constexpr std::uint32_t kVersion1_0 = 0x10000;
// 1.1 is 1.0 plus one, so the VK20B rows (up to 1.0) and the VK20B_2 rows (from 1.1) together
// leave no firmware key unmatched for 4013, 5013 and 6013.
constexpr std::uint32_t kVersion1_1 = 0x10001;

// Search order matters: the VK20B and VK20B_2 rows share their codes and split the firmware
// range between them.
constexpr std::array<DevTypeEntry, 22> kEntries = {{
    {kSectionVK20E, 6001, 0, kAny, Make<CDevVK20E>, Make<CDevM_VKxx>},
    {kSectionVK20A, 6002, 0, kAny, Make<CDevVK20A>, Make<CDevM_VKxx>},
    {kSectionVK20B, 6003, 0, kVersion1_0, Make<CDevVK20B>, Make<CDevM_VKxx>},
    {kSectionVK20C, 6004, 0, kAny, Make<CDevVK20C>, Make<CDevM_VKxxC>},
    {kSectionVK20E, 4011, 0, kAny, Make<CDevVK20E>, Make<CDevM_VKxx>},
    {kSectionVK20A, 4012, 0, kAny, Make<CDevVK20A>, Make<CDevM_VKxx>},
    {kSectionVK20E, 5011, 0, kAny, Make<CDevVK20E>, Make<CDevM_VKxx>},
    {kSectionVK20A, 5012, 0, kAny, Make<CDevVK20A>, Make<CDevM_VKxx>},
    {kSectionVK20E, 6011, 0, kAny, Make<CDevVK20E>, Make<CDevM_VKxx>},
    {kSectionVK20A, 6012, 0, kAny, Make<CDevVK20A>, Make<CDevM_VKxx>},
    {kSectionVK20B, 4013, 0, kVersion1_0, Make<CDevVK20B>, Make<CDevM_VKxx>},
    {kSectionVK20B, 5013, 0, kVersion1_0, Make<CDevVK20B>, Make<CDevM_VKxx>},
    {kSectionVK20B, 6013, 0, kVersion1_0, Make<CDevVK20B>, Make<CDevM_VKxx>},
    {kSectionVK20B_2, 4013, kVersion1_1, kAny, Make<CDevVK20B_2>, Make<CDevM_VKxx>},
    {kSectionVK20B_2, 5013, kVersion1_1, kAny, Make<CDevVK20B_2>, Make<CDevM_VKxx>},
    {kSectionVK20B_2, 6013, kVersion1_1, kAny, Make<CDevVK20B_2>, Make<CDevM_VKxx>},
    {kSectionVK20C, 4014, 0, kAny, Make<CDevVK20C>, Make<CDevM_VKxxC>},
    {kSectionVK20C, 5014, 0, kAny, Make<CDevVK20C>, Make<CDevM_VKxxC>},
    {kSectionVK20C, 6014, 0, kAny, Make<CDevVK20C>, Make<CDevM_VKxxC>},
    {kSectionVK20CF, 4114, 0, kAny, Make<CDevVK20CF>, Make<CDevM_VKxxCF>},
    {kSectionVK20CF, 5114, 0, kAny, Make<CDevVK20CF>, Make<CDevM_VKxxCF>},
    {kSectionVK20CF, 6114, 0, kAny, Make<CDevVK20CF>, Make<CDevM_VKxxCF>},
}};

// One row per configurable model: VK20E, VK20A, VK20B, VK20B_2, VK20C, VK20CF.
constexpr std::array<int, 6> kOfferedRows = {0, 1, 2, 15, 18, 21};

} // namespace

std::span<const DevTypeEntry> CDevType::Entries()
{
    return kEntries;
}

std::span<const int> CDevType::OfferedRows()
{
    return kOfferedRows;
}

int CDevType::Find(std::uint32_t modelCode, std::uint32_t firmware)
{
    // Only the low 16 bits count, so 0x10000 + 6001 still finds the 6001 row.
    const auto code = static_cast<std::uint16_t>(modelCode & 0xFFFF);
    for (std::size_t row = 0; row < kEntries.size(); ++row) {
        const DevTypeEntry& entry = kEntries[row];
        // Example: 5013 with firmware 0x10000 stops at row 11 (VK20B). With 0x10001, row 11's
        // maximum is passed and row 14 (VK20B_2) matches.
        if (entry.modelCode == code && entry.firmwareMinimum <= firmware
            && firmware <= entry.firmwareMaximum)
            return static_cast<int>(row);
    }
    return -1;
}

std::unique_ptr<CDevInterface> CDevType::Create(int row, std::uint32_t firmware, ModelUse use)
{
    if (row < 0 || row >= static_cast<int>(kEntries.size()))
        throw std::out_of_range("CDevType::Create: no such registry row");
    const DevTypeEntry& entry = kEntries[static_cast<std::size_t>(row)];
    std::unique_ptr<CDevInterface> device =
        use == ModelUse::Monitor ? entry.monitorCreator() : entry.configurationCreator();
    device->SetModelCode(entry.modelCode);
    // A firmware of 0 takes the row's minimum, so a VK20B_2 row then reports 1.1 and every other
    // row reports 0.
    device->SetFirmware(firmware != 0 ? firmware : entry.firmwareMinimum);
    device->SetFirmwareMinimum(entry.firmwareMinimum);
    device->SetFirmwareMaximum(entry.firmwareMaximum);
    return device;
}

std::unique_ptr<CDevInterface> CDevType::CreateFor(std::uint32_t modelCode, std::uint32_t firmware,
                                                   ModelUse use)
{
    const int row = Find(modelCode, firmware);
    if (row < 0)
        return nullptr;
    // A firmware of 0 reaches Find unchanged, so for 4013 it picks the VK20B row, whose range
    // starts at 0.
    return Create(row, firmware, use);
}

QString CDevType::GetModelName(int row)
{
    // An out-of-range row gives an empty name here, whereas Create throws for one.
    if (row < 0 || row >= static_cast<int>(kEntries.size()))
        return {};
    return CResourceDatabase::Instance().GetParameterText(
        QString::fromUtf16(kEntries[static_cast<std::size_t>(row)].modelName), QStringLiteral("lname"));
}

namespace {

enum DeviceKind : std::uint32_t { kWiredLan = 1, kWirelessLan = 2, kWirelessLanLater = 3, kRadio920 = 4 };

std::uint32_t KindOf(std::uint32_t modelCode)
{
    // The last decimal digit: 6013 gives 3, a later wireless LAN device.
    return modelCode % 10;
}

// Register 1100 of a later wireless LAN device: the mode in which it measures no signal.
constexpr std::uint16_t kModeWithoutSignal = 2;

} // namespace

bool CDevType::IsCompatible(std::uint32_t codeA, std::uint32_t codeB)
{
    // Example: 4013 and 6013 match (kinds 3 and 3, hundreds digits 0 and 0), while 4114 and 4014
    // do not (hundreds digits 1 and 0). The thousands digit is never compared.
    return KindOf(codeA) == KindOf(codeB) && (codeA / 100) % 10 == (codeB / 100) % 10;
}

bool CDevType::HasInputPanel(std::uint32_t modelCode)
{
    const std::uint32_t kind = KindOf(modelCode);
    // Only kinds 2, 3 and 4 have the panel; wired devices (1) and any other last digit do not.
    return kind == kWirelessLan || kind == kWirelessLanLater || kind == kRadio920;
}

bool CDevType::HasSignalStrength(std::uint32_t modelCode, std::uint16_t wirelessMode)
{
    const std::uint32_t kind = KindOf(modelCode);
    // True in every other case, including kinds outside 1 to 4 and kind 2 in any mode.
    return !(kind == kWiredLan || (kind == kWirelessLanLater && wirelessMode == kModeWithoutSignal));
}

bool CDevType::SendsMacBytesSwapped(std::uint32_t modelCode)
{
    // Compares the whole code exactly, unlike Find, which masks it to 16 bits.
    return modelCode == 6002;
}
