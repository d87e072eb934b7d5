/*
 * Compares two parameter sets by definition name in two passes. The first pass walks the first set
 * and reports values that differ or parameters the second set lacks. The second pass walks the
 * second set for the names the first set lacks. Parameters without registers take part in neither
 * pass.
 */
#include "app/ParameterComparison.h"

#include "model/CDevInterface.h"
#include "model/CDevType.h"

namespace {

QString ValueText(const CDevInterface& set, int index)
{
    return set.GetDisplayText(index, set.GetAt(index).GetTextWithUnit());
}

// The index of the parameter with registers named `name`; -1 when there is none (IndexOf
// answers 0 for an unknown name).
int FindWithRegisters(const CDevInterface& set, QStringView name)
{
    // The first row of that name with registers is the one used, so a later row with the same name
    // is never compared.
    for (int index = 0; index < set.GetCount(); ++index)
        if (set.NameAt(index) == name && set.GetAt(index).GetValue().GetCount() != 0)
            return index;
    return -1;
}

} // namespace

std::vector<ParameterDifference> CompareParameterSets(const CDevInterface& first, const CDevInterface& second)
{
    std::vector<ParameterDifference> differences;
    for (int index = 0; index < first.GetCount(); ++index) {
        if (first.GetAt(index).GetValue().GetCount() == 0)
            continue;
        const int other = FindWithRegisters(second, first.NameAt(index));
        // Equal register words mean no difference, whatever the display texts would show.
        if (other >= 0 && first.GetAt(index).GetValue() == second.GetAt(other).GetValue())
            continue;
        differences.push_back({first.NameAt(index).toString(), ValueText(first, index),
                               other >= 0 ? std::optional(ValueText(second, other)) : std::nullopt, index, other});
    }
    for (int index = 0; index < second.GetCount(); ++index) {
        // A name the first set has only without registers counts as missing there, so the row is
        // listed with no first value.
        if (second.GetAt(index).GetValue().GetCount() != 0 && FindWithRegisters(first, second.NameAt(index)) < 0)
            differences.push_back({second.NameAt(index).toString(), std::nullopt, ValueText(second, index), -1, index});
    }
    return differences;
}

bool HaveSameModel(const CDevInterface& first, const CDevInterface& second)
{
    // An equal model code alone is not enough: both sets' firmware keys must also lead the
    // registry lookup to the same result.
    return first.GetModelCode() == second.GetModelCode()
        && CDevType::Find(first.GetModelCode(), first.GetFirmware()) == CDevType::Find(second.GetModelCode(), second.GetFirmware());
}
