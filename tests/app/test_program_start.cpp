// ctest-label: integration
// The configuration program started as a process through a link, as the installed "korva"
// command starts it: its settings profile is named after the program file, not after the
// link, and a display language that cannot be loaded gives way to English.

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

} // namespace
