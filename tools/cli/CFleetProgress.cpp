/*
 * Prints the target block once from the constructor, then redraws one device's line in place by
 * moving the cursor up to it and back below the block. SetProgress and SetState may be called from
 * any job thread. Both take m_guard so that one line's up, write and down sequences never
 * interleave with another's. When standard error is no terminal, nothing is printed at all.
 */
#include "CFleetProgress.h"

#include "ConsoleOutput.h"

#include "foundation/CResourceDatabase.h"

#include <algorithm>
#include <cmath>
#include <utility>

CFleetProgress::CFleetProgress(const QStringList& targets)
    : m_shown(IsErrorTerminal()), m_targets(targets),
      m_writing(CResourceDatabase::Instance().GetMessageText(QStringLiteral("downloading"))),
      m_percent(static_cast<std::size_t>(targets.size()), -1)
{
    if (!m_shown)
        return;
    for (const QString& target : targets)
        m_width = std::max(m_width, EscapeControls(target).size());
    QString block;
    for (const QString& target : targets)
        block += EscapeControls(target) + u'\n';
    PrintError(block);
}

void CFleetProgress::SetProgress(std::size_t device, double fraction)
{
    if (!m_shown)
        return;
    // 0.999 floors to 99 and 1.5 clamps to 100.
    const int percent = static_cast<int>(std::floor(std::clamp(fraction, 0.0, 1.0) * 100));
    const std::lock_guard lock(m_guard);
    // m_percent starts at -1, so the first report always draws, while a repeated percentage draws
    // nothing.
    if (std::exchange(m_percent[device], percent) == percent)
        return;
    Draw(device);
    PrintError(QStringLiteral("%1 %2%").arg(m_writing).arg(percent, 3) + Back(device));
}

void CFleetProgress::SetState(std::size_t device, const QString& text)
{
    if (!m_shown)
        return;
    const std::lock_guard lock(m_guard);
    Draw(device);
    PrintError(EscapeControls(text) + Back(device));
}

void CFleetProgress::Draw(std::size_t device)
{
    // Up to the device's line, cleared, with its target.
    const qsizetype up = m_targets.size() - static_cast<qsizetype>(device);
    PrintError(QStringLiteral("\x1b[%1A\r\x1b[K").arg(up) + EscapeControls(m_targets[static_cast<qsizetype>(device)]).leftJustified(m_width + 2));
}

QString CFleetProgress::Back(std::size_t device) const
{
    // Down again below the block.
    const qsizetype down = m_targets.size() - static_cast<qsizetype>(device);
    return QStringLiteral("\x1b[%1B\r").arg(down);
}
