#include "app/ParameterValueCheck.h"

#include "app/CParameterSheet.h"
#include "foundation/CException.h"
#include "foundation/CPrivateException.h"
#include "model/CDevInterface.h"

#include <QStringList>

#include <algorithm>
#include <cstdint>

namespace {

std::uint32_t Value32(std::span<const std::uint16_t> words)
{
    const std::uint32_t low = words.size() > 0 ? words[0] : 0;
    const std::uint32_t high = words.size() > 1 ? words[1] : 0;
    return (high << 16) | low;
}

// The number a numeric or list row holds, read the way its kind stores it.
std::int64_t StoredNumber(const CParInterface& parameter)
{
    const auto words = parameter.GetValue().GetWords();
    const std::uint16_t first = words.empty() ? 0 : words[0];
    switch (parameter.GetDefinition().kind) {
    case PK_INT16:
        return static_cast<std::int16_t>(first);
    case PK_UINT32HEX:
    case PK_UINT32:
        return Value32(words);
    case PK_LIST32:
        return static_cast<std::int32_t>(Value32(words));
    default:
        return first;
    }
}

bool IsWithinRange(const CParInterface& parameter)
{
    try {
        parameter.CheckRange(StoredNumber(parameter));
        return true;
    } catch (const CException&) {
        return false;
    }
}

bool IsListEntry(const CParInterface& parameter)
{
    const std::int64_t stored = StoredNumber(parameter);
    for (int position = 0; position < CParameterSheet::kMaxChoices; ++position) {
        const std::int32_t value = parameter.GetListValue(position);
        if (parameter.GetListText(value).isEmpty())
            return false;
        if (value == stored)
            return true;
    }
    return false;
}

// The stored text must be one that could have been typed: it passes the kind's rule when typed
// again, and its bytes are the UTF-8 they are read as (invalid bytes would be shown replaced,
// and pass the rule in a form that is not what the device gets).
bool IsTypeableText(const CParInterface& parameter)
{
    const QByteArray bytes = parameter.GetValue().GetString(0);
    const QString text = QString::fromUtf8(bytes);
    if (text.toUtf8() != bytes)
        return false;
    CParInterface retyped = parameter;
    try {
        retyped.SetText(text);
        return true;
    } catch (const CException&) {
        return false;
    }
}

bool IsChannelSet(const CParInterface& parameter, int channels)
{
    std::vector<std::uint16_t> seen;
    for (const std::uint16_t channel : parameter.GetValue().GetWords()) {
        if (channel == 0)
            continue;
        if (channel > channels || std::find(seen.begin(), seen.end(), channel) != seen.end())
            return false;
        seen.push_back(channel);
    }
    return true;
}

// The value as stored, for the message: a list value without an entry has no text to show.
QString StoredText(const CParInterface& parameter)
{
    switch (parameter.GetDefinition().kind) {
    case PK_LIST16:
    case PK_LIST32:
        return QString::number(StoredNumber(parameter));
    default:
        return parameter.GetText();
    }
}

} // namespace

bool IsValueAllowed(const CParInterface& parameter)
{
    const ParDefinition& definition = parameter.GetDefinition();
    // Neither is part of what a device write sends: read-only rows are the device's own
    // report, command rows are sent one by one when the user chooses a command.
    if (definition.access & (PA_READONLY | PA_COMMAND))
        return true;
    switch (definition.kind) {
    case PK_UINT16:
    case PK_INT16:
    case PK_UINT32HEX:
    case PK_UINT32:
    case PK_HEX16:
        return IsWithinRange(parameter);
    case PK_LIST16:
    case PK_LIST32:
        return IsListEntry(parameter);
    case PK_TEXT:
    case PK_NETNAME:
    case PK_SSID:
    case PK_WEPKEY:
    case PK_WPAKEY:
        return IsTypeableText(parameter);
    case PK_CHANNEL28:
        return IsChannelSet(parameter, 28);
    case PK_CHANNEL43:
        return IsChannelSet(parameter, 43);
    default:
        return true;
    }
}

std::vector<int> FindDisallowedValues(const CDevInterface& set)
{
    std::vector<int> indexes;
    for (int index = 0; index < set.GetCount(); ++index)
        if (!IsValueAllowed(set.GetAt(index)))
            indexes.push_back(index);
    return indexes;
}

void CheckParameterValues(const CDevInterface& set)
{
    const std::vector<int> disallowed = FindDisallowedValues(set);
    if (disallowed.empty())
        return;
    QStringList lines;
    for (const int index : disallowed) {
        const CParInterface& parameter = set.GetAt(index);
        lines << QStringLiteral("%1 (%2): %3").arg(parameter.GetName(), set.NameAt(index).toString(), StoredText(parameter));
    }
    throw CPrivateException("valueerr", lines.join(u'\n'));
}
