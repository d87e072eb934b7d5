/*
 * Builds the parameter list's rows and decides editing from the shown set. Each query first checks
 * the index against m_device, then reads the parameter definition's kind and access flags. Edits
 * go through the Commit method that matches the row's editor; any other Commit call is ignored.
 * Every accepted edit ends in AfterCommit, which lets the model react and queues the value of a
 * command row for PopCommand. Without a set, Rows is empty, IsGreyed is true, EditorOf is None and
 * CanEdit is false.
 */
#include "app/CParameterSheet.h"

#include "app/ParameterValueCheck.h"
#include "model/CDevInterface.h"

#include <stdexcept>

void CParameterSheet::SetDevice(std::shared_ptr<CDevInterface> device)
{
    m_device = std::move(device);
}

std::vector<ParameterRow> CParameterSheet::Rows() const
{
    std::vector<ParameterRow> rows;
    if (!m_device)
        return rows;
    rows.reserve(static_cast<std::size_t>(m_device->GetCount()));
    for (int index = 0; index < m_device->GetCount(); ++index) {
        const CParInterface& parameter = m_device->GetAt(index);
        const bool caption = parameter.GetDefinition().kind == PK_CAPTION;
        // Caption rows get an empty value text and count as allowed without IsValueAllowed being
        // asked.
        rows.push_back({index, caption, parameter.GetName(),
                        caption ? QString() : m_device->GetDisplayText(index, parameter.GetTextWithUnit()),
                        caption || IsValueAllowed(parameter)});
    }
    return rows;
}

bool CParameterSheet::IsValidIndex(int index) const
{
    return m_device && index >= 0 && index < m_device->GetCount();
}

bool CParameterSheet::IsGreyed(int index) const
{
    if (!IsValidIndex(index))
        return true;
    const std::uint32_t access = m_device->GetAt(index).GetDefinition().access;
    // Access flags do not grey a row, except PA_COMMAND while commands are off. A read-only row
    // stays ungreyed and is refused only by CanEdit.
    return m_editLock || m_device->IsDisabled(index) || ((access & PA_COMMAND) && !m_commandsEnabled);
}

bool CParameterSheet::CanEdit(int index) const
{
    // IsGreyed is true for an invalid index, so the short-circuit reaches GetAt only for a valid
    // one.
    return !IsGreyed(index) && !(m_device->GetAt(index).GetDefinition().access & PA_READONLY)
        && EditorOf(index) != ParEditor::None;
}

ParEditor CParameterSheet::EditorOf(int index) const
{
    if (!IsValidIndex(index))
        return ParEditor::None;
    switch (m_device->GetAt(index).GetDefinition().kind) {
    case PK_LIST16:
    case PK_LIST32:
        return ParEditor::Choice;
    case PK_TEXT:
    case PK_NETNAME:
    case PK_IPADDR:
    case PK_UINT16:
    case PK_INT16:
    case PK_UINT32HEX:
    case PK_UINT32:
    case PK_HEX16:
    case PK_SSID:
    case PK_WEPKEY:
    case PK_WPAKEY:
    case PK_ENCKEY:
        return ParEditor::Text;
    case PK_CHANNEL28:
    case PK_CHANNEL43:
        return ParEditor::Channel;
    // Kinds not listed here, PK_CAPTION among them, open no editor, which also makes CanEdit
    // false.
    default:
        return ParEditor::None;
    }
}

bool CParameterSheet::CountsBytes(int index) const
{
    if (!IsValidIndex(index))
        return false;
    // Only the free-text kinds count bytes; number and address kinds share the Text editor but not
    // the count.
    switch (m_device->GetAt(index).GetDefinition().kind) {
    case PK_TEXT:
    case PK_NETNAME:
    case PK_SSID:
    case PK_WEPKEY:
    case PK_WPAKEY:
    case PK_ENCKEY:
        return true;
    default:
        return false;
    }
}

int CParameterSheet::ChannelCount(int index) const
{
    if (!IsValidIndex(index))
        return 0;
    switch (m_device->GetAt(index).GetDefinition().kind) {
    case PK_CHANNEL28:
        return 28;
    case PK_CHANNEL43:
        return 43;
    default:
        return 0;
    }
}

std::vector<ParChoice> CParameterSheet::Choices(int index, int& selected) const
{
    selected = 0;
    std::vector<ParChoice> choices;
    if (EditorOf(index) != ParEditor::Choice)
        return choices;
    const CParInterface& parameter = m_device->GetAt(index);
    const QString current = parameter.GetText();
    // Each position yields a value through GetListValue and that value's text. With a current text
    // of "9600" and entries "4800" and "9600", selected ends at 1. A later equal text would
    // overwrite it.
    for (int position = 0; position < kMaxChoices; ++position) {
        const std::int32_t value = parameter.GetListValue(position);
        const QString text = parameter.GetListText(value);
        if (text.isEmpty())
            break;
        if (text == current)
            selected = position;
        choices.push_back({text, value});
    }
    return choices;
}

std::optional<std::int32_t> CParameterSheet::FindChoice(int index, const QString& typed) const
{
    int selected = 0;
    const std::vector<ParChoice> choices = Choices(index, selected);
    // Texts before numbers: a list may hold a text that reads as a number ("2 bits").
    for (const ParChoice& choice : choices)
        if (choice.text == typed)
            return choice.value;
    const CParInterface& parameter = m_device->GetAt(index);
    for (const ParChoice& choice : choices)
        if (parameter.GetEnglishListText(choice.value) == typed)
            return choice.value;
    // A number is tried only after both text passes found nothing. So a typed "2" selects the
    // choice whose text is "2" before one whose value is 2, and " 3 " is trimmed to 3.
    bool isNumber = false;
    const int number = typed.trimmed().toInt(&isNumber);
    for (const ParChoice& choice : choices)
        if (isNumber && choice.value == number)
            return choice.value;
    return std::nullopt;
}

void CParameterSheet::CommitChoice(int index, std::int32_t value)
{
    if (EditorOf(index) != ParEditor::Choice)
        return;
    m_device->GetAt(index).SetValue(value);
    AfterCommit(index);
}

void CParameterSheet::CommitText(int index, const QString& text)
{
    if (EditorOf(index) != ParEditor::Text)
        return;
    m_device->GetAt(index).SetText(text);
    AfterCommit(index);
}

void CParameterSheet::CommitChannels(int index, const CParValue& channels)
{
    if (EditorOf(index) != ParEditor::Channel)
        return;
    m_device->GetAt(index).AssignValue(channels);
    AfterCommit(index);
}

void CParameterSheet::AfterCommit(int index)
{
    // The model is told before the value is read, so a command row queues its value as it stands
    // after OnParameterChanged.
    m_device->OnParameterChanged(index);
    const CParInterface& parameter = m_device->GetAt(index);
    if (parameter.GetDefinition().access & PA_COMMAND)
        m_pendingCommands.push_back(parameter.GetValue());
}

CParValue CParameterSheet::PopCommand()
{
    if (m_pendingCommands.empty())
        throw std::out_of_range("CParameterSheet::PopCommand: no pending command");
    // The front is the oldest queued command, so commands leave in the order they were edited.
    CParValue value = std::move(m_pendingCommands.front());
    m_pendingCommands.pop_front();
    return value;
}
