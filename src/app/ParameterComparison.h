#pragma once
// Two parameter sets side by side, parameter by parameter: what korva-cli diff lists between a
// file and a device or two files, and the read-back check after a fleet write. Parameters are
// matched by their definition name and compared by their register words; only parameters with
// registers count, as only those go to and come from a device.

#include <QString>

#include <optional>
#include <vector>

class CDevInterface;

struct ParameterDifference {
    QString name;                 // the definition name, as korva-cli set takes it
    std::optional<QString> first; // the value as the list shows it; none when the set lacks it
    std::optional<QString> second;
    // Where the parameter lies in each set; -1 in the set that lacks it.
    int firstIndex = -1;
    int secondIndex = -1;
};

// The parameters whose values differ, in the first set's table order, then those only the
// second set has, in its order.
std::vector<ParameterDifference> CompareParameterSets(const CDevInterface& first, const CDevInterface& second);

// Same model code, and firmware keys that the registry gives the same model (a file made for a
// model holds the lowest firmware of its range, a device its own).
bool HaveSameModel(const CDevInterface& first, const CDevInterface& second);
