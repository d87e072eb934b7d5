/*
 * Installs a filter, owned by the widget, that turns the wheel away while the widget lacks the
 * focus. A wheel-focus policy is lowered to strong focus, so the wheel can no longer give it the
 * focus either.
 */
#include "widgets/WheelNeedsFocus.h"

#include <QEvent>
#include <QWidget>

namespace {

class CWheelFocusFilter final : public QObject {
public:
    // Parented to the widget, so the filter is deleted along with it.
    explicit CWheelFocusFilter(QWidget& widget) : QObject(&widget), m_widget(widget) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != &m_widget || event->type() != QEvent::Wheel || m_widget.hasFocus())
            return false;
        // Ignored, not swallowed: the parent (a scrolled list, say) scrolls on.
        event->ignore();
        return true;
    }

private:
    QWidget& m_widget;
};

} // namespace

void TakeWheelOnlyWithFocus(QWidget& widget)
{
    if (widget.focusPolicy() == Qt::WheelFocus)
        widget.setFocusPolicy(Qt::StrongFocus);
    widget.installEventFilter(new CWheelFocusFilter(widget));
}
