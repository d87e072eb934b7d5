// The setup launcher: starts the Windows Installer on the package in the current directory and
// ends at once, without waiting for it. Its own arguments are ignored.
//
// Where no msiexec can be started (on Linux it comes only with Wine), it installs the Debian
// package beside it instead (CPackageInstall), says what it does, and exits non-zero when that
// fails: exiting 0 there would report a failure as success.

#include "CPackageInstall.h"

#include <spawn.h>

#include <filesystem>
#include <iostream>
#include <system_error>

extern char** environ;

namespace {

bool StartWindowsInstaller()
{
    // posix_spawnp takes the arguments as non-const; they are never written to.
    char program[] = "msiexec";
    char install[] = "/i";
    char package[] = "App_x86";
    char property[] = "SETUPVAR1=0";
    char* const arguments[] = {program, install, package, property, nullptr};

    pid_t child = 0;
    // Searched on PATH, in the caller's environment and current directory.
    return ::posix_spawnp(&child, program, nullptr, nullptr, arguments, environ) == 0;
}

std::filesystem::path OwnDirectory()
{
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::current_path(error) : self.parent_path();
}

} // namespace

int main()
{
    if (StartWindowsInstaller())
        return 0;
    return CPackageInstall(OwnDirectory()).Run(std::cout, std::cerr);
}
