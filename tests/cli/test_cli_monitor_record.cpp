// ctest-label: integration
// korva-cli monitor --csv against korva-devsim: the record of a run killed while it records is
// still a CSV file whose every row is whole, one per poll the command had made; a file that
// cannot be created ends the command with the file error before any request.

#include "CliProcess.h"
#include "../connection/CsvFile.h"
#include "../modbus/ModbusTestSupport.h"

#include "../app/DevsimRequestLog.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>

using cli_test::CliEnvironment;
using cli_test::RunCli;
using csv_test::ReadCsv;
using modbus_test::DevsimProcess;

TEST(CliMonitorRecord, AKillWhileRecordingLeavesAReadableFile)
{
    QTemporaryDir directory;
    const CliEnvironment environment(directory.path());
    DevsimProcess devsim({"--tcp", "127.0.0.1:0", "--verbose", "--code", "6014", "--sweep", "1317:-90:-40:10"});
    const QString port = devsim.TcpPort();
    ASSERT_FALSE(port.isEmpty());
    const QString path = directory.filePath(QStringLiteral("record.csv"));

    // RunCli kills the command with SIGKILL when the time is up: no handler, no clean end.
    const auto result = RunCli({"monitor", "--tcp", "127.0.0.1:" + port, "--csv", path}, std::chrono::seconds(4));
    EXPECT_EQ(result.exitCode, -1) << result.err.toStdString();

    const auto rows = ReadCsv(path);
    ASSERT_TRUE(rows);
    ASSERT_GE(rows->size(), 4u);
    const QStringList& header = rows->front();
    EXPECT_EQ(header.mid(0, 2), (QStringList{"time", "state"}));
    EXPECT_TRUE(header.contains(QStringLiteral("rssi")));
    EXPECT_EQ(header.back(), QStringLiteral("roundtrip_ms"));
    QStringList signal;
    for (std::size_t k = 1; k < rows->size(); ++k) {
        const QStringList& row = (*rows)[k];
        ASSERT_EQ(row.size(), header.size()) << "row " << k;
        EXPECT_EQ(row[1], QStringLiteral("ok"));
        signal << row[header.indexOf(QStringLiteral("rssi"))];
    }
    // Each row is a poll the device served: the sweep moved between them.
    EXPECT_NE(signal.front(), signal.back());
    const std::vector<app_test::DevsimRequest> requests = app_test::ServedRequests(devsim);
    const auto served = std::count_if(requests.begin(), requests.end(), [](const app_test::DevsimRequest& request) {
        return request.function == 3 && request.address == 9600;
    });
    // At most the poll under way when the kill came is missing.
    EXPECT_GE(static_cast<long>(rows->size()) - 1, static_cast<long>(served) - 1);
}

TEST(CliMonitorRecord, AnUnwritableFileEndsTheCommandFirst)
{
    QTemporaryDir directory;
    const CliEnvironment environment(directory.path());
    DevsimProcess devsim({"--tcp", "127.0.0.1:0", "--verbose", "--code", "6014"});
    const QString port = devsim.TcpPort();
    const auto result = RunCli({"monitor", "--tcp", "127.0.0.1:" + port, "--csv", directory.filePath("missing/record.csv")});
    EXPECT_EQ(result.exitCode, 3) << result.err.toStdString();
    EXPECT_TRUE(result.err.contains(QStringLiteral("missing/record.csv"))) << result.err.toStdString();
    EXPECT_TRUE(app_test::ServedRequests(devsim).empty());
}
