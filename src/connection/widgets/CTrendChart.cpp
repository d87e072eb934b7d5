#include "connection/widgets/CTrendChart.h"

#include "connection/CTrendHistory.h"
#include "connection/widgets/TrendChartLayout.h"

#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

constexpr std::chrono::milliseconds kRepaintPause{1000};

// Series colours: deep hues on a light background, light ones on a dark background.
constexpr std::array<QRgb, 6> kOnLight{0x1565c0, 0xc62828, 0x2e7d32, 0x6a1b9a, 0xef6c00, 0x00838f};
constexpr std::array<QRgb, 6> kOnDark{0x64b5f6, 0xff8a80, 0x81c784, 0xce93d8, 0xffb74d, 0x4dd0e1};

// The polyline of a series within the plot, broken at every gap; a point between two gaps is a
// dot, so that a single good poll between failures still shows. Points that fall into the same
// pixel column as the one before are left out unless they reach beyond it up or down: ten
// minutes of polls are more points than the chart has columns, and each one drawn costs time
// at every poll. A thick line is a thin (cosmetic) one drawn twice, a pixel apart: a pen wider
// than one pixel goes through the general stroker, which computes every joint's angle and costs
// ten times as much.
void DrawSeries(QPainter& painter, const TrendSeries& series, const TrendChartLayout& layout, const TrendChartLayout::Range& range,
                bool thick)
{
    QPolygonF line;
    const auto flush = [&] {
        if (line.size() == 1) {
            painter.setBrush(painter.pen().color());
            painter.drawEllipse(line.front(), 1.5, 1.5);
            painter.setBrush(Qt::NoBrush);
        }
        else if (line.size() > 1) {
            painter.drawPolyline(line);
            if (thick) {
                line.translate(0, 1);
                painter.drawPolyline(line);
            }
        }
        line.clear();
    };
    int column = std::numeric_limits<int>::min();
    double columnLow = 0;
    double columnHigh = 0;
    for (const TrendPoint& point : series) {
        if (!std::isfinite(point.value) || point.msecs < layout.first) {
            flush();
            column = std::numeric_limits<int>::min();
            continue;
        }
        const QPointF at(layout.X(point.msecs), layout.Y(range, point.value));
        const int pixel = static_cast<int>(at.x());
        if (pixel == column && at.y() >= columnLow && at.y() <= columnHigh)
            continue;
        if (pixel != column) {
            column = pixel;
            columnLow = columnHigh = at.y();
        } else {
            columnLow = std::min(columnLow, at.y());
            columnHigh = std::max(columnHigh, at.y());
        }
        line << at;
    }
    flush();
}

} // namespace

CTrendChart::CTrendChart(const CTrendHistory& history, QWidget* parent) : QWidget(parent), m_history(history)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    const QFontMetrics metrics(font());
    setMinimumSize(metrics.averageCharWidth() * 60, metrics.height() * 12);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_repaintPause.setSingleShot(true);
    m_repaintPause.setInterval(kRepaintPause);
    connect(&m_repaintPause, &QTimer::timeout, this, [this] {
        if (m_repaintDue) {
            m_repaintDue = false;
            update();
            m_repaintPause.start();
        }
    });
}

CTrendChart::~CTrendChart() = default;

void CTrendChart::SetLabels(const QHash<QString, QString>& labels)
{
    m_labels = labels;
    update();
}

void CTrendChart::SetRoundTripLabel(const QString& label)
{
    m_roundTripLabel = label;
}

QString CTrendChart::LabelOf(const QString& name) const
{
    return m_labels.value(name, name);
}

QColor CTrendChart::SeriesColour(int k) const
{
    const bool dark = palette().color(QPalette::Base).lightness() < 128;
    const auto& table = dark ? kOnDark : kOnLight;
    return QColor::fromRgb(table[static_cast<std::size_t>(k) % table.size()]);
}

void CTrendChart::OnHistoryChanged()
{
    // Screen readers get the newest values in words; the picture is for the eye.
    QStringList newest;
    for (const QString& name : m_history.GetPlotted()) {
        const TrendSeries& series = m_history.GetSeries(name);
        const bool known = !series.empty() && std::isfinite(series.back().value);
        newest << QStringLiteral("%1 %2").arg(LabelOf(name), known ? TrendChartLayout::NumberText(series.back().value) : QStringLiteral("-"));
    }
    const TrendSeries& roundTrip = m_history.GetRoundTrip();
    if (!roundTrip.empty() && std::isfinite(roundTrip.back().value))
        newest << QStringLiteral("%1 %2").arg(m_roundTripLabel, TrendChartLayout::NumberText(roundTrip.back().value));
    const QString description = newest.join(QStringLiteral(", "));
    if (accessibleDescription() != description)
        setAccessibleDescription(description);
    if (!isVisible())
        return;
    // The first change after a quiet second shows at once; later ones wait for the pause.
    if (m_repaintPause.isActive()) {
        m_repaintDue = true;
    } else {
        update();
        m_repaintPause.start();
    }
}

void CTrendChart::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPalette& colours = palette();
    painter.fillRect(rect(), colours.color(QPalette::Base));
    const QFontMetrics metrics(font());
    const QStringList& plotted = m_history.GetPlotted();
    std::vector<TrendChartSeries> series;
    for (const QString& name : plotted)
        series.push_back({m_history.GetSeries(name), LabelOf(name)});
    const TrendChartLayout layout =
        TrendChartLayout::Compute(series, {m_history.GetRoundTrip(), m_roundTripLabel}, size(), metrics);
    if (!layout.HasPlot())
        return;
    const QRectF& plot = layout.plot;
    const QColor text = colours.color(QPalette::Text);
    const QColor grid = colours.color(QPalette::Mid);

    // The grid, the value labels on both sides and the clock times below.
    for (const TrendChartLayout::ValueLine& line : layout.valueLines) {
        painter.setPen(QPen(grid, 0, Qt::DotLine));
        painter.drawLine(QPointF(plot.left(), line.y), QPointF(plot.right(), line.y));
        painter.setPen(text);
        painter.drawText(line.leftLabel, Qt::AlignRight | Qt::AlignVCenter, line.leftText);
        painter.drawText(line.rightLabel, Qt::AlignLeft | Qt::AlignVCenter, line.rightText);
    }
    for (const TrendChartLayout::TimeLine& line : layout.timeLines) {
        painter.setPen(QPen(grid, 0, Qt::DotLine));
        painter.drawLine(QPointF(line.x, plot.top()), QPointF(line.x, plot.bottom()));
        painter.setPen(text);
        painter.drawText(line.label, Qt::AlignHCenter | Qt::AlignTop, line.clock);
    }
    painter.setPen(QPen(text, 0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(plot);

    // The legend above the plot: each series' colour and name, the round trip's line solid
    // like the others but thinner and in a quieter colour.
    const auto legendEntry = [&](const QPen& pen, const TrendChartLayout::LegendEntry& entry) {
        painter.setPen(pen);
        painter.drawLine(entry.sample);
        painter.setPen(text);
        painter.drawText(entry.textAt, entry.label);
    };
    // Between the text and the background: quieter than the series, readable on any theme.
    const QColor base = colours.color(QPalette::Base);
    const QColor roundTripColour = QColor::fromRgbF(0.6f * text.redF() + 0.4f * base.redF(), 0.6f * text.greenF() + 0.4f * base.greenF(),
                                                    0.6f * text.blueF() + 0.4f * base.blueF());
    for (std::size_t k = 0; k < layout.seriesLegend.size(); ++k)
        legendEntry(QPen(SeriesColour(static_cast<int>(k)), 2), layout.seriesLegend[k]);
    legendEntry(QPen(roundTripColour, 1), layout.roundTripLegend);

    // Plain lines without antialiasing: the chart is drawn again at every poll.
    painter.setClipRect(plot.adjusted(-2, -2, 2, 2));
    painter.setPen(QPen(roundTripColour, 0));
    DrawSeries(painter, m_history.GetRoundTrip(), layout, layout.roundTrip, false);
    for (std::size_t k = 0; k < series.size(); ++k) {
        painter.setPen(QPen(SeriesColour(static_cast<int>(k)), 0));
        DrawSeries(painter, series[k].points, layout, layout.values, true);
    }
}
