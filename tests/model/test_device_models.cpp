// ctest-label: unit
// Device models: the register layout of every table, the tables derived from others, the
// wireless LAN consistency check, the 920 MHz dependencies and greying, and the monitor's
// display texts.

#include "ScopedTestLanguage.h"

#include "foundation/CPrivateException.h"
#include "model/CDevM_VKxx.h"
#include "model/CDevM_VKxxC.h"
#include "model/CDevM_VKxxCF.h"
#include "model/CDevVK20A.h"
#include "model/CDevVK20B.h"
#include "model/CDevVK20B_2.h"
#include "model/CDevVK20C.h"
#include "model/CDevVK20CF.h"
#include "model/CDevVK20E.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using Factory = std::function<std::unique_ptr<CDevInterface>()>;

// Turns a null-terminated UTF-16 parameter name into std::string for gtest failure messages.
std::string Utf8(const char16_t* name)
{
    return QStringView(name).toString().toStdString();
}

// Each call of the returned factory builds a fresh model, so no case sees values set by an earlier
// one.
template <typename Model>
Factory Make()
{
    return [] { return std::make_unique<Model>(); };
}

// One model class with its expected section, its row count, and whether it is a monitor, which
// decides the access rule checked below.
struct ModelCase {
    const char* name;
    Factory make;
    QString section;
    int rows;
    bool monitor;
};

// The monitors reuse configuration sections: VK20A for the LAN monitor, VK20C and VK20CF for the
// radio monitors.
const std::vector<ModelCase>& AllModels()
{
    static const std::vector<ModelCase> models = {
        {"CDevVK20E", Make<CDevVK20E>(), "VK20E", 10, false},
        {"CDevVK20A", Make<CDevVK20A>(), "VK20A", 17, false},
        {"CDevVK20B", Make<CDevVK20B>(), "VK20B", 19, false},
        {"CDevVK20B_2", Make<CDevVK20B_2>(), "VK20B_2", 24, false},
        {"CDevVK20C", Make<CDevVK20C>(), "VK20C", 28, false},
        {"CDevVK20CF", Make<CDevVK20CF>(), "VK20CF", 27, false},
        {"CDevM_VKxx", Make<CDevM_VKxx>(), "VK20A", 7, true},
        {"CDevM_VKxxC", Make<CDevM_VKxxC>(), "VK20C", 22, true},
        {"CDevM_VKxxCF", Make<CDevM_VKxxCF>(), "VK20CF", 21, true},
    };
    return models;
}

TEST(DeviceModelTest, EveryModelHasItsSectionRowsAndNoRegisterTwice)
{
    for (const ModelCase& model : AllModels()) {
        SCOPED_TRACE(model.name);
        const auto device = model.make();
        EXPECT_EQ(QString::fromUtf16(device->GetSection()), model.section);
        // ASSERT ends the whole test on a wrong count, before the row loop can run against an
        // unexpected table.
        ASSERT_EQ(device->GetCount(), model.rows);
        // Every table starts with a caption row.
        EXPECT_EQ(device->GetAt(0).GetDefinition().kind, PK_CAPTION);

        // Maps each register address to the first parameter that claimed it; a second claim makes
        // emplace fail, and that reveals the overlap.
        std::map<int, QString> owner;
        for (int i = 0; i < device->GetCount(); ++i) {
            const CParInterface& parameter = device->GetAt(i);
            const QString name = QString::fromUtf16(parameter.GetDefinition().name);
            // A value must span exactly the number of registers its definition implies.
            EXPECT_EQ(parameter.GetValue().GetCount(), ParRegisterCount(parameter.GetDefinition()))
                << name.toStdString();
            for (int r = 0; r < parameter.GetValue().GetCount(); ++r) {
                // A value covers registers address to address + count - 1; for example, a
                // 2-register value at 100 claims 100 and 101.
                const int address = parameter.GetValue().GetAddress() + r;
                const auto [it, fresh] = owner.emplace(address, name);
                EXPECT_TRUE(fresh) << name.toStdString() << " and " << it->second.toStdString()
                                   << " share register " << address;
            }
            // Configuration rows are all editable; monitor rows only as commands.
            const std::uint32_t access = parameter.GetDefinition().access;
            // Configuration rows must have access 0; in monitors captions are exempt, and every
            // other row must be read-only or a command.
            if (!model.monitor) {
                EXPECT_EQ(access, 0u) << name.toStdString();
            } else if (parameter.GetDefinition().kind != PK_CAPTION) {
                EXPECT_TRUE(access == PA_READONLY || access == PA_COMMAND) << name.toStdString();
            }
        }
    }
}

// Text fields are compared as strings, not as pointers, so copies of the same name match, and a
// null text equals an empty one because a null QString compares equal to an empty one.
bool SameRow(const ParDefinition& a, const ParDefinition& b)
{
    const auto text = [](const char16_t* s) { return s ? QString::fromUtf16(s) : QString(); };
    return a.kind == b.kind && text(a.name) == text(b.name) && a.address == b.address
        && a.minimum == b.minimum && a.maximum == b.maximum && a.defaultValue == b.defaultValue
        && a.decimals == b.decimals && text(a.list) == text(b.list) && a.unit == b.unit
        && a.access == b.access;
}

// `derived` row i is `base` row map[i]; -1 marks a row of the derived table's own.
void ExpectDerived(const CDevInterface& derived, const CDevInterface& base, const std::vector<int>& map)
{
    // The map needs one entry per derived row; ASSERT stops before the loop could index past it.
    ASSERT_EQ(static_cast<int>(map.size()), derived.GetCount());
    for (int i = 0; i < derived.GetCount(); ++i) {
        const int baseRow = map[static_cast<std::size_t>(i)];
        // A row the derived table defines itself has no base row to compare with.
        if (baseRow < 0)
            continue;
        EXPECT_TRUE(SameRow(derived.GetAt(i).GetDefinition(), base.GetAt(baseRow).GetDefinition())) << "row " << i;
    }
}

// Builds the map for a table that keeps every base row at the same index, with the rows in own set
// to -1; for example, Identity(4, {2}) gives 0, 1, -1, 3.
std::vector<int> Identity(int count, std::vector<int> own = {})
{
    std::vector<int> map(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        map[static_cast<std::size_t>(i)] = i;
    for (const int row : own)
        map[static_cast<std::size_t>(row)] = -1;
    return map;
}

TEST(DeviceModelTest, DerivedTablesKeepTheRowsOfTheirBase)
{
    // CDevVK20A keeps all 10 rows of CDevVK20E and adds rows 10 to 16.
    ExpectDerived(CDevVK20A(), CDevVK20E(), Identity(17, {10, 11, 12, 13, 14, 15, 16}));
    // CDevVK20B follows CDevVK20A except at row 11 and the added rows 17 and 18.
    ExpectDerived(CDevVK20B(), CDevVK20A(), Identity(19, {11, 17, 18}));
    ExpectDerived(CDevVK20B_2(), CDevVK20B(), Identity(24, {19, 20, 21, 22, 23}));

    // The 43-channel model drops the duty time and changes the channel set.
    std::vector<int> withoutDuty = Identity(27, {11});
    // From row 15 on, CDevVK20CF row i is CDevVK20C row i + 1, so the 28-row base loses its row 15
    // and becomes 27 rows; row 11 is the CF table's own.
    for (int i = 15; i < 27; ++i)
        withoutDuty[static_cast<std::size_t>(i)] = i + 1;
    ExpectDerived(CDevVK20CF(), CDevVK20C(), withoutDuty);
    EXPECT_EQ(CDevVK20CF().GetAt(11).GetDefinition().kind, PK_CHANNEL43);
    EXPECT_EQ(CDevVK20C().GetAt(11).GetDefinition().kind, PK_CHANNEL28);

    // The CF monitor matches the C monitor row for row, except that its last row 20 is the C
    // monitor's row 21, so it ends one row shorter.
    std::vector<int> withoutClear = Identity(21);
    withoutClear[20] = 21;
    ExpectDerived(CDevM_VKxxCF(), CDevM_VKxxC(), withoutClear);

    // The later firmware allows access point mode and starts in it.
    const ParDefinition& mode = CDevVK20B().GetParameter(u"wlanmode").GetDefinition();
    EXPECT_EQ(mode.maximum, 2);
    EXPECT_EQ(mode.defaultValue, 2);
    // CDevVK20A's wlanmode stops at 1, one mode below the later table.
    EXPECT_EQ(CDevVK20A().GetParameter(u"wlanmode").GetDefinition().maximum, 1);
}

TEST(DeviceModelTest, DefaultsOfTheWiredSettings)
{
    // The expected strings are as GetText formats the defaults: addresses dotted, time-outs with
    // one decimal.
    const CDevVK20B_2 device;
    EXPECT_EQ(device.GetParameter(u"ipadrs").GetText(), "192.168.0.1");
    EXPECT_EQ(device.GetParameter(u"subnetmask").GetText(), "255.255.255.0");
    EXPECT_EQ(device.GetParameter(u"defaultgateway").GetText(), "0.0.0.0");
    EXPECT_EQ(device.GetParameter(u"port").GetText(), "502");
    EXPECT_EQ(device.GetParameter(u"tcptimeout").GetText(), "60.0");
    EXPECT_EQ(device.GetParameter(u"runtimeout").GetText(), "5.0");
    EXPECT_EQ(device.GetParameter(u"dhcpstartip").GetText(), "192.168.0.50");
    EXPECT_EQ(device.GetParameter(u"dhcpendip").GetText(), "192.168.0.99");
    EXPECT_EQ(device.GetParameter(u"wlanssid").GetText(), "test-ssid");
    EXPECT_EQ(device.GetParameter(u"tag").GetText(), "test-tag");
}

// Name lookup is case-sensitive, and an unknown name maps to row 0, the caption, so GetParameter
// with a misspelt name hands back that row.
TEST(DeviceModelTest, LookupByNameFallsBackToTheFirstRow)
{
    CDevVK20C device;
    EXPECT_EQ(device.IndexOf(u"netname"), 13);
    EXPECT_EQ(device.IndexOf(u"NETNAME"), 0);
    EXPECT_EQ(device.IndexOf(u"nosuchname"), 0);
    EXPECT_EQ(&device.GetParameter(u"nosuchname"), &device.GetAt(0));
    // GetAt checks its index, unlike name lookup: CDevVK20C has 28 rows, so 28 and -1 throw.
    EXPECT_THROW(device.GetAt(28), std::out_of_range);
    EXPECT_THROW(device.GetAt(-1), std::out_of_range);
}

// One wireless setting (mode, security and WEP key) and the error text that CheckConsistency
// should raise.
struct WirelessCase {
    std::uint16_t mode;
    std::uint16_t security;
    QString key;
    QString message; // empty: consistent
};

TEST(DeviceModelTest, WirelessCheckRefusesSecurityThatTheModeOrKeyCannotUse)
{
    const ScopedTestLanguage language{QString()}; // messages are their keys
    // Mode 1 refuses security 3 and 6 and accepts 2; in mode 0, security 1 takes 5- or
    // 10-character keys and refuses 13, security 2 takes 26 and refuses 10, and security 0 checks
    // no key.
    const std::vector<WirelessCase> cases = {
        {1, 3, "1111111111111", "wlan.adhocerr"},
        {1, 6, "abc", "wlan.adhocerr"}, // the first failing rule decides
        {1, 2, "1111111111111", ""},
        {0, 6, "1111111111111", ""},
        {0, 1, "1111111111111", "wlan.wep64err"},
        {0, 1, "abcde", ""},
        {0, 1, "0123456789", ""},
        {0, 2, "0123456789", "wlan.wep128err"},
        {0, 2, "0123456789abcdef0123456789", ""},
        {0, 0, "x", ""},
    };
    // The same cases run against all three wireless LAN tables.
    const std::vector<Factory> models = {Make<CDevVK20A>(), Make<CDevVK20B>(), Make<CDevVK20B_2>()};
    for (const Factory& make : models) {
        for (const WirelessCase& c : cases) {
            // A fresh model per case keeps the values of one case out of the next.
            const auto device = make();
            SCOPED_TRACE(QStringLiteral("%1: mode %2, security %3, key %4")
                             .arg(QString::fromUtf16(device->GetSection()))
                             .arg(c.mode)
                             .arg(c.security)
                             .arg(c.key)
                             .toStdString());
            device->GetParameter(u"wlanmode").SetValue(c.mode);
            device->GetParameter(u"wlansecurity").SetValue(c.security);
            // The key goes in as Latin-1 bytes, into string slot 0 of wlanwepkey.
            device->GetParameter(u"wlanwepkey").GetValue().SetString(0, c.key.toLatin1());
            // A case passes by not throwing when its message is empty, or by throwing a
            // CPrivateException whose text equals the message, which with the empty language is
            // the bare key.
            try {
                device->CheckConsistency();
                EXPECT_EQ(c.message, "");
            } catch (const CPrivateException& error) {
                EXPECT_EQ(error.ErrorText(), c.message);
            }
        }
    }
    // The wired model has nothing to check.
    EXPECT_NO_THROW(CDevVK20E().CheckConsistency());
}

// One change to a radio setting: the new value, whether OnParameterChanged reports that it altered
// other rows, the values expected afterwards, and which rows must be greyed out or enabled.
struct DependencyCase {
    const char16_t* changed;
    std::int32_t value;
    bool changedOthers;
    std::vector<std::pair<const char16_t*, std::uint16_t>> after;
    std::vector<const char16_t*> disabled;
    std::vector<const char16_t*> enabled;
};

TEST(DeviceModelTest, RadioSettingsForceAndGreyOutTheirDependants)
{
    // For example, fixroute 0 forces detoadrs to 0 and detoflg to 1 and greys both, while fixroute
    // 1 keeps the baseline 0x55 and 0 and enables them; txpwr, which no rule watches, changes
    // nothing and returns false.
    const std::vector<DependencyCase> cases = {
        {u"fixroute", 0, true, {{u"detoadrs", 0}, {u"detoflg", 1}}, {u"detoadrs", u"detoflg"}, {}},
        {u"fixroute", 1, false, {{u"detoadrs", 0x55}, {u"detoflg", 0}}, {}, {u"detoadrs", u"detoflg"}},
        {u"netfilter", 0, true, {{u"netfiltertm", 10}}, {u"netfiltertm"}, {}},
        {u"netfilter", 1, false, {{u"netfiltertm", 77}}, {}, {u"netfiltertm"}},
        {u"slowmoving", 2, true, {{u"netscale", 3}, {u"joining", 1}}, {u"netscale", u"joining"}, {}},
        {u"slowmoving", 1, false, {{u"netscale", 2}, {u"joining", 2}}, {}, {u"netscale", u"joining"}},
        {u"netscale", 3, true, {{u"joining", 1}}, {u"joining"}, {u"netscale"}},
        {u"netscale", 2, false, {{u"joining", 2}}, {}, {u"joining"}},
        {u"txpwr", 1, false, {{u"detoadrs", 0x55}, {u"netfiltertm", 77}}, {}, {u"txpwr"}},
    };
    // Both 920 MHz configuration tables must follow the same rules.
    const std::vector<Factory> models = {Make<CDevVK20C>(), Make<CDevVK20CF>()};
    for (const Factory& make : models) {
        for (const DependencyCase& c : cases) {
            const auto device = make();
            SCOPED_TRACE(QStringLiteral("%1: %2 = %3")
                             .arg(QString::fromUtf16(device->GetSection()), QStringView(c.changed))
                             .arg(c.value)
                             .toStdString());
            // Values that a rule would overwrite, and settings that disable nothing.
            device->GetParameter(u"fixroute").SetValue(1);
            device->GetParameter(u"detoadrs").SetValue(0x55);
            device->GetParameter(u"detoflg").SetValue(0);
            device->GetParameter(u"netfilter").SetValue(1);
            device->GetParameter(u"netfiltertm").SetValue(77);
            device->GetParameter(u"slowmoving").SetValue(1);
            device->GetParameter(u"netscale").SetValue(2);
            device->GetParameter(u"joining").SetValue(2);

            // The value is set first, and only then is OnParameterChanged called with the row
            // index found by name.
            device->GetParameter(c.changed).SetValue(c.value);
            EXPECT_EQ(device->OnParameterChanged(device->IndexOf(c.changed)), c.changedOthers);
            for (const auto& [name, value] : c.after)
                EXPECT_EQ(device->GetParameter(name).GetValue().GetWords()[0], value) << Utf8(name);
            for (const char16_t* name : c.disabled)
                EXPECT_TRUE(device->IsDisabled(device->IndexOf(name))) << Utf8(name);
            for (const char16_t* name : c.enabled)
                EXPECT_FALSE(device->IsDisabled(device->IndexOf(name))) << Utf8(name);
        }
        const auto device = make();
        EXPECT_TRUE(device->IsDisabled(device->IndexOf(u"w920")));     // a caption
        EXPECT_FALSE(device->IsDisabled(device->IndexOf(u"panid")));
        // Indexes out of range are tolerated: -1 reports no change, and row 1000 counts as
        // enabled.
        EXPECT_FALSE(device->OnParameterChanged(-1));
        EXPECT_FALSE(device->IsDisabled(1000));
    }
}

TEST(DeviceModelTest, CaptionsAreTheOnlyRowsGreyedOutByDefault)
{
    // In the default state, IsDisabled is true exactly for the caption rows.
    const CDevVK20B_2 device;
    for (int i = 0; i < device.GetCount(); ++i)
        EXPECT_EQ(device.IsDisabled(i), device.GetAt(i).GetDefinition().kind == PK_CAPTION) << i;
}

// Overwrites the leading words of a value in place; the caller passes no more words than the value
// holds, because the copy does not check.
void SetWords(CDevInterface& device, const char16_t* name, std::vector<std::uint16_t> words)
{
    CParValue& value = device.GetParameter(name).GetValue();
    std::copy(words.begin(), words.end(), value.GetWords().begin());
}

// The LAN monitor blanks rssi at 0x8000 (-32768) but passes 0xFFC4 (-60) through; an all-zero MAC
// is still shown.
TEST(DeviceModelTest, LanMonitorHidesTheSignalLevelWithoutALink)
{
    CDevM_VKxx monitor;
    const int rssi = monitor.IndexOf(u"rssi");
    SetWords(monitor, u"rssi", {0x8000});
    EXPECT_EQ(monitor.GetDisplayText(rssi, "-32768 (dBm)"), "");
    SetWords(monitor, u"rssi", {0xFFC4});
    EXPECT_EQ(monitor.GetDisplayText(rssi, "-60 (dBm)"), "-60 (dBm)");
    SetWords(monitor, u"mac", {0, 0, 0});
    EXPECT_EQ(monitor.GetDisplayText(monitor.IndexOf(u"mac"), "00:00:00:00:00:00"), "00:00:00:00:00:00");
}

// Raw words for one monitor value, and whether GetDisplayText should blank them.
struct StatusCase {
    const char16_t* name;
    std::vector<std::uint16_t> words;
    bool hidden;
};

TEST(DeviceModelTest, RadioMonitorHidesUnreportedValuesAndNamesAWeakSignal)
{
    // A different out-of-range text for VK20C and for VK20CF shows that each monitor reads its own
    // section.
    const ScopedTestLanguage language(QStringLiteral(
        "<parameter name=\"VK20C\"><text name=\"outw920\">out C</text></parameter>"
        "<parameter name=\"VK20CF\"><text name=\"outw920\">out CF</text></parameter>"));
    // An all-zero value counts as unreported and is hidden, while one nonzero word is enough to
    // show it; tx485ok is shown even at 0, and -103 dBm still passes.
    const std::vector<StatusCase> cases = {
        {u"w920firmver", {0, 0, 0}, true},
        {u"w920firmver", {0, 0, 1}, false},
        {u"mac", {0, 0, 0, 0}, true},
        {u"mac", {0, 0, 0, 1}, false},
        {u"rpanid", {0}, true},
        {u"rpanid", {0x1234}, false},
        {u"rch", {0}, true},
        {u"rch", {24}, false},
        {u"rsadrs", {0}, true},
        {u"tx485ok", {0}, false},
        {u"rssi", {0xFF99}, false}, // -103 dBm
    };
    const std::vector<std::pair<Factory, QString>> models = {{Make<CDevM_VKxxC>(), "out C"},
                                                             {Make<CDevM_VKxxCF>(), "out CF"}};
    for (const auto& [make, outOfRange] : models) {
        const auto monitor = make();
        for (const StatusCase& c : cases) {
            SCOPED_TRACE(QStringView(c.name).toString().toStdString());
            SetWords(*monitor, c.name, c.words);
            EXPECT_EQ(monitor->GetDisplayText(monitor->IndexOf(c.name), "shown"), c.hidden ? "" : "shown");
        }
        const int rssi = monitor->IndexOf(u"rssi");
        // -104 dBm, one below the last level shown, is replaced by the section's out-of-range
        // text.
        SetWords(*monitor, u"rssi", {0xFF98}); // -104 dBm
        EXPECT_EQ(monitor->GetDisplayText(rssi, "-104 (dBm)"), outOfRange);
        // Unlike in the LAN monitor, 0x8000 gives the out-of-range text here, not an empty one.
        SetWords(*monitor, u"rssi", {0x8000});
        EXPECT_EQ(monitor->GetDisplayText(rssi, "x"), outOfRange);
    }
}

} // namespace
