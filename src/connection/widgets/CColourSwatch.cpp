#include "connection/widgets/CColourSwatch.h"

#include <QPainter>

CColourSwatch::CColourSwatch(QWidget* parent) : QFrame(parent)
{
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
}

CColourSwatch::~CColourSwatch() = default;

void CColourSwatch::SetFill(const QBrush& fill)
{
    // A pattern is the same when it is made from the same pixmap: the window keeps its one.
    if (fill == m_fill)
        return;
    m_fill = fill;
    update();
}

void CColourSwatch::SetStale(bool stale)
{
    if (stale == m_stale)
        return;
    m_stale = stale;
    update();
}

void CColourSwatch::paintEvent(QPaintEvent* event)
{
    {
        QPainter painter(this);
        // The pattern starts at the swatch's corner, not at the window's.
        painter.setBrushOrigin(contentsRect().topLeft());
        painter.fillRect(contentsRect(), m_fill);
        if (m_stale) {
            QColor wash = palette().color(QPalette::Disabled, QPalette::Window);
            wash.setAlpha(170);
            painter.fillRect(contentsRect(), wash);
        }
    }
    QFrame::paintEvent(event);
}
