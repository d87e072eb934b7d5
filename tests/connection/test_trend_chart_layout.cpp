// ctest-label: gui
// The trend chart's layout, without painting: the value axes cover every value on round bounds
// and ignore gaps, the plot leaves room for the labels, the legend and the clock times inside
// the widget, and the time axis grows with the history up to ten minutes, its newest poll at
// the right edge and a few grid lines on round times.

#include "connection/widgets/TrendChartLayout.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>

#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr double kGap = std::numeric_limits<double>::quiet_NaN();
// Not on a round minute, so that the grid has to find its own round times.
constexpr qint64 kNewest = 1'700'000'123'456;

// One point every 500 ms, the last at kNewest.
TrendSeries PointsEndingNow(const std::vector<double>& values)
{
    TrendSeries points;
    qint64 msecs = kNewest - 500 * (static_cast<qint64>(values.size()) - 1);
    for (const double value : values) {
        points.push_back({msecs, value});
        msecs += 500;
    }
    return points;
}

TrendChartLayout LayoutOf(const std::vector<TrendChartSeries>& plotted, const TrendSeries& roundTrip, QSize size = {760, 168})
{
    return TrendChartLayout::Compute(plotted, {roundTrip, QStringLiteral("Round trip (ms)")}, size, QFontMetrics(QApplication::font()));
}

} // namespace

TEST(TrendChartLayout, ValueAxesCoverEveryValueOnRoundBoundsAndIgnoreGaps)
{
    struct Case {
        const char* what;
        std::vector<double> values;
        double low, high;
    };
    const std::vector<Case> cases{
        {"a signal strength sweep", {-90, -62, -40}, -100, -40},
        {"a counter", {0, 480, 1000}, 0, 1000},
        {"a small spread", {12, 17}, 12, 18},
        {"a flat series still spans a range", {5, 5, 5}, 4.5, 5.5},
        {"a spread under one is widened", {0.2, 0.3}, -0.5, 1.0},
        {"gaps do not count", {kGap, 3, kGap, 7, kGap}, 3, 7},
        {"only gaps", {kGap, kGap}, 0, 1},
        {"no points", {}, 0, 1},
    };
    const TrendSeries roundTrip = PointsEndingNow({8, 12});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TrendSeries points = PointsEndingNow(c.values);
        const TrendChartLayout layout = LayoutOf({{points, QStringLiteral("value")}}, roundTrip);
        EXPECT_DOUBLE_EQ(layout.values.low, c.low);
        EXPECT_DOUBLE_EQ(layout.values.high, c.high);
        for (const double value : c.values) {
            if (!std::isnan(value)) {
                EXPECT_LE(layout.values.low, value);
                EXPECT_GE(layout.values.high, value);
            }
        }
        // The axis runs from the bottom of the plot to its top, labelled at both ends.
        EXPECT_DOUBLE_EQ(layout.Y(layout.values, layout.values.low), layout.plot.bottom());
        EXPECT_DOUBLE_EQ(layout.Y(layout.values, layout.values.high), layout.plot.top());
        EXPECT_EQ(layout.valueLines.front().leftText, TrendChartLayout::NumberText(c.low));
        EXPECT_EQ(layout.valueLines.back().leftText, TrendChartLayout::NumberText(c.high));
    }

    // The round trip's axis starts at zero, whatever the times were; its gaps do not count.
    EXPECT_DOUBLE_EQ(LayoutOf({}, PointsEndingNow({8, kGap, 12})).roundTrip.low, 0);
    EXPECT_DOUBLE_EQ(LayoutOf({}, PointsEndingNow({8, kGap, 12})).roundTrip.high, 15);
    EXPECT_DOUBLE_EQ(LayoutOf({}, PointsEndingNow({240, 310})).roundTrip.high, 400);
}

TEST(TrendChartLayout, PlotLeavesRoomForTheLabelsTheLegendAndTheClockInsideTheWidget)
{
    const QFontMetrics metrics(QApplication::font());
    // Wide labels on both axes, and two series besides the round trip in the legend.
    const TrendSeries wide = PointsEndingNow({-123456, 98765});
    const TrendSeries counter = PointsEndingNow({0, 3});
    const TrendSeries roundTrip = PointsEndingNow({40000, 91000});
    const std::vector<TrendChartSeries> plotted{{wide, QStringLiteral("Signal strength")}, {counter, QStringLiteral("Errors")}};
    for (const QSize size : {QSize(760, 168), QSize(300, 120)}) {
        SCOPED_TRACE(size.width());
        const TrendChartLayout layout = LayoutOf(plotted, roundTrip, size);
        const QRectF widget(QPointF(0, 0), size);
        ASSERT_TRUE(layout.HasPlot());
        EXPECT_TRUE(widget.contains(layout.plot));

        for (const TrendChartLayout::ValueLine& line : layout.valueLines) {
            EXPECT_TRUE(widget.contains(line.leftLabel));
            EXPECT_TRUE(widget.contains(line.rightLabel));
            EXPECT_LT(line.leftLabel.right(), layout.plot.left());
            EXPECT_GT(line.rightLabel.left(), layout.plot.right());
            EXPECT_LE(metrics.horizontalAdvance(line.leftText), line.leftLabel.width()) << line.leftText.toStdString();
            EXPECT_LE(metrics.horizontalAdvance(line.rightText), line.rightLabel.width()) << line.rightText.toStdString();
        }
        EXPECT_DOUBLE_EQ(layout.valueLines.front().y, layout.plot.bottom());
        EXPECT_DOUBLE_EQ(layout.valueLines.back().y, layout.plot.top());

        ASSERT_FALSE(layout.timeLines.empty());
        for (const TrendChartLayout::TimeLine& line : layout.timeLines) {
            EXPECT_GE(line.label.top(), layout.plot.bottom());
            EXPECT_LE(line.label.bottom(), size.height());
        }

        // The legend is above the plot, its entries one after the other without overlapping.
        ASSERT_EQ(layout.seriesLegend.size(), plotted.size());
        std::vector<TrendChartLayout::LegendEntry> legend = layout.seriesLegend;
        legend.push_back(layout.roundTripLegend);
        EXPECT_EQ(legend.back().label, QStringLiteral("Round trip (ms)"));
        for (std::size_t k = 0; k < legend.size(); ++k) {
            EXPECT_LT(legend[k].sample.y1(), layout.plot.top());
            EXPECT_LT(legend[k].textAt.y(), layout.plot.top());
            EXPECT_GT(legend[k].textAt.x(), legend[k].sample.x2());
            if (k > 0) {
                EXPECT_GT(legend[k].sample.x1(), legend[k - 1].textAt.x() + metrics.horizontalAdvance(legend[k - 1].label));
            }
        }
        EXPECT_DOUBLE_EQ(legend.front().sample.x1(), layout.plot.left());
    }

    // A widget too small for a plot draws none.
    EXPECT_FALSE(LayoutOf(plotted, roundTrip, QSize(60, 40)).HasPlot());
}

TEST(TrendChartLayout, TimeAxisGrowsWithTheHistoryAndEndsAtTheNewestPoll)
{
    struct Case {
        qint64 history; // from the oldest point to the newest
        qint64 span;
        qint64 gridStep;
        int clockLength; // seconds shown or not
    };
    constexpr qint64 kSecond = 1000;
    constexpr qint64 kMinute = 60 * kSecond;
    const std::vector<Case> cases{
        {0, kMinute, 10 * kSecond, 8},
        {30 * kSecond, kMinute, 10 * kSecond, 8},
        {3 * kMinute, 3 * kMinute, 30 * kSecond, 8},
        {5 * kMinute, 5 * kMinute, kMinute, 5},
        {10 * kMinute, 10 * kMinute, 2 * kMinute, 5},
        {25 * kMinute, 10 * kMinute, 2 * kMinute, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.history);
        const TrendSeries roundTrip{{kNewest - c.history, 10}, {kNewest, 12}};
        const TrendChartLayout layout = LayoutOf({}, roundTrip);
        EXPECT_EQ(layout.newest, kNewest);
        EXPECT_EQ(layout.span, c.span);
        EXPECT_EQ(layout.gridStep, c.gridStep);
        EXPECT_DOUBLE_EQ(layout.X(kNewest), layout.plot.right());
        EXPECT_DOUBLE_EQ(layout.X(kNewest - c.span), layout.plot.left());

        // A line at every round step within the span, left to right, inside the plot.
        ASSERT_EQ(static_cast<qint64>(layout.timeLines.size()), c.span / c.gridStep);
        double previous = layout.plot.left();
        for (const TrendChartLayout::TimeLine& line : layout.timeLines) {
            EXPECT_EQ(line.msecs % c.gridStep, 0);
            EXPECT_GT(line.x, previous);
            EXPECT_LE(line.x, layout.plot.right());
            EXPECT_DOUBLE_EQ(line.x, layout.X(line.msecs));
            EXPECT_EQ(line.clock.size(), c.clockLength) << line.clock.toStdString();
            previous = line.x;
        }
    }

    // Before the first poll there is no time to show.
    const TrendChartLayout empty = LayoutOf({}, TrendSeries{});
    EXPECT_EQ(empty.newest, 0);
    EXPECT_EQ(empty.span, 60 * kSecond);
    EXPECT_TRUE(empty.timeLines.empty());
}
