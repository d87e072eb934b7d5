#include "connection/widgets/CTrendChart.h"

#include "connection/CTrendHistory.h"

#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

constexpr qint64 kSpanMsecs = std::chrono::duration_cast<std::chrono::milliseconds>(CTrendHistory::kSpan).count();
// The time axis grows with the history, from a minute up to the whole span, so that the first
// minutes of a session (an antenna being turned) fill the chart rather than its right edge.
constexpr qint64 kShortestSpanMsecs = 60 * 1000;
constexpr std::array<qint64, 4> kGridSteps{10 * 1000, 30 * 1000, 60 * 1000, 2 * 60 * 1000};
constexpr qint64 kMostGridLines = 6;
constexpr int kValueLines = 4;
constexpr std::chrono::milliseconds kRepaintPause{1000};

// Series colours: deep hues on a light background, light ones on a dark background.
constexpr std::array<QRgb, 6> kOnLight{0x1565c0, 0xc62828, 0x2e7d32, 0x6a1b9a, 0xef6c00, 0x00838f};
constexpr std::array<QRgb, 6> kOnDark{0x64b5f6, 0xff8a80, 0x81c784, 0xce93d8, 0xffb74d, 0x4dd0e1};

struct Range {
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();
    void Take(double value)
    {
        if (std::isfinite(value)) {
            low = std::min(low, value);
            high = std::max(high, value);
        }
    }
    bool IsEmpty() const { return low > high; }
};

// A range with room above and below, whose grid lines fall on round numbers.
Range Rounded(Range range)
{
    if (range.IsEmpty())
        return {0, 1};
    if (range.high - range.low < 1) {
        range.low -= 0.5;
        range.high += 0.5;
    }
    const double rawStep = (range.high - range.low) / kValueLines;
    const double magnitude = std::pow(10.0, std::floor(std::log10(rawStep)));
    double step = magnitude;
    for (const double factor : {1.0, 2.0, 5.0, 10.0})
        if ((step = factor * magnitude) >= rawStep)
            break;
    return {std::floor(range.low / step) * step, std::ceil(range.high / step) * step};
}

QString NumberText(double value)
{
    return QString::number(value, 'g', 6);
}

// The polyline of a series within `plot`, broken at every gap; a point between two gaps is a
// dot, so that a single good poll between failures still shows. Points that fall into the same
// pixel column as the one before are left out unless they reach beyond it up or down: ten
// minutes of polls are more points than the chart has columns, and each one drawn costs time
// at every poll. A thick line is a thin (cosmetic) one drawn twice, a pixel apart: a pen wider
// than one pixel goes through the general stroker, which computes every joint's angle and costs
// ten times as much.
void DrawSeries(QPainter& painter, const TrendSeries& series, const QRectF& plot, qint64 first, qint64 span, Range range, bool thick)
{
    const auto x = [&](qint64 msecs) { return plot.left() + plot.width() * static_cast<double>(msecs - first) / span; };
    const auto y = [&](double value) { return plot.bottom() - plot.height() * (value - range.low) / (range.high - range.low); };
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
        if (!std::isfinite(point.value) || point.msecs < first) {
            flush();
            column = std::numeric_limits<int>::min();
            continue;
        }
        const QPointF at(x(point.msecs), y(point.value));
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
        newest << QStringLiteral("%1 %2").arg(LabelOf(name), known ? NumberText(series.back().value) : QStringLiteral("-"));
    }
    const TrendSeries& roundTrip = m_history.GetRoundTrip();
    if (!roundTrip.empty() && std::isfinite(roundTrip.back().value))
        newest << QStringLiteral("%1 %2").arg(m_roundTripLabel, NumberText(roundTrip.back().value));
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
    const int line = metrics.height();
    const QStringList& plotted = m_history.GetPlotted();

    Range values;
    for (const QString& name : plotted)
        for (const TrendPoint& point : m_history.GetSeries(name))
            values.Take(point.value);
    values = Rounded(values);
    Range roundTrip;
    roundTrip.Take(0);
    for (const TrendPoint& point : m_history.GetRoundTrip())
        roundTrip.Take(point.value);
    roundTrip = Rounded(roundTrip);

    int leftWidth = 0;
    int rightWidth = 0;
    for (int k = 0; k <= kValueLines; ++k) {
        leftWidth = std::max(leftWidth, metrics.horizontalAdvance(NumberText(values.low + (values.high - values.low) * k / kValueLines)));
        rightWidth = std::max(rightWidth, metrics.horizontalAdvance(NumberText(roundTrip.low + (roundTrip.high - roundTrip.low) * k / kValueLines)));
    }
    const int gap = metrics.averageCharWidth();
    const QRectF plot(leftWidth + 2 * gap, 1.5 * line + gap, width() - leftWidth - rightWidth - 4 * gap, height() - 2.5 * line - 2 * gap);
    if (plot.width() < 10 || plot.height() < 10)
        return;

    const qint64 newest = m_history.GetNewest().value_or(0);
    const TrendSeries& polls = m_history.GetRoundTrip();
    const qint64 span = std::clamp(polls.empty() ? 0 : newest - polls.front().msecs, kShortestSpanMsecs, kSpanMsecs);
    const qint64 first = newest - span;
    qint64 gridStep = kGridSteps.back();
    for (const qint64 step : kGridSteps) {
        if (span / step <= kMostGridLines) {
            gridStep = step;
            break;
        }
    }
    const QColor text = colours.color(QPalette::Text);
    QColor grid = colours.color(QPalette::Mid);

    // The grid, the value labels on both sides and the clock times below.
    painter.setPen(QPen(grid, 0, Qt::DotLine));
    for (int k = 0; k <= kValueLines; ++k) {
        const double y = plot.bottom() - plot.height() * k / kValueLines;
        painter.setPen(QPen(grid, 0, Qt::DotLine));
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        painter.setPen(text);
        painter.drawText(QRectF(0, y - line / 2.0, leftWidth + gap, line), Qt::AlignRight | Qt::AlignVCenter,
                         NumberText(values.low + (values.high - values.low) * k / kValueLines));
        painter.drawText(QRectF(plot.right() + gap, y - line / 2.0, rightWidth + gap, line), Qt::AlignLeft | Qt::AlignVCenter,
                         NumberText(roundTrip.low + (roundTrip.high - roundTrip.low) * k / kValueLines));
    }
    if (newest > 0) {
        const QString format = gridStep < 60 * 1000 ? QStringLiteral("HH:mm:ss") : QStringLiteral("HH:mm");
        for (qint64 at = (first / gridStep + 1) * gridStep; at <= newest; at += gridStep) {
            const double x = plot.left() + plot.width() * static_cast<double>(at - first) / span;
            painter.setPen(QPen(grid, 0, Qt::DotLine));
            painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
            painter.setPen(text);
            const QString clock = QDateTime::fromMSecsSinceEpoch(at).toLocalTime().toString(format);
            painter.drawText(QRectF(x - 3 * line, plot.bottom() + gap / 2.0, 6 * line, line), Qt::AlignHCenter | Qt::AlignTop, clock);
        }
    }
    painter.setPen(QPen(text, 0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(plot);

    // The legend above the plot: each series' colour and name, the round trip dashed.
    qreal legendX = plot.left();
    const auto legendEntry = [&](const QPen& pen, const QString& label) {
        const qreal y = line * 0.75;
        painter.setPen(pen);
        painter.drawLine(QPointF(legendX, y), QPointF(legendX + 2 * line, y));
        painter.setPen(text);
        painter.drawText(QPointF(legendX + 2.5 * line, y + metrics.ascent() / 2.5), label);
        legendX += 3.5 * line + metrics.horizontalAdvance(label);
    };
    // Between the text and the background: quieter than the series, readable on any theme.
    const QColor base = colours.color(QPalette::Base);
    const QColor roundTripColour = QColor::fromRgbF(0.6f * text.redF() + 0.4f * base.redF(), 0.6f * text.greenF() + 0.4f * base.greenF(),
                                                    0.6f * text.blueF() + 0.4f * base.blueF());
    for (int k = 0; k < plotted.size(); ++k)
        legendEntry(QPen(SeriesColour(k), 2), LabelOf(plotted[k]));
    legendEntry(QPen(roundTripColour, 1), m_roundTripLabel);

    // Plain lines without antialiasing: the chart is drawn again at every poll.
    painter.setClipRect(plot.adjusted(-2, -2, 2, 2));
    painter.setPen(QPen(roundTripColour, 0));
    DrawSeries(painter, m_history.GetRoundTrip(), plot, first, span, roundTrip, false);
    for (int k = 0; k < plotted.size(); ++k) {
        painter.setPen(QPen(SeriesColour(k), 0));
        DrawSeries(painter, m_history.GetSeries(plotted[k]), plot, first, span, values, true);
    }
}
