/*
 * Turns one NAME=VALUE word into a change of the shared parameter set. Apply splits the word at
 * the first '=', finds the row by its exact name, and refuses rows that are read-only, have no
 * editor or cannot be edited with the current values. It then hands the value to the sheet
 * according to the row's editor kind. Apply, ApplyChoice and ApplyChannels each build their own
 * CParameterSheet on the same set, so each assignment sees the values left by the previous one.
 * Every refusal leaves through Refuse as a CCommandFailure with ExitRejected.
 */
#include "CAssignmentEditor.h"

#include "CCommandFailure.h"
#include "ParameterListing.h"

#include "app/CParameterSheet.h"
#include "app/ChannelSelection.h"
#include "foundation/CPrivateException.h"
#include "model/CDevInterface.h"

#include <QStringList>

namespace {

// Marked noreturn so that callers need no code after a refusal.
[[noreturn]] void Refuse(const QString& message)
{
    throw CCommandFailure(ExitRejected, message);
}

} // namespace

CAssignmentEditor::CAssignmentEditor(std::shared_ptr<CDevInterface> set) : m_set(std::move(set)) {}

// A linear search where the first row with that exact name wins; -1 when there is none.
int CAssignmentEditor::FindParameter(const QString& name) const
{
    // IndexOf falls back to row 0 for an unknown name: compare for ourselves.
    for (int index = 0; index < m_set->GetCount(); ++index)
        if (m_set->NameAt(index) == name)
            return index;
    return -1;
}

void CAssignmentEditor::Apply(const QString& assignment)
{
    const qsizetype equals = assignment.indexOf(u'=');
    // The split is at the first '=': "A=b=c" gives name "A" and value "b=c". "=5" (position 0) and
    // "abc" (-1) are usage errors.
    if (equals <= 0)
        throw CUsageError(QStringLiteral("set takes assignments NAME=VALUE, not %1").arg(assignment));
    const QString name = assignment.left(equals);
    const QString value = assignment.mid(equals + 1);

    const int index = FindParameter(name);
    if (index < 0)
        Refuse(CPrivateException::ComposeMessage("cli.noparam", {name, ModelNamesOf(*m_set).displayName}));
    CParameterSheet sheet;
    sheet.SetDevice(m_set);
    const CParInterface& parameter = m_set->GetAt(index);
    // This is checked before CanEdit, so a read-only row is reported as read-only rather than as
    // disabled.
    if ((parameter.GetDefinition().access & PA_READONLY) || sheet.EditorOf(index) == ParEditor::None)
        Refuse(CPrivateException::ComposeMessage("cli.readonly", {parameter.GetName()}));
    if (!sheet.CanEdit(index))
        Refuse(CPrivateException::ComposeMessage("cli.disabled", {parameter.GetName()}));

    switch (sheet.EditorOf(index)) {
    case ParEditor::Choice:
        ApplyChoice(index, value);
        break;
    case ParEditor::Channel:
        ApplyChannels(index, value);
        break;
    default:
        // Every other editor kind takes the text as typed. The sheet's own error text becomes the
        // refusal.
        try {
            sheet.CommitText(index, value);
        } catch (const CException& error) {
            Refuse(error.ErrorText());
        }
        break;
    }
}

void CAssignmentEditor::ApplyChoice(int index, const QString& value)
{
    CParameterSheet sheet;
    sheet.SetDevice(m_set);
    // A match commits at once. Otherwise the refusal lists every accepted form.
    if (const std::optional<std::int32_t> chosen = sheet.FindChoice(index, value)) {
        sheet.CommitChoice(index, *chosen);
        return;
    }
    // Each choice in every form it is taken in: "Odd (1)", or "奇数 (Odd, 1)".
    const CParInterface& parameter = m_set->GetAt(index);
    int selected = 0;
    QStringList offered;
    for (const ParChoice& choice : sheet.Choices(index, selected)) {
        const QString english = parameter.GetEnglishListText(choice.value);
        const QString number = QString::number(choice.value);
        // When the English text is missing or the same as the shown text, a choice is listed as
        // "text (n)"; otherwise as "text (english, n)".
        offered << (english.isEmpty() || english == choice.text ? QStringLiteral("%1 (%2)").arg(choice.text, number)
                                                                : QStringLiteral("%1 (%2, %3)").arg(choice.text, english, number));
    }
    Refuse(CPrivateException::ComposeMessage("cli.nochoice", {parameter.GetName(), value, offered.join(QStringLiteral(", "))}));
}

void CAssignmentEditor::ApplyChannels(int index, const QString& value)
{
    CParameterSheet sheet;
    sheet.SetDevice(m_set);
    const int offered = sheet.ChannelCount(index);
    const auto refuse = [&] {
        Refuse(CPrivateException::ComposeMessage("cli.channels", {m_set->GetAt(index).GetName(), offered}));
    };
    // As the channel boxes: each number checks its box, so naming one twice checks it once.
    ChannelChecks checks{};
    // SkipEmptyParts makes "1,,3" and a trailing comma acceptable, and an empty value checks no
    // channel at all. Words are trimmed, so "1, 3" works.
    for (const QString& word : value.split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int channel = word.trimmed().toInt(&ok);
        // Numbers run from 1 to the count the sheet offers: with 8 offered, "0", "9" and "x" are
        // refused.
        if (!ok || channel < 1 || channel > offered)
            refuse();
        checks[static_cast<std::size_t>(channel - 1)] = true;
    }
    // Even when every number is valid, more checked channels than kChannelSlots are refused.
    if (CheckedChannelCount(checks) > kChannelSlots)
        refuse();
    // The channel checks are written into a copy of the row's current value, which is then
    // committed through the sheet.
    CParValue channels = m_set->GetAt(index).GetValue();
    StoreChannels(checks, channels);
    sheet.CommitChannels(index, channels);
}
