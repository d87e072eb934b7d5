// ctest-label: integration
// Builds the Debian package from this build, unpacks it into a scratch root and starts the
// installed program offscreen from there through its command link: it must find its language
// files beside itself, keep its settings in the profile named after the program file, and fall
// back to English when the stored language cannot be loaded.

#include "../app/ProgramTrace.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace {

QString RunTool(const QString& program, const QStringList& arguments, int* exitCode = nullptr,
            const QString& directory = QString())
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (!directory.isEmpty())
        process.setWorkingDirectory(directory);
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(240000)) << program.toStdString();
    if (exitCode)
        *exitCode = process.exitCode();
    return QString::fromUtf8(process.readAll());
}

TEST(DebianPackage, InstallsAProgramThatFindsItsLanguageFiles)
{
    QTemporaryDir work;
    int code = -1;
    const QString log = RunTool(QStringLiteral("cpack"),
                            {QStringLiteral("--config"), QStringLiteral(KORVA_BINARY_DIR "/CPackConfig.cmake"),
                             QStringLiteral("-B"), work.path()}, &code);
    ASSERT_EQ(code, 0) << log.toStdString();
    const QStringList packages = QDir(work.path()).entryList({QStringLiteral("korva_*.deb")});
    ASSERT_EQ(packages.size(), 1) << log.toStdString();
    const QString package = QDir(work.path()).filePath(packages.first());

    const QString fields = RunTool(QStringLiteral("dpkg-deb"), {QStringLiteral("--field"), package, QStringLiteral("Depends")});
    // pugixml is linked in, so it is not among them.
    for (const char* dependency : {"libqt6widgets6", "qt6-qpa-plugins", "libqt6svg6", "qt6-translations-l10n", "fonts-noto-cjk"})
        EXPECT_TRUE(fields.contains(QString::fromUtf8(dependency))) << dependency << " missing from: " << fields.toStdString();

    const QString root = QDir(work.path()).filePath(QStringLiteral("root"));
    RunTool(QStringLiteral("dpkg"), {QStringLiteral("-x"), package, root}, &code);
    ASSERT_EQ(code, 0);
    for (const char* file : {"usr/lib/korva/KORVA", "usr/lib/korva/English.lng", "usr/lib/korva/Japanese.lng",
                             "usr/bin/korva", "usr/share/applications/korva.desktop",
                             "usr/share/icons/hicolor/scalable/apps/korva.svg",
                             "usr/share/metainfo/org.korva.KORVA.metainfo.xml"})
        EXPECT_TRUE(QFileInfo::exists(QDir(root).filePath(QString::fromUtf8(file)))) << file;

    // Start the installed program through its command link, in a profile of its own: the
    // profile is named after the program file (KORVA), not after the command, and a language
    // that cannot be loaded gives way to English.
    QTemporaryDir home;
    const app_test::ProgramTrace installed(QDir(root).filePath(QStringLiteral("usr/bin/korva")), home.path());
    const QString plain = installed.RunUntil(QRegularExpression(QStringLiteral("Main window shown")));
    EXPECT_TRUE(plain.contains(QStringLiteral("Language file loaded: English.lng (English)"))) << plain.toStdString();

    installed.StoreLanguage(QStringLiteral("KORVA"), QStringLiteral("Japanese.lng"));
    const QString stored = installed.RunUntil(QRegularExpression(QStringLiteral("Main window shown")));
    EXPECT_TRUE(stored.contains(QStringLiteral("Language file loaded: Japanese.lng (日本語)"))) << stored.toStdString();
    EXPECT_FALSE(QFileInfo::exists(QDir(home.path()).filePath(QStringLiteral("TORVEN/korva.conf"))));

    installed.StoreLanguage(QStringLiteral("KORVA"), QStringLiteral("Missing.lng"));
    const QString missing = installed.RunUntil(QRegularExpression(QStringLiteral("Language file loaded: ")));
    EXPECT_TRUE(missing.contains(QStringLiteral("Language file not loaded: Can't read resource file \"Missing.lng\"")))
        << missing.toStdString();
    EXPECT_TRUE(missing.contains(QStringLiteral("Language file loaded: English.lng (English)"))) << missing.toStdString();
}

} // namespace
