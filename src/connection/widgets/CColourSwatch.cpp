#include "connection/widgets/CColourSwatch.h"

#include <QPainter>

namespace {

bool SameFill(const QBrush& a, const QBrush& b)
{
    // Texture brushes compare by pixmap; two patterns of the same colours compare equal
    // through their cache keys only when made from one pixmap, so compare what they show.
    if (a.style() == Qt::TexturePattern && b.style() == Qt::TexturePattern)
        return a.texture().toImage() == b.texture().toImage();
    return a == b;
}

} // namespace

CColourSwatch::CColourSwatch(QWidget* parent) : QFrame(parent)
{
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
}

CColourSwatch::~CColourSwatch() = default;

void CColourSwatch::SetFill(const QBrush& fill)
{
    if (SameFill(fill, m_fill))
        return;
    m_fill = fill;
    update();
}

void CColourSwatch::paintEvent(QPaintEvent* event)
{
    {
        QPainter painter(this);
        // The pattern starts at the swatch's corner, not at the window's.
        painter.setBrushOrigin(contentsRect().topLeft());
        painter.fillRect(contentsRect(), m_fill);
    }
    QFrame::paintEvent(event);
}
