#pragma once
// How big the monitor window is on a given screen, worked out from sizes alone so that the
// window only applies it and a test can check it without a screen. The window wants its
// controls' size; where the screen's room is smaller the list gives up room first, down to its
// smallest useful size, and what still does not fit scrolls, with a scroll bar taking room only
// on the side that needs one. The window is kept wholly on the screen.

#include <QPoint>
#include <QRect>
#include <QSize>

struct MonitorWindowFit {
    // The list's least size: its preferred size less what the window has too much, but no less
    // than `smallest`.
    static QSize ListSize(const QSize& preferred, const QSize& smallest, const QSize& wanted, const QSize& room);
    // The window's size for controls (with the window's margins) of size `wanted`, within `room`;
    // `scrollBars` holds the width of a vertical bar and the height of a horizontal one.
    static QSize WindowSize(const QSize& wanted, const QSize& room, const QSize& scrollBars);
    // Where the window's frame goes so that it lies within `available` (its top left when it
    // is larger).
    static QPoint KeptOnScreen(const QRect& frame, const QRect& available);
};
