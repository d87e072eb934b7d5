/*
 * Checks a fleet plan before any write. FindClashes groups the plan's sets by the value text of
 * one parameter and reports each later set whose value an earlier one already holds.
 * CheckPerDeviceTable matches the table's rows and cells against the target list. Both checks
 * collect every fault before throwing one CPrivateException whose lines are joined by newlines, so
 * all problems show at once.
 */
#include "app/FleetPlanCheck.h"

#include "foundation/CPrivateException.h"
#include "model/CDevInterface.h"

#include <algorithm>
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
    // With three sets that share tag "A", the first becomes the owner and the other two each give
    // one line naming it.
    std::map<QString, QString> owners; // value text, first target with it
    for (const FleetPlanEntry& entry : plan) {
        const auto text = CheckedText(*entry.set, name, unset);
        if (!text)
            continue;
        // try_emplace never replaces an owner, so a third duplicate is reported against the first
        // target, not against the second.
        const auto [owner, isNew] = owners.try_emplace(*text, entry.target);
        if (!isNew)
            clashes << CPrivateException::ComposeMessage(key, {*text, owner->second, entry.target});
    }
}

bool HasBlankAtAnEnd(const QString& cell)
{
    // An empty cell passes, while "pump 2 " and " pump 2" fail.
    return !cell.isEmpty() && (cell.front().isSpace() || cell.back().isSpace());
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

void CheckPerDeviceTable(const QStringList& targets, const PerDeviceTable& table)
{
    QStringList faults;
    for (const auto& [target, values] : table.rows) {
        if (!targets.contains(target))
            faults << CPrivateException::ComposeMessage("cli.apply.notarget", {target});
        // The loop stops at the shorter of the row and the header, so cells beyond the named
        // columns are not checked.
        for (qsizetype column = 0; column < values.size() && column < table.names.size(); ++column)
            if (HasBlankAtAnEnd(values[column]))
                faults << CPrivateException::ComposeMessage("fleet.cellblank", {target, table.names[column], values[column]});
    }
    for (const QString& target : targets) {
        // A linear search of the rows for each target, so each target costs one pass over the
        // table.
        const bool hasRow = std::any_of(table.rows.begin(), table.rows.end(), [&](const auto& row) { return row.first == target; });
        if (!hasRow)
            faults << CPrivateException::ComposeMessage("fleet.norow", {target});
    }
    if (!faults.isEmpty())
        throw CPrivateException(faults.join(u'\n'));
}
