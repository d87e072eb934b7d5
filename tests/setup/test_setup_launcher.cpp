// ctest-label: integration
// The launcher starts "msiexec /i App_x86 SETUPVAR1=0" from PATH in the caller's directory,
// passes none of its own arguments and never waits. Where no msiexec can be started it
// installs the package beside it through "pkexec apt-get install", and says why it cannot when
// it cannot. Every program it may start is a stand-in script on a PATH of the test's own: no
// real installer or package tool is ever run.

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

namespace {

const QString kLauncher = QStringLiteral(KORVA_PROGRAM_DIR "/setup");
const QString kPackage = QStringLiteral("korva_1.2.3_amd64.deb");

struct LauncherRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs `launcher` with `path` as the whole PATH from `directory`.
LauncherRun RunLauncher(const QString& launcher, const QString& path, const QString& directory)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PATH"), path);
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(directory);
    process.start(launcher, {QStringLiteral("--own"), QStringLiteral("argument")});
    EXPECT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// A stand-in for `name` in `bin` that writes its working directory and arguments, one a line,
// to "<name>.record" beside itself and exits with `exitCode`. Shell built-ins only: the PATH
// it runs with holds nothing else.
QString StandIn(const QString& bin, const QString& name, int exitCode = 0)
{
    const QString record = QDir(bin).filePath(name + QStringLiteral(".record"));
    QFile script(QDir(bin).filePath(name));
    EXPECT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QStringLiteral("#!/bin/sh\n{ pwd; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > '%1'\nexit %2\n")
                     .arg(record)
                     .arg(exitCode)
                     .toUtf8());
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return record;
}

QStringList RecordLines(const QString& record)
{
    QFile file(record);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

void AddFile(const QString& directory, const QString& name)
{
    QFile file(QDir(directory).filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

// A copy of the launcher in a directory of its own, as it lies beside the package it installs.
QString LauncherIn(const QString& directory)
{
    const QString copy = QDir(directory).filePath(QStringLiteral("setup"));
    EXPECT_TRUE(QFile::copy(kLauncher, copy));
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return copy;
}

// The launcher copied into a directory of its own, where packages may lie beside it; a PATH
// that holds only the stand-ins the test makes; and another directory to start it from.
class LauncherKit {
public:
    LauncherKit() : m_launcher(LauncherIn(m_kit.path())) {}

    // A stand-in on PATH; returns where it records how it was started.
    QString Tool(const QString& name, int exitCode = 0) { return StandIn(m_bin.path(), name, exitCode); }
    QString ToolPath(const QString& name) const { return QDir(m_bin.path()).filePath(name); }
    // A file beside the launcher; returns its path.
    QString Beside(const QString& name)
    {
        AddFile(m_kit.path(), name);
        return QDir(m_kit.path()).filePath(name);
    }
    QString StartDirectory() const { return QDir(m_start.path()).canonicalPath(); }

    LauncherRun Run() const { return RunLauncher(m_launcher, m_bin.path(), m_start.path()); }

private:
    QTemporaryDir m_bin;
    QTemporaryDir m_kit;
    QTemporaryDir m_start;
    QString m_launcher;
};

TEST(SetupLauncher, StartsTheInstallerFromPathWithExactlyItsCommandLine)
{
    LauncherKit kit;
    const QString msiexec = kit.Tool(QStringLiteral("msiexec"));
    const QString pkexec = kit.Tool(QStringLiteral("pkexec"));
    kit.Tool(QStringLiteral("apt-get"));
    // A Debian package lies beside it too: the installer, where there is one, comes first.
    kit.Beside(kPackage);

    const LauncherRun run = kit.Run();
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();

    // The launcher does not wait for the installer: wait here for its whole record.
    QDeadlineTimer deadline(10000);
    QStringList lines;
    while ((lines = RecordLines(msiexec)).size() < 4 && !deadline.hasExpired())
        QThread::msleep(10);
    EXPECT_EQ(lines, (QStringList{kit.StartDirectory(), QStringLiteral("/i"), QStringLiteral("App_x86"),
                                  QStringLiteral("SETUPVAR1=0")}));
    EXPECT_FALSE(QFile::exists(pkexec)) << "the package tool was started as well";
}

TEST(SetupLauncher, InstallsThePackageBesideItThroughThePackageToolWhereThereIsNoInstaller)
{
    LauncherKit kit;
    const QString pkexec = kit.Tool(QStringLiteral("pkexec"));
    const QString aptGet = kit.Tool(QStringLiteral("apt-get"));
    const QString package = kit.Beside(kPackage);
    kit.Beside(QStringLiteral("README.txt"));

    const LauncherRun run = kit.Run();
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The launcher waits for the tool, so the record is whole.
    EXPECT_EQ(RecordLines(pkexec).mid(1), (QStringList{kit.ToolPath(QStringLiteral("apt-get")), QStringLiteral("install"), package}));
    EXPECT_FALSE(QFile::exists(aptGet)) << "apt-get runs only through pkexec";
    // It says what it runs.
    EXPECT_TRUE(run.out.contains(QStringLiteral("pkexec"))) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(package)) << run.out.toStdString();
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
}

// Each way the installation cannot happen ends with a non-zero exit and a message that names
// the cause; the package tool is started only where it can do its work.
TEST(SetupLauncher, SaysWhyItCannotInstallAndFails)
{
    struct Row {
        const char* name;
        QStringList packages;
        QStringList tools;  // stand-ins on PATH
        int pkexecExit;     // what the pkexec stand-in exits with
        const char* cause;  // part of the message
        bool toolStarted;
    };
    const Row rows[] = {
        {"no package beside it", {}, {"pkexec", "apt-get"}, 0, "korva_*.deb", false},
        {"a file that is no package", {"korva_1.2.3_amd64.deb.part", "korva.deb"}, {"pkexec", "apt-get"}, 0, "korva_*.deb", false},
        {"two packages", {kPackage, "korva_1.3.0_amd64.deb"}, {"pkexec", "apt-get"}, 0, "korva_1.3.0_amd64.deb", false},
        {"no pkexec", {kPackage}, {"apt-get"}, 0, "pkexec is not on PATH", false},
        {"no apt-get", {kPackage}, {"pkexec"}, 0, "apt-get is not on PATH", false},
        {"the password dialog dismissed", {kPackage}, {"pkexec", "apt-get"}, 126, "exit code 126", true},
        {"apt-get failed", {kPackage}, {"pkexec", "apt-get"}, 100, "exit code 100", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LauncherKit kit;
        for (const QString& tool : row.tools)
            kit.Tool(tool, tool == QStringLiteral("pkexec") ? row.pkexecExit : 0);
        for (const QString& package : row.packages)
            kit.Beside(package);

        const LauncherRun run = kit.Run();
        EXPECT_NE(run.exitCode, 0);
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(row.cause))) << run.err.toStdString();
        EXPECT_EQ(QFile::exists(kit.ToolPath(QStringLiteral("pkexec.record"))), row.toolStarted);
    }
}

} // namespace
