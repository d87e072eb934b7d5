/*
 * Finds the other processes that hold a character device open and formats them as text. Find stats
 * the device once, then walks /proc: each entry named by a positive number other than our own pid
 * is a process, and each of its fd links is stat'ed and compared by device number. For a
 * pseudo-terminal slave, a process that also holds /dev/ptmx with the matching tty-index is the
 * far side and is dropped. Describe joins what remains.
 */
#include "modbus/CPortHolders.h"

#include <QFile>
#include <QStringList>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace fs = std::filesystem;

namespace {

// The pseudo-terminal multiplexer (/dev/ptmx): each descriptor of it is the master side of one
// pseudo-terminal, whose number its fdinfo gives as "tty-index".
constexpr unsigned kPtmxMajor = 5;
constexpr unsigned kPtmxMinor = 2;
// The slave sides (/dev/pts/N) use the majors 136 to 143, 256 numbers each.
constexpr unsigned kPtsFirstMajor = 136;
constexpr unsigned kPtsMajors = 8;

std::optional<std::int64_t> ProcessId(const std::string& name)
{
    std::int64_t pid = 0;
    // Only a name that is wholly a positive decimal number is a process: "1234" gives 1234, while
    // "self" or "12x" give none.
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
    if (error != std::errc() || end != name.data() + name.size() || pid <= 0)
        return std::nullopt;
    return pid;
}

// The number N of /dev/pts/N for a slave device number, or none for any other device.
std::optional<unsigned> PseudoTerminalIndex(dev_t device)
{
    const unsigned major = ::major(device);
    if (major < kPtsFirstMajor || major >= kPtsFirstMajor + kPtsMajors)
        return std::nullopt;
    // For example, major 137 and minor 5 give (137 - 136) * 256 + 5 = 261, that is /dev/pts/261.
    return (major - kPtsFirstMajor) * 256 + ::minor(device);
}

// The pseudo-terminal number of a master descriptor, from its fdinfo.
std::optional<unsigned> MasterIndex(const fs::path& process, const std::string& fd)
{
    std::ifstream info(process / "fdinfo" / fd);
    for (std::string line; std::getline(info, line);) {
        constexpr std::string_view kField = "tty-index:";
        // rfind at position 0 tests for the prefix, so only a line starting "tty-index:" is looked
        // at.
        if (line.rfind(kField, 0) != 0)
            continue;
        const auto first = line.find_first_not_of(" \t", kField.size());
        unsigned index = 0;
        if (first != std::string::npos
            && std::from_chars(line.data() + first, line.data() + line.size(), index).ec == std::errc())
            return index;
    }
    // An fdinfo that cannot be opened or has no readable index gives none, and the process then
    // counts as a rival.
    return std::nullopt;
}

QString CommandOf(const fs::path& process)
{
    QFile comm(QString::fromStdString((process / "comm").string()));
    // A process that has ended meanwhile has no comm to read and is shown by its pid alone.
    if (!comm.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(comm.readAll()).trimmed();
}

} // namespace

std::vector<CPortHolders::Holder> CPortHolders::Find(const QString& devicePath)
{
    struct stat port {};
    // stat follows links, so a by-id path gives the same st_rdev as the device it names.
    if (::stat(QFile::encodeName(devicePath).constData(), &port) != 0 || !S_ISCHR(port.st_mode))
        return {};
    // Empty for anything but a pts slave, which skips the far-side test below.
    const std::optional<unsigned> ptyIndex = PseudoTerminalIndex(port.st_rdev);
    const std::int64_t self = ::getpid();

    std::vector<Holder> holders;
    std::error_code error;
    // If /proc cannot be read, the loop runs zero times and no holders are found.
    for (const fs::directory_entry& process : fs::directory_iterator("/proc", error)) {
        const auto pid = ProcessId(process.path().filename().string());
        if (!pid || *pid == self)
            continue;
        bool holdsPort = false;
        bool holdsFarSide = false;
        std::error_code unreadable; // another user's process, or one that has just ended
        for (const fs::directory_entry& fd : fs::directory_iterator(process.path() / "fd", unreadable)) {
            struct stat target {};
            if (::stat(fd.path().c_str(), &target) != 0 || !S_ISCHR(target.st_mode))
                continue;
            if (target.st_rdev == port.st_rdev)
                holdsPort = true;
            else if (ptyIndex && ::major(target.st_rdev) == kPtmxMajor && ::minor(target.st_rdev) == kPtmxMinor
                     && MasterIndex(process.path(), fd.path().filename().string()) == ptyIndex)
                holdsFarSide = true;
        }
        // A process holding both the slave and its own master counts as the far side, even though
        // it holds the port.
        if (holdsPort && !holdsFarSide)
            holders.push_back({*pid, CommandOf(process.path())});
    }
    // Directory order is unspecified, so sorting gives a stable, pid-ordered result.
    std::sort(holders.begin(), holders.end(), [](const Holder& a, const Holder& b) { return a.pid < b.pid; });
    return holders;
}

QString CPortHolders::Describe(const std::vector<Holder>& holders)
{
    QStringList parts;
    for (const Holder& holder : holders)
        parts << (holder.command.isEmpty() ? QStringLiteral("PID %1").arg(holder.pid)
                                           : QStringLiteral("PID %1, %2").arg(holder.pid).arg(holder.command));
    // No holders give an empty string.
    return parts.join(QStringLiteral("; "));
}
