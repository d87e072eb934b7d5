// ctest-label: integration
// The configuration program started as a process through a link, as the installed "korva"
// command starts it: its settings profile is named after the program file, not after the
// link, a display language that cannot be loaded gives way to English, and the main window
// fits a small screen with large scaling.

#include "ProgramTrace.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

using app_test::ProgramTrace;

class ProgramStart : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFile::link(QStringLiteral(KORVA_PROGRAM_DIR "/KORVA"), link));
    }

    QTemporaryDir home;
    QTemporaryDir bin;
    const QString link = QDir(bin.path()).filePath(QStringLiteral("korva"));
    ProgramTrace trace{link, home.path()};
};

TEST_F(ProgramStart, TheProfileIsNamedAfterTheProgramFileNotTheLink)
{
    // Japanese only when the program reads KORVA.conf; korva.conf would leave it English.
    trace.StoreLanguage(QStringLiteral("KORVA"), QStringLiteral("Japanese.lng"));
    const QString log = trace.RunUntil(QRegularExpression(QStringLiteral("Main window shown")));
    EXPECT_TRUE(log.contains(QStringLiteral("Language file loaded: Japanese.lng (日本語)"))) << log.toStdString();
    EXPECT_FALSE(QFile::exists(QDir(home.path()).filePath(QStringLiteral("TORVEN/korva.conf"))));
}

TEST_F(ProgramStart, AStoredLanguageThatCannotBeLoadedGivesWayToEnglish)
{
    trace.StoreLanguage(QStringLiteral("KORVA"), QStringLiteral("Missing.lng"));
    // The error box then waits for the user; the texts behind it are English already.
    const QString log = trace.RunUntil(QRegularExpression(QStringLiteral("Language file loaded: ")));
    EXPECT_TRUE(log.contains(QStringLiteral("Language file not loaded: Can't read resource file \"Missing.lng\"")))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Language file loaded: English.lng (English)"))) << log.toStdString();
}

// A 1400 by 1050 screen at twice the scale leaves 700 by 525 to the window, less than its
// toolbar's texts and its list would like.
TEST_F(ProgramStart, TheMainWindowFitsASmallScreenWithLargeScaling)
{
    QFile screens(QDir(home.path()).filePath(QStringLiteral("screens.json")));
    ASSERT_TRUE(screens.open(QIODevice::WriteOnly));
    screens.write(R"({"screens": [{"name": "laptop", "x": 0, "y": 0, "width": 1400, "height": 1050, "logicalDpi": 96}]})");
    screens.close();
    for (const char* language : {"English.lng", "Japanese.lng"}) {
        SCOPED_TRACE(language);
        trace.StoreLanguage(QStringLiteral("KORVA"), QString::fromLatin1(language));
        trace.SetEnvironment(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + screens.fileName());
        trace.SetEnvironment(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
        const QRegularExpression shown(QStringLiteral("Main window shown: (\\d+)x(\\d+) at (-?\\d+),(-?\\d+), screen free (\\d+)x(\\d+) at 0,0"));
        const QRegularExpressionMatch match = shown.match(trace.RunUntil(shown));
        ASSERT_TRUE(match.hasMatch());
        const auto number = [&](int n) { return match.captured(n).toInt(); };
        EXPECT_EQ(number(5), 700);
        EXPECT_EQ(number(6), 525);
        EXPECT_GE(number(3), 0);
        EXPECT_GE(number(4), 0);
        EXPECT_LE(number(3) + number(1), number(5)) << "the window runs off the screen's right edge";
        EXPECT_LE(number(4) + number(2), number(6)) << "the window runs off the screen's bottom";
    }
}

} // namespace
