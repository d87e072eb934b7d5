#include "model/Radio920Rules.h"

#include "foundation/CResourceDatabase.h"
#include "model/CDevInterface.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace Radio920Rules {
namespace {

// Signal levels at or below this (dBm) are shown as out of range.
constexpr std::int16_t kWeakestSignal = -104;

std::uint16_t FirstWordAt(const CDevInterface& device, int index)
{
    const auto words = device.GetAt(index).GetValue().GetWords();
    return words.empty() ? std::uint16_t{0} : words[0];
}

bool AllZero(const CDevInterface& device, int index)
{
    const auto words = device.GetAt(index).GetValue().GetWords();
    return std::all_of(words.begin(), words.end(), [](std::uint16_t w) { return w == 0; });
}

// Register values the rules test and set.
constexpr std::uint16_t kFixedRouteOff = 0;
constexpr std::uint16_t kNetFilterOff = 0;
constexpr std::uint16_t kSlowMovingOn = 2;
constexpr std::uint16_t kLargestNetwork = 3;
constexpr std::int32_t kNoDestination = 0;
constexpr std::int32_t kDestinationFlagDefault = 1;
constexpr std::int32_t kNetFilterTimeDefault = 10; // 1.0 s with its one decimal
constexpr std::int32_t kJoiningDefault = 1;

// One row per dependent setting: while `trigger` holds `value`, `dependent` does not apply, and
// setting `trigger` to `value` resets `dependent`. A reset dependent can be the trigger of a
// further row (slow moving forces the largest network, which resets joining); the rows form no
// cycle.
struct Rule {
    std::u16string_view trigger;
    std::uint16_t value;
    std::u16string_view dependent;
    std::int32_t reset;
};
constexpr std::array<Rule, 5> kRules{{
    {u"fixroute", kFixedRouteOff, u"detoadrs", kNoDestination},
    {u"fixroute", kFixedRouteOff, u"detoflg", kDestinationFlagDefault},
    {u"netfilter", kNetFilterOff, u"netfiltertm", kNetFilterTimeDefault},
    {u"slowmoving", kSlowMovingOn, u"netscale", kLargestNetwork},
    {u"netscale", kLargestNetwork, u"joining", kJoiningDefault},
}};

QStringView ViewOf(std::u16string_view name)
{
    return QStringView(name.data(), static_cast<qsizetype>(name.size()));
}

// Resets what depends on `name` at its present value; true when it reset anything.
bool ResetDependents(CDevInterface& device, QStringView name)
{
    const std::uint16_t value = device.FirstWordOf(name);
    bool changed = false;
    for (const Rule& rule : kRules) {
        if (ViewOf(rule.trigger) != name || rule.value != value)
            continue;
        device.GetParameter(ViewOf(rule.dependent)).SetValue(rule.reset);
        ResetDependents(device, ViewOf(rule.dependent));
        changed = true;
    }
    return changed;
}

} // namespace

bool OnParameterChanged(CDevInterface& device, int index)
{
    const QStringView name = device.NameAt(index);
    return !name.isEmpty() && ResetDependents(device, name);
}

bool IsDisabled(const CDevInterface& device, int index)
{
    const QStringView name = device.NameAt(index);
    for (const Rule& rule : kRules)
        if (!name.isEmpty() && ViewOf(rule.dependent) == name)
            return device.FirstWordOf(ViewOf(rule.trigger)) == rule.value;
    return device.CDevInterface::IsDisabled(index);
}

QString MonitorDisplayText(const CDevInterface& device, int index, const QString& text)
{
    const QStringView name = device.NameAt(index);
    if (name.isEmpty())
        return text;
    if ((name == u"w920firmver" || name == u"mac") && AllZero(device, index))
        return {};
    const std::uint16_t first = FirstWordAt(device, index);
    if ((name == u"rpanid" || name == u"rch" || name == u"rsadrs") && first == 0)
        return {};
    if (name == u"rssi" && static_cast<std::int16_t>(first) <= kWeakestSignal)
        return CResourceDatabase::Instance().GetParameterText(QString::fromUtf16(device.GetSection()),
                                                              QStringLiteral("outw920"));
    return text;
}

} // namespace Radio920Rules
