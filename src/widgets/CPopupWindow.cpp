/*
 * Draws a one-line count label on a fixed light fill and keeps the widget exactly the size of that
 * text. Create reparents and places it, SetCount changes the number, and a font change re-measures
 * it. Each of these goes through FitToText, which resizes only when the measured size differs from
 * the last one. paintEvent draws the formatted text into that stored rectangle.
 */
#include "widgets/CPopupWindow.h"

#include "foundation/CMessageFormatter.h"
#include "foundation/CResourceDatabase.h"
#include "widgets/DialogTexts.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

#include <array>

namespace {

// A fixed light yellow, so the text is drawn in a fixed dark colour too: a dark desktop theme
// must not give it light text on this background.
const QColor kFillColour(255, 255, 200);
const QColor kTextColour(Qt::black);

} // namespace

CPopupWindow::CPopupWindow()
{
    setObjectName(QStringLiteral("popup"));
    setProperty(kControlIdProperty, kControlId);
    // paintEvent fills the whole rectangle itself, so Qt need not erase the background before each
    // paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Showing the label must not take the keyboard focus from the editor that places it.
    setFocusPolicy(Qt::NoFocus);
    setFont(GetDialogFont());
    hide();
}

CPopupWindow::~CPopupWindow() = default;

void CPopupWindow::Create(QWidget& parent, int x, int y)
{
    setParent(&parent);
    // Forgets the last measured size, so that FitToText resizes the 1×1 geometry set next even
    // when the text measures the same as before.
    m_textSize = QSize(0, 0);
    setGeometry(x, y, 1, 1);
    raise();
    FitToText();
    show();
}

void CPopupWindow::SetCount(int count)
{
    m_count = count;
    FitToText();
    update();
}

QString CPopupWindow::GetText() const
{
    const std::array<CMessageArgument, 1> args{CMessageArgument(m_count)};
    return CMessageFormatter::FormatInserts(CResourceDatabase::Instance().GetMessageText(u"pup.count"), args);
}

void CPopupWindow::FitToText()
{
    const QFontMetrics metrics(font());
    const QSize size(metrics.horizontalAdvance(GetText()), metrics.height());
    // When the count goes from 9 to 10 the text gets wider, and only then does the widget resize.
    if (size != m_textSize) {
        m_textSize = size;
        resize(size);
    }
}

void CPopupWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), kFillColour);
    painter.setPen(kTextColour);
    painter.setFont(font());
    painter.drawText(QRect(QPoint(0, 0), m_textSize), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, GetText());
}

void CPopupWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange)
        FitToText();
    QWidget::changeEvent(event);
}
