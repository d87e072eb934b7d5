/*
 * Draws a loudspeaker with three arcs in a square scaled from a 32-unit grid, centred in the
 * widget, in the palette's text colour.
 */
#include "connection/widgets/CBuzzerSymbol.h"

#include <QPainter>
#include <QPainterPath>

CBuzzerSymbol::CBuzzerSymbol(QWidget* parent) : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // A fixed size that is kept while hidden keeps the neighbouring controls in place when the
    // symbol disappears.
    policy.setRetainSizeWhenHidden(true);
    setSizePolicy(policy);
}

CBuzzerSymbol::~CBuzzerSymbol() = default;

QSize CBuzzerSymbol::sizeHint() const
{
    // An icon's size, following the font so that it grows with large text.
    const int side = fontMetrics().height() * 2;
    return {side, side};
}

void CBuzzerSymbol::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = palette().color(QPalette::WindowText);
    const double side = std::min(width(), height());
    painter.translate((width() - side) / 2.0, (height() - side) / 2.0);
    // From here on every coordinate is on a 32 by 32 grid.
    painter.scale(side / 32.0, side / 32.0);

    QPainterPath speaker;
    speaker.moveTo(4, 12);
    speaker.lineTo(10, 12);
    speaker.lineTo(17, 5);
    speaker.lineTo(17, 27);
    speaker.lineTo(10, 20);
    speaker.lineTo(4, 20);
    speaker.closeSubpath();
    painter.fillPath(speaker, ink);

    painter.setPen(QPen(ink, 2.0, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    // Qt angles are in sixteenths of a degree: each arc runs from -60° through 120°, opening to
    // the right of the speaker.
    painter.drawArc(QRectF(14, 10, 8, 12), -60 * 16, 120 * 16);
    painter.drawArc(QRectF(13, 6, 14, 20), -60 * 16, 120 * 16);
    painter.drawArc(QRectF(12, 2, 20, 28), -60 * 16, 120 * 16);
}
