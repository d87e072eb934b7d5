#include "foundation/CFileWriter.h"

#include "foundation/CFileDescriptor.h"
#include "foundation/CMessageFormatter.h"
#include "foundation/CPrivateException.h"

#include <QFile>
#include <QRandomGenerator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace {

// As the kernel's own limit on a chain of links.
constexpr int kMostLinksFollowed = 40;

// 0 or the errno of the failed write.
int WriteAll(int fd, std::span<const std::uint8_t> bytes, off_t offset = -1)
{
    while (!bytes.empty()) {
        const ssize_t n = offset < 0 ? ::write(fd, bytes.data(), bytes.size())
                                     : ::pwrite(fd, bytes.data(), bytes.size(), offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            return EIO;
        bytes = bytes.subspan(static_cast<std::size_t>(n));
        if (offset >= 0)
            offset += n;
    }
    return 0;
}

QByteArray DirectoryOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

// Links the unnamed file `fd` into the directory of `target` under a free name of the form
// "<target>.XXXXXX", which it stores in `name`. 0 or the errno of the failure.
int NameUnnamedFile(int fd, const QByteArray& target, QByteArray& name)
{
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const QByteArray handle = "/proc/self/fd/" + QByteArray::number(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = target + '.';
        for (int i = 0; i < 6; ++i)
            name += kLetters[QRandomGenerator::global()->bounded(static_cast<int>(sizeof kLetters - 1))];
        if (::linkat(AT_FDCWD, handle.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0)
            return 0;
        if (errno != EEXIST)
            return errno;
    }
    return EEXIST;
}

} // namespace

void CFileWriter::Fail(int systemError) const
{
    throw CPrivateException(QStringLiteral("%1: %2").arg(m_path, CMessageFormatter(systemError).GetText()));
}

void CFileWriter::Write(std::span<const std::uint8_t> bytes) const
{
    const QByteArray given = QFile::encodeName(m_path);
    struct stat existing {};
    if (::stat(given.constData(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
        // Opened by the name as given: the links of /dev/stdout and /proc/self/fd lead to pipes
        // and sockets that have no other name.
        WriteDirectly(given, bytes);
        return;
    }
    const QByteArray target = FollowLinks();
    if (::stat(target.constData(), &existing) == 0 && existing.st_nlink > 1)
        RewriteInPlace(target, bytes);
    else
        ReplaceAtomically(target, bytes);
}

QByteArray CFileWriter::FollowLinks() const
{
    QByteArray current = QFile::encodeName(m_path);
    for (int hop = 0; hop < kMostLinksFollowed; ++hop) {
        struct stat link {};
        if (::lstat(current.constData(), &link) != 0 || !S_ISLNK(link.st_mode))
            return current;
        QByteArray target(PATH_MAX, '\0');
        const ssize_t length = ::readlink(current.constData(), target.data(), static_cast<std::size_t>(target.size()));
        if (length < 0)
            Fail(errno);
        target.truncate(length);
        // A relative link is relative to the directory that holds it.
        current = target.startsWith('/') ? target : DirectoryOf(current) + '/' + target;
    }
    Fail(ELOOP);
}

void CFileWriter::WriteDirectly(const QByteArray& target, std::span<const std::uint8_t> bytes) const
{
    CFileDescriptor file(::open(target.constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
    if (!file)
        Fail(errno);
    if (const int error = WriteAll(file.Get(), bytes))
        Fail(error);
}

void CFileWriter::RewriteInPlace(const QByteArray& target, std::span<const std::uint8_t> bytes) const
{
    CFileDescriptor file(::open(target.constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
    if (!file)
        Fail(errno);
    const auto size = static_cast<off_t>(bytes.size());
    // File systems without reserved allocation only lose the early warning.
    const int reserved = ::posix_fallocate(file.Get(), 0, size);
    if (reserved != 0 && reserved != EOPNOTSUPP && reserved != EINVAL)
        Fail(reserved);
    if (const int error = WriteAll(file.Get(), bytes, 0))
        Fail(error);
    if (::ftruncate(file.Get(), size) != 0 || ::fsync(file.Get()) != 0)
        Fail(errno);
}

void CFileWriter::ReplaceAtomically(const QByteArray& target, std::span<const std::uint8_t> bytes) const
{
    // The new contents go into a file without a name, which the system removes when the save
    // dies before naming it: a save killed at any moment leaves no stray file behind. Where the
    // file system has no such files, a named temporary file beside the target serves.
    QByteArray tempName;
    CFileDescriptor file(::open(DirectoryOf(target).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    if (!file) {
        tempName = target + ".XXXXXX";
        file.Reset(::mkstemp(tempName.data()));
        if (!file)
            Fail(errno);
    }
    const auto failWithTemp = [&](int error) {
        if (!tempName.isEmpty())
            ::unlink(tempName.constData());
        Fail(error);
    };

    // A new file gets the usual permissions; a replaced file keeps its own, and its owner when
    // the one saving may give it (root saving a user's file).
    struct stat existing {};
    if (::stat(target.constData(), &existing) == 0) {
        ::fchmod(file.Get(), existing.st_mode & 07777);
        [[maybe_unused]] const int kept = ::fchown(file.Get(), existing.st_uid, existing.st_gid);
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(file.Get(), 0666 & ~mask);
    }

    if (const int error = WriteAll(file.Get(), bytes))
        failWithTemp(error);
    if (::fsync(file.Get()) != 0)
        failWithTemp(errno);
    if (tempName.isEmpty()) {
        // The unnamed file gets a name beside the target only for the rename, so that the old
        // contents are replaced in one step.
        const int error = NameUnnamedFile(file.Get(), target, tempName);
        if (error != 0)
            Fail(error);
    }
    file.Reset();
    if (::rename(tempName.constData(), target.constData()) != 0)
        failWithTemp(errno);
    // Make the rename itself durable.
    CFileDescriptor directory(::open(DirectoryOf(target).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory)
        ::fsync(directory.Get());
}
