/*
 * Keeps one status line on standard error and rewrites it from its start whenever the percentage
 * or the note changes. Both setters compare and store under m_guard and draw only on a change.
 * m_drawn lets the destructor end the line only when something was printed.
 */
#include "CProgressLine.h"

#include "ConsoleOutput.h"

#include "foundation/CResourceDatabase.h"

#include <algorithm>
#include <cmath>

namespace {

// Clears the rest of the line, where a longer note drawn before would otherwise stay.
const QString kClearToEnd = QStringLiteral("\x1b[K");

} // namespace

CProgressLine::CProgressLine(const char* messageKey)
    : m_shown(IsErrorTerminal()), m_text(CResourceDatabase::Instance().GetMessageText(QString::fromLatin1(messageKey)))
{
}

CProgressLine::~CProgressLine()
{
    if (m_drawn)
        PrintError(QStringLiteral("\n"));
}

void CProgressLine::SetProgress(double fraction)
{
    const int percent = static_cast<int>(std::floor(std::clamp(fraction, 0.0, 1.0) * 100));
    const std::lock_guard lock(m_guard);
    if (m_percent == percent)
        return;
    m_percent = percent;
    Draw();
}

void CProgressLine::SetNote(const QString& note)
{
    const std::lock_guard lock(m_guard);
    if (m_note == note)
        return;
    m_note = note;
    Draw();
}

void CProgressLine::Draw()
{
    if (!m_shown)
        return;
    // -1, the value before any progress, shows as 0, padded to three places.
    QString line = QStringLiteral("\r%1 %2%").arg(m_text).arg(std::max(m_percent, 0), 3);
    if (!m_note.isEmpty())
        line += QStringLiteral("  ") + m_note;
    PrintError(line + kClearToEnd);
    m_drawn = true;
}
