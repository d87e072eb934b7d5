// ctest-label: integration
// korva-cli monitor against korva-devsim: the pause between polls that --interval sets, and
// the values it refuses; a four-lamp device without a fifth colour letter reported as the
// window shows it; an outage recorded attempt by attempt, while it lasts.

#include "../app/DevsimRequestLog.h"
#include "../connection/CsvFile.h"
#include "CliProcess.h"
#include "TestProfile.h"
#include "../modbus/DevsimProcess.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using app_test::ServedRequests;
using cli_test::CliEnvironment;
using cli_test::CliResult;
using cli_test::RunCli;
using csv_test::ReadCsv;
using modbus_test::ChildProcess;
using modbus_test::DevsimProcess;

namespace {

class CliMonitor : public ::testing::Test {
protected:
    std::unique_ptr<DevsimProcess> StartDevice(const QStringList& arguments)
    {
        auto devsim = DevsimProcess::StartTcp(QStringList{"--verbose"} + arguments);
        tcp = QStringLiteral("127.0.0.1:") + devsim->TcpPort();
        return devsim;
    }

    // The record's rows after the header, once there are at least `count` of them whose state
    // is `state`; nullopt when they do not come in time.
    std::optional<std::vector<QStringList>> WaitForRows(const QString& path, const QString& state, int count, int milliseconds)
    {
        std::optional<std::vector<QStringList>> rows;
        const bool came = QTest::qWaitFor([&] {
            rows = ReadCsv(path);
            return rows && std::count_if(rows->begin(), rows->end(), [&](const QStringList& row) { return row.value(1) == state; }) >= count;
        }, milliseconds);
        return came ? rows : std::nullopt;
    }

    TestProfile profile;
    CliEnvironment environment{profile.Path()};
    QTemporaryDir files;
    QString tcp;
};

std::string Describe(const CliResult& result)
{
    return QStringLiteral("exit %1\nout: %2\nerr: %3").arg(result.exitCode).arg(result.out, result.err).toStdString();
}

// Milliseconds between the times of consecutive rows of state `state`.
std::vector<qint64> GapsBetween(const std::vector<QStringList>& rows, const QString& state)
{
    std::vector<qint64> gaps;
    QDateTime previous;
    for (const QStringList& row : rows) {
        if (row.value(1) != state)
            continue;
        const QDateTime time = QDateTime::fromString(row.value(0), Qt::ISODateWithMs);
        if (previous.isValid())
            gaps.push_back(previous.msecsTo(time));
        previous = time;
    }
    return gaps;
}

} // namespace

// Each poll ends at least the pause after the one before: the pause follows the end of a poll.
TEST_F(CliMonitor, IntervalSetsThePauseAfterEachPoll)
{
    auto devsim = StartDevice({"--code", "6014"});
    const QString path = files.filePath(QStringLiteral("record.csv"));
    ChildProcess monitor(cli_test::CliProgram(), {"monitor", "--tcp", tcp, "--json", "--csv", path, "--interval", "900"});
    const auto rows = WaitForRows(path, QStringLiteral("ok"), 3, 15000);
    ASSERT_TRUE(rows) << monitor.Output().toStdString();
    EXPECT_EQ(monitor.Stop(SIGINT), 0);
    for (const qint64 gap : GapsBetween(*rows, QStringLiteral("ok")))
        EXPECT_GE(gap, 900);
}

TEST_F(CliMonitor, AnIntervalThatIsNoNumberOfMillisecondsIsRefused)
{
    auto devsim = StartDevice({"--code", "6014"});
    for (const char* value : {"abc", "-1", "3600001", "1.5", "500ms", ""}) {
        SCOPED_TRACE(value);
        const CliResult result = RunCli({"monitor", "--tcp", tcp, "--once", "--interval", QString::fromUtf8(value)});
        EXPECT_EQ(result.exitCode, 2) << Describe(result);
        EXPECT_TRUE(result.err.contains(QStringLiteral("--interval"))) << Describe(result);
    }
    EXPECT_TRUE(ServedRequests(*devsim).empty());
    // The bounds themselves are taken.
    for (const char* value : {"0", "3600000"})
        EXPECT_EQ(RunCli({"monitor", "--tcp", tcp, "--once", "--interval", QString::fromUtf8(value)}).exitCode, 0) << value;
}

// Without a fifth colour letter the fourth lamp has one colour, and there is no fifth lamp to
// report.
TEST_F(CliMonitor, AFourLampDeviceWithoutAFifthColourReportsFourLamps)
{
    auto devsim = StartDevice({"--code", "6014", "--model-text", "VK20C-4RYGB"});
    const CliResult text = RunCli({"monitor", "--tcp", tcp, "--once"});
    ASSERT_EQ(text.exitCode, 0) << Describe(text);
    EXPECT_TRUE(text.out.contains(QStringLiteral("\n  Lamp 4: Blue   Off\nBuzzer"))) << Describe(text);
    EXPECT_FALSE(text.out.contains(QStringLiteral("Lamp 5:"))) << Describe(text);

    const CliResult json = RunCli({"monitor", "--tcp", tcp, "--once", "--json"});
    ASSERT_EQ(json.exitCode, 0) << Describe(json);
    const QJsonArray lamps = QJsonDocument::fromJson(json.out.toUtf8()).object().value("lamps").toArray();
    ASSERT_EQ(lamps.size(), 4);
    EXPECT_EQ(lamps[3].toObject().value("text").toString(), QStringLiteral("Lamp 4: Blue"));
}

// The device falls silent while it is recorded: each attempt that gets no answer is a row of its
// own as soon as it has ended (the client's five seconds apart), long before the poll gives up.
TEST_F(CliMonitor, AnOutageIsRecordedAttemptByAttempt)
{
    auto devsim = StartDevice({"--code", "6014"});
    const QString path = files.filePath(QStringLiteral("record.csv"));
    ChildProcess monitor(cli_test::CliProgram(), {"monitor", "--tcp", tcp, "--json", "--csv", path});
    ASSERT_TRUE(WaitForRows(path, QStringLiteral("ok"), 2, 15000)) << monitor.Output().toStdString();
    devsim->Signal(SIGSTOP);
    const auto rows = WaitForRows(path, QStringLiteral("no answer"), 2, 20000);
    devsim->Signal(SIGCONT);
    EXPECT_EQ(monitor.Stop(SIGINT), 0);
    ASSERT_TRUE(rows) << monitor.Output().toStdString();

    const QStringList& header = rows->front();
    EXPECT_TRUE(header.contains(QStringLiteral("rssi")));
    // The poll has not failed yet: no error row.
    EXPECT_EQ(std::count_if(rows->begin(), rows->end(), [](const QStringList& row) { return row.value(1) == QStringLiteral("error"); }), 0);
    for (const QStringList& row : *rows) {
        ASSERT_EQ(row.size(), header.size());
        if (row.value(1) == QStringLiteral("no answer")) {
            EXPECT_EQ(row.mid(2), QStringList(header.size() - 2, QString()));
        }
    }
    for (const qint64 gap : GapsBetween(*rows, QStringLiteral("no answer"))) {
        EXPECT_GE(gap, 4000);
        EXPECT_LE(gap, 6500);
    }
}
