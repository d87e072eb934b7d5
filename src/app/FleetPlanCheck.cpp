#include "app/FleetPlanCheck.h"

#include "foundation/CPrivateException.h"
#include "model/CDevInterface.h"

#include <QStringList>

#include <map>
#include <optional>

namespace {

// The value text of the parameter named `name`, when the set has it with registers and it
// counts for the check.
std::optional<QString> CheckedText(const CDevInterface& set, QStringView name, QStringView unset)
{
    for (int index = 0; index < set.GetCount(); ++index) {
        const CParInterface& parameter = set.GetAt(index);
        // A read-only row is never edited per device: every device keeps its own value there.
        if (set.NameAt(index) != name || parameter.GetValue().GetCount() == 0
            || (parameter.GetDefinition().access & PA_READONLY))
            continue;
        const QString text = parameter.GetText();
        if (text == unset)
            return std::nullopt;
        return text;
    }
    return std::nullopt;
}

void FindClashes(std::span<const FleetPlanEntry> plan, QStringView name, QStringView unset, const char* key,
                 QStringList& clashes)
{
    std::map<QString, QString> owners; // value text, first target with it
    for (const FleetPlanEntry& entry : plan) {
        const auto text = CheckedText(*entry.set, name, unset);
        if (!text)
            continue;
        const auto [owner, isNew] = owners.try_emplace(*text, entry.target);
        if (!isNew)
            clashes << CPrivateException::ComposeMessage(key, {*text, owner->second, entry.target});
    }
}

} // namespace

void CheckFleetPlan(std::span<const FleetPlanEntry> plan)
{
    QStringList clashes;
    FindClashes(plan, u"ipadrs", u"0.0.0.0", "fleet.sameip", clashes);
    FindClashes(plan, u"tag", u"", "fleet.sametag", clashes);
    if (!clashes.isEmpty())
        throw CPrivateException(clashes.join(u'\n'));
}
