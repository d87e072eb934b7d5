// ctest-label: gui
// The monitor window's size on a screen, from sizes alone: the list gives up room first, down to
// its smallest size; the window takes what it wants up to the room, a scroll bar widening or
// heightening it only where one is needed; and the window stays on the screen.

#include "connection/widgets/MonitorWindowFit.h"

#include <gtest/gtest.h>

TEST(MonitorWindowFit, TheListGivesUpRoomDownToItsSmallestSize)
{
    struct Case {
        const char* name;
        QSize wanted;
        QSize room;
        QSize list;
    };
    const QSize preferred(500, 400);
    const QSize smallest(280, 160);
    const Case cases[] = {
        {"room for everything", {900, 700}, {1920, 1160}, {500, 400}},
        {"a little too narrow and low", {900, 700}, {800, 600}, {400, 300}},
        {"far too small", {900, 700}, {400, 300}, {280, 160}},
        {"too low only", {900, 700}, {1000, 650}, {500, 350}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MonitorWindowFit::ListSize(preferred, smallest, c.wanted, c.room), c.list);
    }
}

TEST(MonitorWindowFit, TheWindowTakesWhatItWantsUpToTheRoomAndScrollBarsOnlyWhereNeeded)
{
    struct Case {
        const char* name;
        QSize wanted;
        QSize room;
        QSize window;
    };
    const QSize bars(12, 10);
    const Case cases[] = {
        {"room for everything", {900, 700}, {1920, 1160}, {900, 700}},
        {"too low: a vertical bar, and the width for it", {900, 700}, {1024, 650}, {912, 650}},
        {"too low, and no width to spare for the bar", {900, 700}, {905, 650}, {905, 650}},
        {"too narrow: a horizontal bar, and the height for it", {900, 700}, {800, 1000}, {800, 710}},
        {"too small both ways", {900, 700}, {700, 500}, {700, 500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MonitorWindowFit::WindowSize(c.wanted, c.room, bars), c.window);
    }
}

TEST(MonitorWindowFit, TheWindowIsKeptOnTheScreen)
{
    const QRect available(0, 30, 1024, 670);
    EXPECT_EQ(MonitorWindowFit::KeptOnScreen(QRect(100, 100, 600, 400), available), QPoint(100, 100));
    EXPECT_EQ(MonitorWindowFit::KeptOnScreen(QRect(700, 500, 600, 400), available), QPoint(424, 300));
    EXPECT_EQ(MonitorWindowFit::KeptOnScreen(QRect(-50, 0, 600, 400), available), QPoint(0, 30));
    // Larger than the screen: its top left corner shows.
    EXPECT_EQ(MonitorWindowFit::KeptOnScreen(QRect(300, 300, 2000, 1000), available), QPoint(0, 30));
}
