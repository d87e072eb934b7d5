// ctest-label: integration
// Saving a file where the user pointed, on real files: a symbolic link is followed and stays a
// link, a hard-linked file keeps all its names, and what is no regular file (a pipe, a device)
// is written into rather than replaced by a new file.

#include "../app/FileBytes.h"

#include "foundation/CFileWriter.h"
#include "foundation/CMessageFormatter.h"
#include "foundation/CPrivateException.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

using app_test::ReadAll;
using app_test::WriteAll;

namespace {

const QByteArray kNewContents = "<root>new</root>";

void Save(const QString& path)
{
    const auto* begin = reinterpret_cast<const std::uint8_t*>(kNewContents.constData());
    CFileWriter(path).Write(std::span(begin, static_cast<std::size_t>(kNewContents.size())));
}

struct stat StatOf(const QString& path, bool followLinks)
{
    struct stat info {};
    const QByteArray name = QFile::encodeName(path);
    EXPECT_EQ(followLinks ? ::stat(name.constData(), &info) : ::lstat(name.constData(), &info), 0) << name.constData();
    return info;
}

// What a symbolic link says, as written; empty when `path` is no link.
QString LinkText(const QString& path)
{
    QByteArray text(4096, '\0');
    const ssize_t n = ::readlink(QFile::encodeName(path).constData(), text.data(), static_cast<std::size_t>(text.size()));
    return n < 0 ? QString() : QFile::decodeName(text.left(n));
}

class FileWriter : public ::testing::Test {
protected:
    QString PathOf(const QString& name) const { return QDir(m_dir.path()).filePath(name); }
    void Link(const QString& target, const QString& name) const
    {
        ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(PathOf(name)).constData()), 0);
    }

    QTemporaryDir m_dir;
};

TEST_F(FileWriter, ASymbolicLinkIsFollowedAndStaysALink)
{
    struct Row {
        const char* name;
        QString linkTarget; // as written into the link
        QString realFile;   // the file that must receive the contents
        bool realFileExists;
    };
    ASSERT_TRUE(QDir().mkpath(PathOf(QStringLiteral("elsewhere"))));
    const std::vector<Row> rows = {
        {"absolute link", PathOf(QStringLiteral("real.cfg")), PathOf(QStringLiteral("real.cfg")), true},
        {"relative link into another directory", QStringLiteral("elsewhere/real.cfg"),
         PathOf(QStringLiteral("elsewhere/real.cfg")), true},
        {"link to a link", QStringLiteral("middle.lnk"), PathOf(QStringLiteral("real.cfg")), true},
        {"link to a file not made yet", QStringLiteral("elsewhere/new.cfg"), PathOf(QStringLiteral("elsewhere/new.cfg")), false},
    };
    Link(QStringLiteral("real.cfg"), QStringLiteral("middle.lnk"));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.realFileExists)
            WriteAll(row.realFile, "old contents");
        const QString link = PathOf(QStringLiteral("link.cfg"));
        QFile::remove(link);
        Link(row.linkTarget, QStringLiteral("link.cfg"));

        Save(link);

        EXPECT_EQ(LinkText(link), row.linkTarget);
        EXPECT_EQ(ReadAll(row.realFile), kNewContents);
        // Nothing is left beside the link or beside the file.
        EXPECT_EQ(QDir(QFileInfo(row.realFile).absolutePath()).entryList({QStringLiteral("*.XXXXXX"), QStringLiteral("*.cfg.*")}, QDir::Files | QDir::System),
                  QStringList());
    }
}

TEST_F(FileWriter, AHardLinkedFileKeepsEveryName)
{
    const QString first = PathOf(QStringLiteral("first.cfg"));
    const QString second = PathOf(QStringLiteral("second.cfg"));
    WriteAll(first, QByteArray(5000, 'x'));
    ASSERT_EQ(::link(QFile::encodeName(first).constData(), QFile::encodeName(second).constData()), 0);

    Save(first);

    EXPECT_EQ(ReadAll(first), kNewContents);
    EXPECT_EQ(ReadAll(second), kNewContents);
    EXPECT_EQ(StatOf(first, true).st_ino, StatOf(second, true).st_ino);
    EXPECT_EQ(StatOf(first, true).st_nlink, 2u);
}

TEST_F(FileWriter, APipeIsWrittenIntoAndStaysAPipe)
{
    const QString pipe = PathOf(QStringLiteral("pipe.cfg"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // The reading end is open before the save, so the save's open finds a reader at once; the
    // contents wait in the pipe.
    const int reader = ::open(QFile::encodeName(pipe).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);

    Save(pipe);

    QByteArray received(256, '\0');
    const ssize_t n = ::read(reader, received.data(), static_cast<std::size_t>(received.size()));
    ::close(reader);
    received.resize(n > 0 ? n : 0);
    EXPECT_EQ(received, kNewContents);
    EXPECT_TRUE(S_ISFIFO(StatOf(pipe, false).st_mode));
}

TEST_F(FileWriter, ALinkToADeviceWritesIntoTheDevice)
{
    struct Row {
        const char* device;
        QString error;
    };
    const std::vector<Row> rows = {
        {"/dev/null", QString()},
        {"/dev/full", QStringLiteral("%1: %2").arg(PathOf(QStringLiteral("device.cfg")), CMessageFormatter(ENOSPC).GetText())},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.device);
        const QString link = PathOf(QStringLiteral("device.cfg"));
        QFile::remove(link);
        Link(QString::fromLatin1(row.device), QStringLiteral("device.cfg"));
        QString error;
        try {
            Save(link);
        } catch (const CPrivateException& failure) {
            error = failure.ErrorText();
        }
        EXPECT_EQ(error, row.error);
        EXPECT_EQ(LinkText(link), QString::fromLatin1(row.device));
        EXPECT_TRUE(S_ISCHR(StatOf(QString::fromLatin1(row.device), false).st_mode));
        EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::System | QDir::Hidden), QStringList{QStringLiteral("device.cfg")});
    }
}

} // namespace
