/*
 * Parses a sweep and moves its value back and forth between two ends, one step per Advance;
 * CSimDevice stores GetValue in the register after each read that covers it.
 */
#include "CRegisterSweep.h"

#include <QStringList>

#include <algorithm>
#include <array>

CRegisterSweep::CRegisterSweep(std::uint16_t address, int from, int to, int step)
    : m_address(address), m_low(std::min(from, to)), m_high(std::max(from, to)), m_value(from),
      m_step(from <= to ? step : -step)
{
}

std::optional<CRegisterSweep> CRegisterSweep::Parse(const QString& text, QString* error)
{
    const QStringList parts = text.split(u':');
    bool ok = parts.size() == 3 || parts.size() == 4;
    std::array<int, 4> numbers{0, 0, 0, 1};
    for (qsizetype i = 0; ok && i < parts.size(); ++i)
        numbers[static_cast<std::size_t>(i)] = parts[i].toInt(&ok, 0);
    const auto inWordRange = [](int value) { return value >= -32768 && value <= 65535; };
    if (!ok || numbers[0] < 0 || numbers[0] > 65535 || !inWordRange(numbers[1]) || !inWordRange(numbers[2]) || numbers[3] < 1) {
        if (error)
            *error = QStringLiteral("--sweep %1: ADDRESS:FROM:TO[:STEP] with a register address, two values and a step of 1 or more").arg(text);
        return std::nullopt;
    }
    return CRegisterSweep(static_cast<std::uint16_t>(numbers[0]), numbers[1], numbers[2], numbers[3]);
}

void CRegisterSweep::Advance()
{
    if (m_low == m_high)
        return;
    // The turn happens only when the next step would pass an end, so 0 to 10 by 3 runs 0, 3, 6, 9,
    // 6, 3, 0, 3 and never shows 10; the clamp keeps a step wider than the range inside it.
    if (m_value + m_step > m_high || m_value + m_step < m_low)
        m_step = -m_step;
    m_value = std::clamp(m_value + m_step, m_low, m_high);
}
