/*
 * Installs the one korva_*.deb package found beside setup by running pkexec with apt-get install,
 * and reports each step on the streams Run is given. Run lists the directory with PackagesIn and
 * refuses zero or several matches. It then finds pkexec and apt-get through FindOnPath and passes
 * their absolute paths to RunAndWait, which spawns without a PATH search and waits for the child.
 * Each failure writes a reason to err and returns 1; 0 comes back only after the child exits
 * normally with code 0.
 */
#include "CPackageInstall.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

// posix_spawn takes the environment explicitly, so the child gets setup's own environment through
// this.
extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kPackagePrefix = "korva_";
constexpr std::string_view kPackageSuffix = ".deb";

// The executable `name` in the first directory of PATH that has one, as posix_spawnp would
// find it; none when PATH has none.
std::optional<fs::path> FindOnPath(const std::string& name)
{
    const char* path = std::getenv("PATH");
    // An unset PATH is treated as empty, so nothing is found.
    std::string_view rest = path ? path : "";
    while (!rest.empty()) {
        const auto colon = rest.find(':');
        const std::string_view directory = rest.substr(0, colon);
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        // An empty PATH entry stands for the current directory: with "/usr/bin::/bin" the second
        // try is "./pkexec".
        const fs::path candidate = fs::path(directory.empty() ? "." : directory) / name;
        std::error_code error;
        // The path is made absolute because RunAndWait passes it to posix_spawn, which does no
        // search.
        if (fs::is_regular_file(candidate, error) && ::access(candidate.c_str(), X_OK) == 0)
            return fs::absolute(candidate, error);
    }
    return std::nullopt;
}

std::vector<fs::path> PackagesIn(const fs::path& directory)
{
    std::vector<fs::path> packages;
    std::error_code error;
    // When the directory cannot be read, the error form yields no entries, and Run reports that no
    // package is there.
    for (const fs::directory_entry& entry : fs::directory_iterator(directory, error)) {
        const std::string name = entry.path().filename().string();
        // The name must be longer than prefix and suffix together (6 + 4 characters), so
        // "korva_.deb" is skipped.
        if (name.size() > kPackagePrefix.size() + kPackageSuffix.size() && name.starts_with(kPackagePrefix)
            && name.ends_with(kPackageSuffix) && entry.is_regular_file(error))
            packages.push_back(entry.path());
    }
    // Sorting fixes the order in which the several-packages message lists the files.
    std::sort(packages.begin(), packages.end());
    return packages;
}

// Runs the command and waits for it; what waitpid reports, or the spawn's error number.
struct Finished {
    int spawnError = 0;
    int status = 0;
};

// Takes the words by value: the char pointers point into this copy, which lives until the spawn is
// done.
Finished RunAndWait(std::vector<std::string> words)
{
    std::vector<char*> arguments;
    for (std::string& word : words)
        arguments.push_back(word.data());
    arguments.push_back(nullptr);
    pid_t child = 0;
    Finished finished;
    // posix_spawn returns its error number directly rather than setting errno.
    finished.spawnError = ::posix_spawn(&child, arguments[0], nullptr, nullptr, arguments.data(), environ);
    if (finished.spawnError != 0)
        return finished;
    // A wait cut short by a signal is retried; any other waitpid failure is reported like a failed
    // start.
    while (::waitpid(child, &finished.status, 0) < 0) {
        if (errno != EINTR) {
            finished.spawnError = errno;
            break;
        }
    }
    return finished;
}

std::string Quoted(const fs::path& path)
{
    // The quotes only mark the path in messages; the command receives the bare path as one
    // argument.
    return '"' + path.string() + '"';
}

} // namespace

CPackageInstall::CPackageInstall(fs::path directory) : m_directory(std::move(directory)) {}

int CPackageInstall::Run(std::ostream& out, std::ostream& err) const
{
    const std::vector<fs::path> packages = PackagesIn(m_directory);
    if (packages.empty()) {
        err << "setup: there is no Windows Installer (msiexec) to start here, and no KORVA package ("
            << kPackagePrefix << "*" << kPackageSuffix << ") lies beside setup in " << Quoted(m_directory)
            << ". Nothing was installed.\n";
        return 1;
    }
    if (packages.size() > 1) {
        err << "setup: several KORVA packages lie beside setup in " << Quoted(m_directory) << ":";
        for (const fs::path& package : packages)
            err << ' ' << package.filename().string();
        err << ". Keep only the one to install there and start setup again. Nothing was installed.\n";
        return 1;
    }
    const fs::path& package = packages.front();

    const std::optional<fs::path> elevate = FindOnPath("pkexec");
    const std::optional<fs::path> packageTool = FindOnPath("apt-get");
    if (!elevate || !packageTool) {
        err << "setup: cannot install " << Quoted(package) << ": " << (elevate ? "apt-get" : "pkexec")
            << " is not on PATH. Install it with an administrator's rights in another way, for example:\n"
            << "  sudo apt-get install " << Quoted(package) << "\n";
        return 1;
    }

    // The flush puts this line out before the child starts writing to the same terminal.
    out << "setup: no Windows Installer (msiexec) here; installing " << Quoted(package)
        << " with the system's package tool, which asks for an administrator's password:\n"
        << "  " << elevate->string() << ' ' << packageTool->string() << " install " << Quoted(package) << "\n"
        << std::flush;
    const Finished finished = RunAndWait({elevate->string(), packageTool->string(), "install", package.string()});
    if (finished.spawnError != 0) {
        err << "setup: cannot start " << elevate->string() << ": " << std::generic_category().message(finished.spawnError)
            << ". Nothing was installed.\n";
        return 1;
    }
    // The exit code is read only after this test, because it means nothing for a child killed by a
    // signal.
    if (WIFSIGNALED(finished.status)) {
        err << "setup: the installation was stopped (signal " << WTERMSIG(finished.status) << ").\n";
        return 1;
    }
    const int code = WEXITSTATUS(finished.status);
    if (code != 0) {
        // pkexec's own codes: the password dialog was dismissed, or the password was wrong.
        const char* why = code == 126 ? " (the administrator's password was not given)"
            : code == 127             ? " (the administrator's password was not accepted)"
                                      : "";
        err << "setup: installing " << Quoted(package) << " failed: " << elevate->filename().string()
            << " ended with exit code " << code << why << ".\n";
        return 1;
    }
    out << "setup: KORVA is installed.\n";
    return 0;
}
