// ctest-label: integration
// korva-cli's progress line on a real terminal (a pseudo-terminal as its standard error),
// against korva-devsim on loopback: the percentage is redrawn in place, and a request that is
// tried again is told on the line while the next attempt runs.

#include "CliProcess.h"
#include "TestProfile.h"
#include "../modbus/DevsimProcess.h"

#include "foundation/CFileDescriptor.h"
#include "foundation/CPrivateException.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

using cli_test::CliEnvironment;
using modbus_test::DevsimProcess;

namespace {

struct TerminalRun {
    int exitCode = -1;
    QString terminal; // what the program wrote to the terminal, control characters included
};

// Runs korva-cli with `arguments`, its standard error on a new pseudo-terminal and its
// standard output on /dev/null, until it ends or the time is up.
TerminalRun RunOnTerminal(const QStringList& arguments, std::chrono::seconds limit = std::chrono::seconds(60))
{
    TerminalRun run;
    CFileDescriptor master(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (!master.IsValid() || ::grantpt(master.Get()) != 0 || ::unlockpt(master.Get()) != 0)
        return run;
    const char* terminal = ::ptsname(master.Get());
    if (!terminal)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, terminal, O_RDWR | O_NOCTTY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    const modbus_test::SpawnWords words(cli_test::CliProgram(), arguments);
    pid_t pid = 0;
    const bool started = ::posix_spawn(&pid, words.Program(), &actions, nullptr, words.Argv(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (!started)
        return run;

    // The terminal ends for the reader (EIO) once the program has closed it, as it ends.
    QByteArray bytes;
    bool closed = false;
    const auto end = std::chrono::steady_clock::now() + limit;
    for (pollfd fd{master.Get(), POLLIN, 0}; !closed && std::chrono::steady_clock::now() < end;) {
        if (::poll(&fd, 1, 100) <= 0)
            continue;
        char buffer[4096];
        const ssize_t n = ::read(master.Get(), buffer, sizeof buffer);
        closed = n <= 0;
        if (!closed)
            bytes.append(buffer, n);
    }
    if (!closed)
        ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (closed && WIFEXITED(status))
        run.exitCode = WEXITSTATUS(status);
    run.terminal = QString::fromUtf8(bytes);
    return run;
}

TEST(CliProgress, TheLineTellsOfAttemptsWhileARequestIsTriedAgain)
{
    TestProfile profile;
    const CliEnvironment environment(profile.Path());
    QTemporaryDir files;
    // The first parameter's request (the third) is refused twice; its third attempt is answered.
    auto devsim = DevsimProcess::StartTcp({"--code", "6014", "--fault", "exception:4@3", "--fault", "exception:4@4"});
    const TerminalRun run = RunOnTerminal({"read", "--tcp", QStringLiteral("127.0.0.1:") + devsim->TcpPort(), "-o",
                                           files.filePath(QStringLiteral("device.cfg"))});
    ASSERT_EQ(run.exitCode, 0) << run.terminal.toStdString();
    const QString reading = CPrivateException::ComposeMessage("uploading", {});
    for (const int attempt : {2, 3})
        EXPECT_TRUE(run.terminal.contains(CPrivateException::ComposeMessage("retry.badanswer", {attempt, 3})))
            << attempt << ": " << run.terminal.toStdString();
    // Each drawing starts the line again and clears what a longer one left; the last shows 100 %.
    EXPECT_TRUE(run.terminal.contains(QStringLiteral("\r") + reading)) << run.terminal.toStdString();
    EXPECT_TRUE(run.terminal.contains(QStringLiteral("\x1b[K")));
    EXPECT_TRUE(run.terminal.contains(reading + QStringLiteral(" 100%\x1b[K"))) << run.terminal.toStdString();
}

} // namespace
