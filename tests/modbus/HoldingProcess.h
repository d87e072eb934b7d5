#pragma once
// Another program that has a device open before the test's client opens it, as a terminal
// program would: `sleep` started with the device as its standard input. The device is open
// once the constructor returns (posix_spawn returns after the program has started); the
// program is killed when the object goes.

#include <QString>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

extern char** environ;

namespace modbus_test {

class HoldingProcess {
public:
    explicit HoldingProcess(const QString& devicePath)
    {
        const std::string path = devicePath.toStdString();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, path.c_str(), O_RDWR | O_NOCTTY, 0);
        // Not the test's own output: a test that dies would leave the program holding the pipe
        // that the test runner reads to its end.
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        char program[] = "sleep";
        char seconds[] = "300";
        char* const arguments[] = {program, seconds, nullptr};
        if (::posix_spawnp(&m_pid, program, &actions, nullptr, arguments, environ) != 0)
            m_pid = 0;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~HoldingProcess()
    {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGKILL);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
    }
    HoldingProcess(const HoldingProcess&) = delete;
    HoldingProcess& operator=(const HoldingProcess&) = delete;

    pid_t Pid() const { return m_pid; }

private:
    pid_t m_pid = 0;
};

} // namespace modbus_test
