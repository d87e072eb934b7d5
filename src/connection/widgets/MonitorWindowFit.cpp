/*
 * Pure size arithmetic for fitting the monitor window on a screen, free of widgets.
 */
#include "connection/widgets/MonitorWindowFit.h"

#include <algorithm>

QSize MonitorWindowFit::ListSize(const QSize& preferred, const QSize& smallest, const QSize& wanted, const QSize& room)
{
    // Only overflow counts: wanted 900×700 in room 800×800 gives an excess of 100×0, so a
    // preferred list of 400×300 becomes 300×300 unless smallest is larger.
    const QSize excess = (wanted - room).expandedTo(QSize(0, 0));
    return (preferred - excess).expandedTo(smallest);
}

QSize MonitorWindowFit::WindowSize(const QSize& wanted, const QSize& room, const QSize& scrollBars)
{
    QSize size = wanted.boundedTo(room);
    // A vertical bar widens the window, a horizontal one heightens it, as far as there is room.
    if (wanted.height() > room.height())
        size.setWidth(std::min(room.width(), wanted.width() + scrollBars.width()));
    if (wanted.width() > room.width())
        size.setHeight(std::min(room.height(), wanted.height() + scrollBars.height()));
    return size;
}

QPoint MonitorWindowFit::KeptOnScreen(const QRect& frame, const QRect& available)
{
    const auto place = [](int start, int length, int first, int last) {
        // The upper bound never drops below first, so a frame longer than the area starts at its
        // top or left edge.
        return std::clamp(start, first, std::max(first, last - length + 1));
    };
    return {place(frame.left(), frame.width(), available.left(), available.right()),
            place(frame.top(), frame.height(), available.top(), available.bottom())};
}
