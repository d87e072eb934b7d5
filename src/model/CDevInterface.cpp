/*
 * Holds a model's parameters in table order and finds them by row or by name. The base versions of
 * the four rule hooks add no rules: CheckConsistency never throws, OnParameterChanged reports no
 * change, and each value text is shown unchanged. Name lookups are linear and exact, and they take
 * the first match. The name-based getters fall back to row 0, so they throw std::out_of_range only
 * on a model that has no parameters.
 */
#include "model/CDevInterface.h"

#include <algorithm>

CDevInterface::CDevInterface() = default;

CDevInterface::~CDevInterface() = default;

void CDevInterface::CheckConsistency() const
{
}

bool CDevInterface::OnParameterChanged(int)
{
    return false;
}

QString CDevInterface::GetDisplayText(int, const QString& text) const
{
    return text;
}

QString CDevInterface::GetStableText(int index) const
{
    const CParInterface& parameter = GetAt(index);
    // GetDisplayText is asked first, so a model override that returns an empty text for a row also
    // empties that row's stable text.
    return GetDisplayText(index, parameter.GetText()).isEmpty() ? QString() : parameter.GetStableText();
}

bool CDevInterface::IsDisabled(int index) const
{
    return index >= 0 && index < GetCount() && GetAt(index).GetDefinition().kind == PK_CAPTION;
}

void CDevInterface::LoadDefinitions(const char16_t* section, std::span<const ParDefinition> table)
{
    // Clearing first drops every earlier value. The section and row pointers are kept rather than
    // copied, so both must outlive the model.
    m_parameters.clear();
    m_parameters.reserve(table.size());
    m_section = section;
    for (const ParDefinition& row : table)
        m_parameters.emplace_back(section, row);
}

CParInterface& CDevInterface::GetAt(int index)
{
    return m_parameters.at(static_cast<std::size_t>(index));
}

const CParInterface& CDevInterface::GetAt(int index) const
{
    return m_parameters.at(static_cast<std::size_t>(index));
}

int CDevInterface::IndexOf(QStringView name) const
{
    // A missing name (-1) becomes row 0, so GetParameter and FirstWordOf read the first parameter
    // instead of failing; only FindIndex tells the two cases apart.
    return std::max(FindIndex(name), 0);
}

int CDevInterface::FindIndex(QStringView name) const
{
    for (int i = 0; i < GetCount(); ++i) {
        if (QStringView(GetAt(i).GetDefinition().name) == name)
            return i;
    }
    return -1;
}

CParInterface& CDevInterface::GetParameter(QStringView name)
{
    return GetAt(IndexOf(name));
}

const CParInterface& CDevInterface::GetParameter(QStringView name) const
{
    return GetAt(IndexOf(name));
}

QStringView CDevInterface::NameAt(int index) const
{
    if (index < 0 || index >= GetCount())
        return {};
    return QStringView(GetAt(index).GetDefinition().name);
}

std::uint16_t CDevInterface::FirstWordOf(QStringView name) const
{
    const auto words = GetParameter(name).GetValue().GetWords();
    return words.empty() ? std::uint16_t{0} : words[0];
}

std::vector<std::uint16_t> CDevInterface::AllWords() const
{
    std::vector<std::uint16_t> words;
    for (const CParInterface& parameter : m_parameters) {
        const auto part = parameter.GetValue().GetWords();
        words.insert(words.end(), part.begin(), part.end());
    }
    return words;
}
