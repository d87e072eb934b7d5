// ctest-label: unit
// The trace's "anyone listening?" answer, which busy callers use to skip formatting their
// lines: it must follow the listeners exactly, or lines would be lost or formatted for nobody.

#include "foundation/CDebugTrace.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <optional>

TEST(DebugTrace, IsListeningFollowsTheListenersAndLinesReachThemWhileTheyListen)
{
    ASSERT_NE(qgetenv("KORVA_TRACE"), "1") << "the tests run without the trace on stderr";
    EXPECT_FALSE(CDebugTrace::IsListening());

    QStringList heard;
    int formatted = 0;
    auto line = [&formatted] {
        ++formatted;
        return QStringLiteral("line\n");
    };
    CDebugTrace::WriteIfListening(line);
    EXPECT_EQ(formatted, 0) << "a line nobody takes is not formatted";
    {
        CTraceListenerScope first([&heard](const QString& text) { heard << text; });
        std::optional<CTraceListenerScope> second(std::in_place, [](const QString&) {});
        EXPECT_TRUE(CDebugTrace::IsListening());
        second.reset();
        EXPECT_TRUE(CDebugTrace::IsListening()) << "one listener is left";
        CDebugTrace::WriteIfListening(line);
    }
    EXPECT_FALSE(CDebugTrace::IsListening());
    EXPECT_EQ(formatted, 1);
    EXPECT_EQ(heard, QStringList{QStringLiteral("line\n")});
}
