#pragma once
// Where the trend chart puts what: the ranges of its two value axes, widened to numbers its
// grid lines fall on; the plot's rectangle, with room left around it for the axis labels, the
// clock times below and the legend above; the span of time across it and the step of its time
// grid; the labels themselves; and the legend's entries. Worked out from the series, the
// widget's size and its font alone, so that the chart only draws it and a test can check it
// without painting.

#include "connection/CTrendHistory.h"

#include <QLineF>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QString>

#include <array>
#include <limits>
#include <span>
#include <vector>

class QFontMetrics;

// A series as the chart shows it: its points and the name its legend entry gives it.
struct TrendChartSeries {
    const TrendSeries& points;
    QString label;
};

struct TrendChartLayout {
    // The value axes have this many intervals between their grid lines.
    static constexpr int kValueLines = 4;

    struct Range {
        double low = std::numeric_limits<double>::infinity();
        double high = -std::numeric_limits<double>::infinity();
        // Widens the range to `value`; a gap (NaN) leaves it as it is.
        void Take(double value);
        bool IsEmpty() const { return low > high; }
    };
    // A grid line across the plot with its value on either axis.
    struct ValueLine {
        double y;
        QRectF leftLabel;
        QString leftText;
        QRectF rightLabel;
        QString rightText;
    };
    // A grid line down the plot at a round time, with its clock time below.
    struct TimeLine {
        double x;
        qint64 msecs;
        QRectF label;
        QString clock;
    };
    struct LegendEntry {
        QLineF sample; // a stretch of the series' line
        QPointF textAt;
        QString label;
    };

    Range values;    // the left axis: every plotted series
    Range roundTrip; // the right axis: the round trip, and zero
    QRectF plot;
    qint64 newest = 0; // the time at the plot's right edge; 0 before the first poll
    qint64 span = 0;
    qint64 first = 0; // the time at its left edge
    qint64 gridStep = 0;
    std::array<ValueLine, kValueLines + 1> valueLines{}; // bottom to top
    std::vector<TimeLine> timeLines;                     // left to right
    std::vector<LegendEntry> seriesLegend;               // in the order of the plotted series
    LegendEntry roundTripLegend;

    static TrendChartLayout Compute(std::span<const TrendChartSeries> plotted, const TrendChartSeries& roundTrip, QSize size,
                                    const QFontMetrics& metrics);

    // A widget too small for a plot shows only its background.
    bool HasPlot() const { return plot.width() >= 10 && plot.height() >= 10; }
    double X(qint64 msecs) const;
    double Y(const Range& range, double value) const;

    // How the chart writes a number, on its axes and in its description.
    static QString NumberText(double value);
};
