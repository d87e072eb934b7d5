#pragma once
// The monitor's trend: the last ten minutes of every numeric monitor parameter and of the
// poll's round-trip time, one point per poll, and which parameters the trend panel plots. A
// failed poll, or a value the device reports as absent (no signal), is a gap (NaN), never a
// zero, so that a chart breaks its line there.

#include "connection/MonitorSnapshot.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <deque>
#include <map>
#include <optional>

class CDevInterface;

struct TrendPoint {
    qint64 msecs; // since the epoch, UTC
    double value; // NaN: a gap
};
using TrendSeries = std::deque<TrendPoint>;

class CTrendHistory {
public:
    static constexpr std::chrono::minutes kSpan{10};

    // Adds the snapshot's point to every series and drops points older than kSpan before it.
    // The first model seen chooses the plotted parameters unless the user already has.
    void Add(const MonitorSnapshot& snapshot);

    const QStringList& GetPlotted() const { return m_plotted; }
    bool IsPlotted(const QString& name) const { return m_plotted.contains(name); }
    // Plots `name`, or stops plotting it.
    void TogglePlotted(const QString& name);

    // The series of parameter `name`; empty when it has no points.
    const TrendSeries& GetSeries(const QString& name) const;
    const TrendSeries& GetRoundTrip() const { return m_roundTrip; }
    // The time of the newest point; nullopt before the first.
    std::optional<qint64> GetNewest() const;

    // What the panel plots for a device of this kind: the signal strength of a model that
    // reports one, and the RS-485 error counter of a model that counts.
    static QStringList DefaultPlotted(const MonitorSnapshot& snapshot);
    // Parameters with a number to plot: the 16- and 32-bit numeric kinds.
    static bool IsPlottable(const CDevInterface& model, int index);
    // The parameter's value as a number (with its decimals); nullopt for an absent value.
    static std::optional<double> NumberOf(const CDevInterface& model, int index);

private:
    void Push(TrendSeries& series, qint64 msecs, double value) const;

    std::map<QString, TrendSeries> m_series;
    TrendSeries m_roundTrip;
    QStringList m_plotted;
    bool m_userChose = false;
    bool m_defaultsTaken = false;
};
