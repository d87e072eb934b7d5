// ctest-label: integration
// Finding the other programs that have a serial device open, on real pseudo-terminals held by
// real processes: through the device or a link to it, in process order, and without this
// process or the program at the far end of the line.

#include "DevsimProcess.h"
#include "HoldingProcess.h"

#include "foundation/CFileDescriptor.h"
#include "modbus/CPortHolders.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <stdlib.h>

using modbus_test::DevsimProcess;
using modbus_test::HoldingProcess;

namespace {

// A pseudo-terminal of the test's own: the master side, and the slave's path.
struct PseudoTerminal {
    PseudoTerminal()
    {
        master.Reset(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
        char name[128] = {};
        if (master && ::grantpt(master.Get()) == 0 && ::unlockpt(master.Get()) == 0
            && ::ptsname_r(master.Get(), name, sizeof name) == 0)
            path = QString::fromLocal8Bit(name);
    }
    CFileDescriptor master;
    QString path;
};

std::vector<std::pair<std::int64_t, QString>> Listed(const std::vector<CPortHolders::Holder>& holders)
{
    std::vector<std::pair<std::int64_t, QString>> listed;
    for (const auto& holder : holders)
        listed.emplace_back(holder.pid, holder.command);
    return listed;
}

TEST(PortHolders, FindsTheProgramsThatHoldTheDeviceThroughItsPathOrALink)
{
    PseudoTerminal pty;
    ASSERT_FALSE(pty.path.isEmpty());
    EXPECT_TRUE(CPortHolders::Find(pty.path).empty()) << "nobody else has it open";

    HoldingProcess first(pty.path);
    HoldingProcess second(pty.path);
    ASSERT_GT(first.Pid(), 0);
    ASSERT_GT(second.Pid(), 0);
    // The list form returns values: the pair form would refer to the temporaries Pid() returned.
    const auto [low, high] = std::minmax({first.Pid(), second.Pid()});
    const std::vector<std::pair<std::int64_t, QString>> expected{{low, QStringLiteral("sleep")},
                                                                  {high, QStringLiteral("sleep")}};
    EXPECT_EQ(Listed(CPortHolders::Find(pty.path)), expected);

    // A stable name of the port (as under /dev/serial/by-id) is the same device.
    QTemporaryDir byId;
    const QString link = QDir(byId.path()).filePath(QStringLiteral("usb-Maker_Cable_0001-if00-port0"));
    ASSERT_TRUE(QFile::link(pty.path, link));
    EXPECT_EQ(Listed(CPortHolders::Find(link)), expected);

    EXPECT_EQ(CPortHolders::Describe(CPortHolders::Find(pty.path)),
              QStringLiteral("PID %1, sleep; PID %2, sleep").arg(low).arg(high));
}

TEST(PortHolders, LeavesOutThisProcessTheLinesFarEndAndWhatIsNoDevice)
{
    // The simulator keeps both sides of its pseudo-terminal open: it is the device, not a rival.
    DevsimProcess devsim({QStringLiteral("--pty")});
    const QString simulated = devsim.Endpoint(QStringLiteral("pty"));
    ASSERT_FALSE(simulated.isEmpty()) << devsim.Output().toStdString();
    EXPECT_TRUE(CPortHolders::Find(simulated).empty());
    HoldingProcess rival(simulated);
    ASSERT_GT(rival.Pid(), 0);
    EXPECT_EQ(Listed(CPortHolders::Find(simulated)), (std::vector<std::pair<std::int64_t, QString>>{{rival.Pid(), QStringLiteral("sleep")}}));

    PseudoTerminal own;
    CFileDescriptor slave(::open(own.path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_CLOEXEC));
    ASSERT_TRUE(slave.IsValid());
    EXPECT_TRUE(CPortHolders::Find(own.path).empty()) << "this process's own descriptors";

    QTemporaryDir directory;
    const QString plain = QDir(directory.path()).filePath(QStringLiteral("ttyUSB0"));
    QFile file(plain);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    HoldingProcess holdsAFile(plain);
    EXPECT_TRUE(CPortHolders::Find(plain).empty());
    EXPECT_TRUE(CPortHolders::Find(QDir(directory.path()).filePath(QStringLiteral("missing"))).empty());
}

} // namespace
