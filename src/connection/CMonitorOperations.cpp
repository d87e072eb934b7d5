#include "connection/CMonitorOperations.h"

#include "foundation/CPrivateException.h"
#include "foundation/CResourceDatabase.h"
#include "model/CDevInterface.h"
#include "model/ParDefinition.h"

#include <algorithm>

namespace {

// The command row whose registers `value` carries; -1 when the model has none.
int CommandRowOf(const CDevInterface& model, const CParValue& value)
{
    for (int index = 0; index < model.GetCount(); ++index) {
        const CParInterface& parameter = model.GetAt(index);
        if ((parameter.GetDefinition().access & PA_COMMAND) && parameter.GetValue().GetAddress() == value.GetAddress())
            return index;
    }
    return -1;
}

// Registers lie low word first.
std::uint32_t NumberOf(const CParValue& value)
{
    const std::span<const std::uint16_t> words = value.GetWords();
    std::uint32_t number = 0;
    for (std::size_t k = std::min<std::size_t>(words.size(), 2); k-- > 0;)
        number = number << 16 | words[k];
    return number;
}

} // namespace

void CMonitorOperations::TakePolledValues(const CDevInterface& model)
{
    m_polled.clear();
    for (int index = 0; index < model.GetCount(); ++index)
        if (model.GetAt(index).GetDefinition().access & PA_COMMAND)
            m_polled.push_back(model.GetAt(index).GetValue());
}

bool CMonitorOperations::IsOperation(const CParValue& value)
{
    const std::span<const std::uint16_t> words = value.GetWords();
    return std::any_of(words.begin(), words.end(), [](std::uint16_t word) { return word != 0; });
}

QString CMonitorOperations::OperationText(const CDevInterface& model, const CParValue& value)
{
    const int index = CommandRowOf(model, value);
    if (index < 0)
        return QString::number(NumberOf(value));
    CParInterface chosen = model.GetAt(index);
    chosen.AssignValue(value);
    // A value the list has no text for is named by its number.
    const QString text = chosen.GetText();
    return chosen.GetName() + QStringLiteral(": ") + (text.isEmpty() ? QString::number(NumberOf(value)) : text);
}

QString CMonitorOperations::Question(const CDevInterface& model, const CParValue& value, const QString& device)
{
    const int index = CommandRowOf(model, value);
    // Each operation says what it does; one this program has no words for says that it acts.
    QString effect;
    if (index >= 0) {
        const QString key = QStringLiteral("mon.op.%1.%2").arg(model.NameAt(index)).arg(NumberOf(value));
        effect = CResourceDatabase::Instance().GetMessageText(key);
    }
    if (effect.isEmpty())
        effect = CPrivateException::ComposeMessage("mon.op.other", {});
    return CPrivateException::ComposeMessage("mon.op.ask", {OperationText(model, value), device, effect});
}

void CMonitorOperations::PutBack(CDevInterface& model, const CParValue& value) const
{
    const int index = CommandRowOf(model, value);
    if (index < 0)
        return;
    CParValue& shown = model.GetAt(index).GetValue();
    const auto polled = std::find_if(m_polled.begin(), m_polled.end(),
                                     [&](const CParValue& held) { return held.GetAddress() == shown.GetAddress(); });
    // Before any poll the device held nothing this window knows of: no action.
    if (polled != m_polled.end())
        shown = *polled;
    else
        std::fill(shown.GetWords().begin(), shown.GetWords().end(), std::uint16_t{0});
}
