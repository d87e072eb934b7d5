#pragma once
// Where no Windows Installer can be started, setup installs the Debian package that lies beside
// it through the system's package tool: "pkexec apt-get install /path/korva_<version>_<arch>.deb".
// pkexec asks for an administrator's password; apt-get brings the package's dependencies. It
// says what it runs, and when it cannot install (no package, or several, no pkexec or
// apt-get, the tool failed) it says why and fails.

#include <filesystem>
#include <iosfwd>

class CPackageInstall {
public:
    // `directory` is where setup itself lies.
    explicit CPackageInstall(std::filesystem::path directory);

    // Installs the package; returns the exit code for setup: 0 once it is installed.
    int Run(std::ostream& out, std::ostream& err) const;

private:
    std::filesystem::path m_directory;
};
