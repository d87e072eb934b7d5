// ctest-label: unit
// Device type registry: which model class a model code and firmware key select, for
// configuring and for monitoring; the numbers a created model carries; compatible codes; the
// models offered for offline editing.

#include "ScopedTestLanguage.h"

#include "model/CDevM_VKxx.h"
#include "model/CDevM_VKxxC.h"
#include "model/CDevM_VKxxCF.h"
#include "model/CDevType.h"
#include "model/CDevVK20A.h"
#include "model/CDevVK20B.h"
#include "model/CDevVK20B_2.h"
#include "model/CDevVK20C.h"
#include "model/CDevVK20CF.h"
#include "model/CDevVK20E.h"

#include <gtest/gtest.h>

#include <typeinfo>
#include <vector>

namespace {

// The cases treat firmware keys up to kVersion1_0 and from kVersion1_1 on as falling into
// different rows: code 4013 with 0 or kVersion1_0 builds CDevVK20B, and with kVersion1_1 it builds
// CDevVK20B_2.
constexpr std::uint32_t kVersion1_0 = 0x10000;
constexpr std::uint32_t kVersion1_1 = 0x10001;

// One expected selection: a model code, a firmware key, the use, and the class that CreateFor must
// build for them.
struct SelectionCase {
    std::uint32_t code;
    std::uint32_t firmware;
    ModelUse use;
    const std::type_info* model; // null: no model
};

// The table covers the edges of the lookup: firmware 0 and 0xFFFFFFFF, a code (6003) that one key
// accepts and the next refuses, a code wider than 16 bits, and codes that match no row.
TEST(DevTypeTest, CodeAndFirmwareSelectTheModelClass)
{
    const std::vector<SelectionCase> cases = {
        {6001, 0, ModelUse::Configuration, &typeid(CDevVK20E)},
        {4011, 0x30000, ModelUse::Configuration, &typeid(CDevVK20E)},
        {5012, 0, ModelUse::Configuration, &typeid(CDevVK20A)},
        {4013, kVersion1_0, ModelUse::Configuration, &typeid(CDevVK20B)},
        {4013, 0, ModelUse::Configuration, &typeid(CDevVK20B)},
        {4013, kVersion1_1, ModelUse::Configuration, &typeid(CDevVK20B_2)},
        {6013, 0x20005, ModelUse::Configuration, &typeid(CDevVK20B_2)},
        {6003, kVersion1_0, ModelUse::Configuration, &typeid(CDevVK20B)},
        {6003, kVersion1_1, ModelUse::Configuration, nullptr},
        {6004, 0, ModelUse::Configuration, &typeid(CDevVK20C)},
        {5014, 0xFFFFFFFF, ModelUse::Configuration, &typeid(CDevVK20C)},
        {4114, 0, ModelUse::Configuration, &typeid(CDevVK20CF)},
        {5114, 0, ModelUse::Monitor, &typeid(CDevM_VKxxCF)},
        {6002, 0, ModelUse::Monitor, &typeid(CDevM_VKxx)},
        {6013, kVersion1_1, ModelUse::Monitor, &typeid(CDevM_VKxx)},
        {6014, 0, ModelUse::Monitor, &typeid(CDevM_VKxxC)},
        {0x10000 + 6001, 0, ModelUse::Configuration, &typeid(CDevVK20E)}, // low 16 bits count
        {6005, 0, ModelUse::Configuration, nullptr},
        {0, 0, ModelUse::Configuration, nullptr},
    };
    // For the null cases both CreateFor and Find are checked, so the two lookups must agree on
    // which pairs have no row.
    for (const SelectionCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.code << " firmware 0x" << std::hex << c.firmware);
        const auto device = CDevType::CreateFor(c.code, c.firmware, c.use);
        // The continue skips the class and code checks, because there is no object to dereference.
        if (!c.model) {
            EXPECT_EQ(device, nullptr);
            EXPECT_EQ(CDevType::Find(c.code, c.firmware), -1);
            continue;
        }
        ASSERT_NE(device, nullptr);
        // typeid on the dereferenced pointer yields the dynamic class, so a row that builds a
        // sibling or base class fails here.
        EXPECT_EQ(typeid(*device), *c.model);
        // The model carries only the low 16 bits of the requested code: for 0x10000 + 6001 = 71537
        // it reports 6001.
        EXPECT_EQ(device->GetModelCode(), c.code & 0xFFFF);
    }
}

TEST(DevTypeTest, CreatedModelsCarryTheRowsCodeAndFirmwareRange)
{
    // Create takes a row index, not a model code; row 15 builds CDevVK20B_2 with code 6013.
    const auto offered = CDevType::Create(15, 0, ModelUse::Configuration);
    EXPECT_EQ(typeid(*offered), typeid(CDevVK20B_2));
    EXPECT_EQ(offered->GetModelCode(), 6013);
    EXPECT_EQ(offered->GetFirmware(), kVersion1_1); // key 0 stands for the row's minimum
    EXPECT_EQ(offered->GetFirmwareMinimum(), kVersion1_1);
    // An upper bound of 0xFFFFFFFF leaves the row open to every later firmware key.
    EXPECT_EQ(offered->GetFirmwareMaximum(), 0xFFFFFFFFu);

    // CreateFor keeps the key it was given rather than the row's minimum, but the range still
    // comes from the row: here 0 to kVersion1_0.
    const auto read = CDevType::CreateFor(5013, kVersion1_0, ModelUse::Configuration);
    EXPECT_EQ(read->GetFirmware(), kVersion1_0);
    EXPECT_EQ(read->GetFirmwareMinimum(), 0u);
    EXPECT_EQ(read->GetFirmwareMaximum(), kVersion1_0);

    // The registry has rows 0 to 21, so both 22 and -1 fall outside it and throw
    // std::out_of_range.
    EXPECT_THROW(CDevType::Create(22, 0, ModelUse::Configuration), std::out_of_range);
    EXPECT_THROW(CDevType::Create(-1, 0, ModelUse::Configuration), std::out_of_range);
}

// The size check pins the registry at 22 rows, so a row added or removed without updating this
// count fails the test.
TEST(DevTypeTest, EveryRowCreatesAModelOfItsOwnSectionForBothUses)
{
    const auto entries = CDevType::Entries();
    ASSERT_EQ(entries.size(), 22u);
    for (int row = 0; row < static_cast<int>(entries.size()); ++row) {
        SCOPED_TRACE(row);
        const auto configuration = CDevType::Create(row, 0, ModelUse::Configuration);
        const auto monitor = CDevType::Create(row, 0, ModelUse::Monitor);
        // The entry's modelName is the section name that the configuration model must report.
        const QString section = QString::fromUtf16(entries[static_cast<std::size_t>(row)].modelName);
        EXPECT_EQ(QString::fromUtf16(configuration->GetSection()), section);
        // The LAN monitor shares the wireless LAN section for every LAN model.
        const QString monitorSection = QString::fromUtf16(monitor->GetSection());
        EXPECT_TRUE(monitorSection == section || monitorSection == u"VK20A") << monitorSection.toStdString();
        // Find with a row's own code and minimum firmware must return that same row, which shows
        // that no earlier row shadows it.
        EXPECT_EQ(CDevType::Find(entries[static_cast<std::size_t>(row)].modelCode,
                                 entries[static_cast<std::size_t>(row)].firmwareMinimum),
                  row);
    }
}

// Only the last digit and the hundreds digit decide compatibility: 6001 and 4011 share 1 and 0,
// while 4014 and 4114 differ in the hundreds digit.
TEST(DevTypeTest, CompatibleCodesShareLastAndHundredsDigit)
{
    struct Case {
        std::uint32_t a;
        std::uint32_t b;
        bool compatible;
    };
    const std::vector<Case> cases = {
        {6001, 4011, true}, {4014, 6014, true},  {4114, 5114, true}, {4013, 6013, true},
        {4014, 4114, false}, {4012, 4013, false}, {6004, 6014, true}, {6001, 6002, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CDevType::IsCompatible(c.a, c.b), c.compatible) << c.a << " " << c.b;
        // Each pair is checked in both orders, so the relation must be symmetric for these codes.
        EXPECT_EQ(CDevType::IsCompatible(c.b, c.a), c.compatible) << c.b << " " << c.a;
    }
}

// Last digit 1 wired LAN, 2 and 3 wireless LAN, 4 920 MHz radio.
TEST(DevTypeTest, TheKindOfDeviceDecidesInputsAndSignalStrength)
{
    // Expected answers for one code; HasSignalStrength is asked for mode 0 and for mode 2.
    struct Case {
        std::uint32_t code;
        bool inputs;
        bool signalInMode0;
        bool signalInMode2;
    };
    // Codes ending in 3 (6003, 5013) lose the signal strength in mode 2 while 6002 keeps it; 6000
    // and 6005 have no input panel but report signal strength in both modes.
    const std::vector<Case> cases = {
        {6001, false, false, false}, {4011, false, false, false}, {6002, true, true, true},
        {6003, true, true, false},   {5013, true, true, false},   {6014, true, true, true},
        {4114, true, true, true},    {6000, false, true, true},   {6005, false, true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CDevType::HasInputPanel(c.code), c.inputs) << c.code;
        EXPECT_EQ(CDevType::HasSignalStrength(c.code, 0), c.signalInMode0) << c.code;
        EXPECT_EQ(CDevType::HasSignalStrength(c.code, 2), c.signalInMode2) << c.code;
    }
    // Both codes end in 2, yet only 6002 sends its MAC bytes swapped.
    EXPECT_TRUE(CDevType::SendsMacBytesSwapped(6002));
    EXPECT_FALSE(CDevType::SendsMacBytesSwapped(4012));
}

TEST(DevTypeTest, OfferedModelsAreOneRowPerConfigurableModelWithTheirDisplayNames)
{
    // Only VK20E and VK20B_2 get a display name here, so every other offered row is left without
    // one.
    const ScopedTestLanguage language(QStringLiteral(
        "<parameter name=\"VK20E\"><text name=\"lname\">Wired</text></parameter>"
        "<parameter name=\"VK20B_2\"><text name=\"lname\">Wireless 1.1</text></parameter>"));
    const std::vector<int> offered(CDevType::OfferedRows().begin(), CDevType::OfferedRows().end());
    // One row per configurable class, in the same order as the classes listed below.
    EXPECT_EQ(offered, (std::vector<int>{0, 1, 2, 15, 18, 21}));

    std::vector<const std::type_info*> classes;
    for (const int row : offered) {
        const auto device = CDevType::Create(row, 0, ModelUse::Configuration);
        classes.push_back(&typeid(*device));
    }
    const std::vector<const std::type_info*> expected = {&typeid(CDevVK20E),   &typeid(CDevVK20A),
                                                         &typeid(CDevVK20B),   &typeid(CDevVK20B_2),
                                                         &typeid(CDevVK20C),   &typeid(CDevVK20CF)};
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(*classes[i], *expected[i]) << i;

    // With the test language loaded, the names come from these inserted texts and not from the
    // shipped wording.
    EXPECT_EQ(CDevType::GetModelName(0), "Wired");
    EXPECT_EQ(CDevType::GetModelName(15), "Wireless 1.1");
    EXPECT_EQ(CDevType::GetModelName(3), ""); // no text in this language file
    // A row past the table yields an empty name instead of throwing, unlike Create.
    EXPECT_EQ(CDevType::GetModelName(99), "");
}

} // namespace
