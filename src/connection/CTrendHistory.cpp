/*
 * Keeps ten-minute series for every plottable parameter and for the round-trip time, adding one
 * point per snapshot and pruning old points as each new one arrives. Add learns the series names
 * from successful polls and, the first time, picks the plotted set unless TogglePlotted was called
 * before. The static helpers decide what counts as a number and convert register words into one,
 * scaled by the parameter's decimals.
 */
#include "connection/CTrendHistory.h"

#include "model/CDevInterface.h"
#include "model/CDevType.h"
#include "model/ParDefinition.h"

#include <cmath>
#include <limits>

namespace {

constexpr double kGap = std::numeric_limits<double>::quiet_NaN();
// A shared empty series, so GetSeries can return a reference for unknown names.
const TrendSeries kNoPoints;

} // namespace

void CTrendHistory::Add(const MonitorSnapshot& snapshot)
{
    const qint64 msecs = snapshot.endedAt.toMSecsSinceEpoch();
    // A poll counts only when it succeeded and carries a model; anything else adds gaps
    // everywhere.
    const bool ok = snapshot.state == MonitorOk && snapshot.model;
    if (ok) {
        const CDevInterface& model = *snapshot.model;
        for (int index = 0; index < model.GetCount(); ++index)
            if (IsPlottable(model, index))
                m_series[model.NameAt(index).toString()];
        if (!m_defaultsTaken && !m_userChose)
            m_plotted = DefaultPlotted(snapshot);
        // Set even when the user chose first, so the defaults are considered only once.
        m_defaultsTaken = true;
    }
    // Every series gets a point at every poll, a gap where the poll has no value for it, so
    // that a line never bridges a failed poll.
    for (auto& [name, series] : m_series) {
        // A failed poll, or a name the current model no longer has, gives -1 and so a gap.
        const int index = ok ? snapshot.model->FindIndex(name) : -1;
        const std::optional<double> number = index < 0 ? std::nullopt : NumberOf(*snapshot.model, index);
        Push(series, msecs, number.value_or(kGap));
    }
    Push(m_roundTrip, msecs, ok ? static_cast<double>(snapshot.roundTrip.count()) : kGap);
}

void CTrendHistory::Push(TrendSeries& series, qint64 msecs, double value) const
{
    series.push_back({msecs, value});
    // With kSpan of 10 minutes and a newest point at 1,000,000 ms, points before 400,000 go; one
    // at exactly 400,000 stays.
    const qint64 oldest = msecs - std::chrono::duration_cast<std::chrono::milliseconds>(kSpan).count();
    // Pruning from the front relies on points arriving in time order, which Add's one point per
    // poll keeps.
    while (!series.empty() && series.front().msecs < oldest)
        series.pop_front();
}

void CTrendHistory::TogglePlotted(const QString& name)
{
    // Once the user has toggled anything, Add no longer replaces the plotted list with defaults.
    m_userChose = true;
    if (!m_plotted.removeOne(name))
        m_plotted << name;
}

const TrendSeries& CTrendHistory::GetSeries(const QString& name) const
{
    const auto found = m_series.find(name);
    return found == m_series.end() ? kNoPoints : found->second;
}

std::optional<qint64> CTrendHistory::GetNewest() const
{
    // The round-trip series gets a point at every Add, so its last point is the newest of all
    // series.
    if (m_roundTrip.empty())
        return std::nullopt;
    return m_roundTrip.back().msecs;
}

QStringList CTrendHistory::DefaultPlotted(const MonitorSnapshot& snapshot)
{
    QStringList names;
    if (!snapshot.model)
        return names;
    const CDevInterface& model = *snapshot.model;
    // The signal strength is plotted only when the model has it and its model code and wireless
    // mode say it is reported.
    if (model.FindIndex(u"rssi") >= 0 && CDevType::HasSignalStrength(model.GetModelCode(), snapshot.values.wirelessMode))
        names << QStringLiteral("rssi");
    if (model.FindIndex(u"rx485err") >= 0)
        names << QStringLiteral("rx485err");
    return names;
}

bool CTrendHistory::IsPlottable(const CDevInterface& model, int index)
{
    const ParKind kind = model.GetAt(index).GetDefinition().kind;
    return kind == PK_UINT16 || kind == PK_INT16 || kind == PK_UINT32;
}

std::optional<double> CTrendHistory::NumberOf(const CDevInterface& model, int index)
{
    const CParInterface& parameter = model.GetAt(index);
    const auto words = parameter.GetValue().GetWords();
    // The model blanks a value the device reports as absent, such as a wired device's signal.
    if (!IsPlottable(model, index) || words.empty() || model.GetDisplayText(index, parameter.GetText()).isEmpty())
        return std::nullopt;
    const ParDefinition& definition = parameter.GetDefinition();
    double number = 0;
    switch (definition.kind) {
    // The word is reinterpreted as signed: 0xFFFF gives -1.
    case PK_INT16: number = static_cast<std::int16_t>(words[0]); break;
    case PK_UINT16: number = words[0]; break;
    default:
        if (words.size() < 2)
            return std::nullopt;
        // The first word is the low half: words {0x0001, 0x0002} give 0x00020001, that is 131073.
        number = static_cast<double>(words[0] | (static_cast<std::uint32_t>(words[1]) << 16));
    }
    // A raw 1234 with 2 decimals gives 12.34.
    return number / std::pow(10.0, definition.decimals);
}
