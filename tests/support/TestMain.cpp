// Test entry point: a Qt application object (widgets for gui tests, core otherwise) around
// GoogleTest, with the language database and the English texts loaded from the English file
// beside the programs.

#include "foundation/CResourceDatabase.h"

#include <gtest/gtest.h>

#ifdef KORVA_TEST_GUI
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

#include <QDir>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TestApplication app(argc, argv);
    TestApplication::setApplicationName(QStringLiteral("KORVA"));
    ::testing::InitGoogleTest(&argc, argv);
    const QString english = QDir(QStringLiteral(KORVA_PROGRAM_DIR)).filePath(QStringLiteral("English.lng"));
    CResourceDatabase::Instance().LoadLanguageFile(english);
    // The test programs lie apart from the language files.
    CResourceDatabase::English().LoadLanguageFile(english);
    return RUN_ALL_TESTS();
}
