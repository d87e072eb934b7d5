/*
 * Computes everything the trend chart draws from the series, the widget size and the font. That
 * covers rounded ranges for both axes, the plot rectangle left after labels, legend and clock
 * times, the time span, the grid lines, time labels and legend entries. X and Y map a time and a
 * value into the plot using plot, first and span, which Compute sets.
 */
#include "connection/widgets/TrendChartLayout.h"

#include <QDateTime>
#include <QFontMetrics>

#include <algorithm>
#include <cmath>

namespace {

constexpr qint64 kSpanMsecs = std::chrono::duration_cast<std::chrono::milliseconds>(CTrendHistory::kSpan).count();
// The time axis grows with the history, from a minute up to the whole span, so that the first
// minutes of a session (an antenna being turned) fill the chart rather than its right edge.
constexpr qint64 kShortestSpanMsecs = 60 * 1000;
// Compute picks the first step that gives at most kMostGridLines lines. A one-minute span takes 10
// s (six lines), while ten minutes falls through to two minutes (five lines).
constexpr std::array<qint64, 4> kGridSteps{10 * 1000, 30 * 1000, 60 * 1000, 2 * 60 * 1000};
constexpr qint64 kMostGridLines = 6;
constexpr int kValueLines = TrendChartLayout::kValueLines;

using Range = TrendChartLayout::Range;

// A range with room above and below, whose grid lines fall on round numbers.
Range Rounded(Range range)
{
    // An empty range becomes 0 to 1, so Y never divides by zero.
    if (range.IsEmpty())
        return {0, 1};
    // A range narrower than 1 is widened by half a unit each way: a constant 5 plots on 4.5 to
    // 5.5.
    if (range.high - range.low < 1) {
        range.low -= 0.5;
        range.high += 0.5;
    }
    const double rawStep = (range.high - range.low) / kValueLines;
    const double magnitude = std::pow(10.0, std::floor(std::log10(rawStep)));
    double step = magnitude;
    // The step is the first of 1, 2, 5 or 10 times the power of ten that reaches the raw step: a
    // raw step of 3.7 has magnitude 1 and becomes 5.
    for (const double factor : {1.0, 2.0, 5.0, 10.0})
        if ((step = factor * magnitude) >= rawStep)
            break;
    // The bounds move outward to multiples of the step: 0.3 to 37 with step 5 becomes 0 to 40.
    return {std::floor(range.low / step) * step, std::ceil(range.high / step) * step};
}

Range RangeOf(std::span<const TrendChartSeries> series)
{
    Range range;
    for (const TrendChartSeries& one : series)
        for (const TrendPoint& point : one.points)
            range.Take(point.value);
    return range;
}

QString ValueText(const Range& range, int line)
{
    return TrendChartLayout::NumberText(range.low + (range.high - range.low) * line / kValueLines);
}

} // namespace

void TrendChartLayout::Range::Take(double value)
{
    if (std::isfinite(value)) {
        low = std::min(low, value);
        high = std::max(high, value);
    }
}

QString TrendChartLayout::NumberText(double value)
{
    return QString::number(value, 'g', 6);
}

TrendChartLayout TrendChartLayout::Compute(std::span<const TrendChartSeries> plotted, const TrendChartSeries& roundTrip, QSize size,
                                           const QFontMetrics& metrics)
{
    TrendChartLayout layout;
    const int line = metrics.height();
    layout.values = Rounded(RangeOf(plotted));
    Range roundTripRange;
    // Zero is taken first, so the round-trip axis always includes zero.
    roundTripRange.Take(0);
    for (const TrendPoint& point : roundTrip.points)
        roundTripRange.Take(point.value);
    layout.roundTrip = Rounded(roundTripRange);

    // The plot leaves room for the widest value label on either side, the legend above and the
    // clock times below.
    int leftWidth = 0;
    int rightWidth = 0;
    for (int k = 0; k <= kValueLines; ++k) {
        leftWidth = std::max(leftWidth, metrics.horizontalAdvance(ValueText(layout.values, k)));
        rightWidth = std::max(rightWidth, metrics.horizontalAdvance(ValueText(layout.roundTrip, k)));
    }
    const int gap = metrics.averageCharWidth();
    // The left margin holds the widest left label plus two gaps; the top holds 1.5 lines for the
    // legend plus a gap; the height leaves 2.5 lines and two gaps for legend and clock times.
    layout.plot = QRectF(leftWidth + 2 * gap, 1.5 * line + gap, size.width() - leftWidth - rightWidth - 4 * gap,
                         size.height() - 2.5 * line - 2 * gap);
    const QRectF& plot = layout.plot;

    // Time comes from the round-trip series; with no points, newest stays 0 and no clock times are
    // produced.
    layout.newest = roundTrip.points.empty() ? 0 : roundTrip.points.back().msecs;
    const qint64 oldest = roundTrip.points.empty() ? layout.newest : roundTrip.points.front().msecs;
    // A 20-second history still spans a minute, and a longer history is capped at the history's
    // span.
    layout.span = std::clamp(layout.newest - oldest, kShortestSpanMsecs, kSpanMsecs);
    layout.first = layout.newest - layout.span;
    layout.gridStep = kGridSteps.back();
    for (const qint64 step : kGridSteps) {
        if (layout.span / step <= kMostGridLines) {
            layout.gridStep = step;
            break;
        }
    }

    for (int k = 0; k <= kValueLines; ++k) {
        const double y = plot.bottom() - plot.height() * k / kValueLines;
        layout.valueLines[static_cast<std::size_t>(k)] = {
            .y = y,
            .leftLabel = QRectF(0, y - line / 2.0, leftWidth + gap, line),
            .leftText = ValueText(layout.values, k),
            .rightLabel = QRectF(plot.right() + gap, y - line / 2.0, rightWidth + gap, line),
            .rightText = ValueText(layout.roundTrip, k),
        };
    }
    if (layout.newest > 0) {
        const QString format = layout.gridStep < 60 * 1000 ? QStringLiteral("HH:mm:ss") : QStringLiteral("HH:mm");
        // The first line is the first multiple of the step after first: with first at 125000 ms
        // and a 30000 ms step, lines fall at 150000, 180000 and onward up to newest.
        for (qint64 at = (layout.first / layout.gridStep + 1) * layout.gridStep; at <= layout.newest; at += layout.gridStep) {
            const double x = layout.X(at);
            layout.timeLines.push_back({
                .x = x,
                .msecs = at,
                .label = QRectF(x - 3 * line, plot.bottom() + gap / 2.0, 6 * line, line),
                .clock = QDateTime::fromMSecsSinceEpoch(at).toLocalTime().toString(format),
            });
        }
    }

    // The legend above the plot, one entry after the other.
    qreal legendX = plot.left();
    const auto legendEntry = [&](const QString& label) {
        const qreal y = line * 0.75;
        LegendEntry entry{QLineF(QPointF(legendX, y), QPointF(legendX + 2 * line, y)),
                          QPointF(legendX + 2.5 * line, y + metrics.ascent() / 2.5), label};
        // Each entry advances by its 2-line sample, half a line of gap, the label, and one more
        // line before the next entry.
        legendX += 3.5 * line + metrics.horizontalAdvance(label);
        return entry;
    };
    for (const TrendChartSeries& series : plotted)
        layout.seriesLegend.push_back(legendEntry(series.label));
    layout.roundTripLegend = legendEntry(roundTrip.label);
    return layout;
}

double TrendChartLayout::X(qint64 msecs) const
{
    // first maps to the left edge and newest to the right edge, since first is newest minus span.
    return plot.left() + plot.width() * static_cast<double>(msecs - first) / span;
}

double TrendChartLayout::Y(const Range& range, double value) const
{
    // The ranges Compute stores come from Rounded, whose high always lies above its low, so the
    // divisor is not zero for them.
    return plot.bottom() - plot.height() * (value - range.low) / (range.high - range.low);
}
