// ctest-label: unit
// The core of a fleet write outside the device exchange: the per-device table as a CSV file,
// the plan check's exemptions, and which jobs the runner lets run side by side.

#include "app/CFleetRunner.h"
#include "app/FleetPlanCheck.h"
#include "app/ModelChoice.h"
#include "app/PerDeviceTable.h"
#include "foundation/CPrivateException.h"
#include "model/CDevInterface.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>

namespace {

QString WriteTable(const QTemporaryDir& dir, const QByteArray& bytes)
{
    const QString path = QDir(dir.path()).filePath(QStringLiteral("table.csv"));
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bytes);
    return path;
}

} // namespace

// Quoted cells keep commas, quotes and line breaks; a byte-order mark, CRLF line ends, blank
// lines and blanks inside the target do not matter.
TEST(PerDeviceTable, ReadsQuotedCellsAndLineEnds)
{
    QTemporaryDir dir;
    const QString path = WriteTable(dir, "\xEF\xBB\xBFtarget,tag,ipadrs\r\n"
                                         "tcp  10.0.0.5:502,\"pump 1, \"\"north\"\"\",10.0.1.5\r\n"
                                         "\r\n"
                                         "direct 02:4b:56:00:00:01,\"two\nlines\",\n");
    const PerDeviceTable table = LoadPerDeviceTable(path);
    EXPECT_EQ(table.names, (QStringList{"tag", "ipadrs"}));
    ASSERT_EQ(table.rows.size(), 2u);
    EXPECT_EQ(table.rows[0].first, QStringLiteral("tcp 10.0.0.5:502"));
    EXPECT_EQ(table.rows[0].second, (QStringList{"pump 1, \"north\"", "10.0.1.5"}));
    EXPECT_EQ(table.rows[1].first, QStringLiteral("direct 02:4b:56:00:00:01"));
    EXPECT_EQ(table.rows[1].second, (QStringList{"two\nlines", ""}));
}

TEST(PerDeviceTable, RefusesWhatIsNoTable)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("table.csv"));
    struct Row {
        QByteArray bytes;
        QString message;
    };
    const std::vector<Row> rows = {
        {"device,tag\ntcp a:1,x\n", CPrivateException("fleet.tablehead", path).ErrorText()},
        {"target\ntcp a:1\n", CPrivateException("fleet.tablehead", path).ErrorText()},
        {"", CPrivateException("fleet.tablehead", path).ErrorText()},
        {"target,tag\ntcp a:1,x\ntcp b:1,x,y\n", CPrivateException("fleet.tableform", path, 3).ErrorText()},
        {"target,tag\ntcp a:1,x\n\ntcp b:1,\"open\n", CPrivateException("fleet.tableform", path, 4).ErrorText()},
        {"target,tag\ntcp a:1,x\ntcp  a:1,y\n", CPrivateException("fleet.tabletwice", path, "tcp a:1").ErrorText()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.bytes.toStdString());
        WriteTable(dir, row.bytes);
        try {
            LoadPerDeviceTable(path);
            ADD_FAILURE() << "accepted";
        } catch (const CPrivateException& error) {
            EXPECT_EQ(error.ErrorText(), row.message);
        }
    }
    try {
        LoadPerDeviceTable(QDir(dir.path()).filePath(QStringLiteral("missing.csv")));
        ADD_FAILURE() << "accepted";
    } catch (const CPrivateException& error) {
        EXPECT_EQ(error.ErrorText(), CPrivateException("fleet.tableread", QDir(dir.path()).filePath(QStringLiteral("missing.csv"))).ErrorText());
    }
}

// An empty tag and the unset address are no clash; read-only tags are never compared.
TEST(FleetPlanCheck, LeavesUnsetValuesAlone)
{
    const auto first = CreateChosenModel(0);
    const auto second = CreateChosenModel(0);
    for (const auto& set : {first, second}) {
        set->GetParameter(u"tag").SetText(QString());
        set->GetParameter(u"ipadrs").SetText(QStringLiteral("0.0.0.0"));
    }
    const std::vector<FleetPlanEntry> plan = {{"a", first.get()}, {"b", second.get()}};
    EXPECT_NO_THROW(CheckFleetPlan(plan));

    second->GetParameter(u"ipadrs").SetText(QStringLiteral("10.0.0.1"));
    first->GetParameter(u"ipadrs").SetText(QStringLiteral("10.0.0.1"));
    EXPECT_THROW(CheckFleetPlan(plan), CPrivateException);
}

// Every device of the plan needs its row, and the table names no other; a cell with a blank at
// an end is refused, one inside a value is not. All faults are told at once, in table order,
// then in the plan's order.
TEST(FleetPlanCheck, TheTableHasOneCleanRowPerDevice)
{
    const QStringList targets = {"tcp a:1", "tcp b:1", "tcp c:1"};
    const auto table = [](std::vector<std::pair<QString, QStringList>> rows) {
        return PerDeviceTable{{"tag", "ipadrs"}, std::move(rows)};
    };
    struct Case {
        const char* what;
        PerDeviceTable table;
        QStringList faults;
    };
    const std::vector<Case> cases = {
        {"a row each", table({{"tcp a:1", {"pump 1", "10.0.0.1"}}, {"tcp b:1", {"pump 2", ""}}, {"tcp c:1", {"", "10.0.0.3"}}}), {}},
        {"one device without a row", table({{"tcp a:1", {"pump 1", "10.0.0.1"}}, {"tcp c:1", {"pump 3", "10.0.0.3"}}}),
         {CPrivateException("fleet.norow", "tcp b:1").ErrorText()}},
        {"blanks at the ends of cells",
         table({{"tcp a:1", {" pump 1", "10.0.0.1"}}, {"tcp b:1", {"pump 2", "10.0.0.2\t"}}, {"tcp c:1", {"pump 3", "10.0.0.3"}}}),
         {CPrivateException("fleet.cellblank", "tcp a:1", "tag", " pump 1").ErrorText(),
          CPrivateException("fleet.cellblank", "tcp b:1", "ipadrs", "10.0.0.2\t").ErrorText()}},
        {"a row for another device, and devices without one", table({{"tcp x:1", {"pump 1 ", "10.0.0.1"}}}),
         {CPrivateException("cli.apply.notarget", "tcp x:1").ErrorText(),
          CPrivateException("fleet.cellblank", "tcp x:1", "tag", "pump 1 ").ErrorText(),
          CPrivateException("fleet.norow", "tcp a:1").ErrorText(), CPrivateException("fleet.norow", "tcp b:1").ErrorText(),
          CPrivateException("fleet.norow", "tcp c:1").ErrorText()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            CheckPerDeviceTable(targets, c.table);
            EXPECT_TRUE(c.faults.isEmpty()) << "accepted";
        } catch (const CPrivateException& error) {
            EXPECT_EQ(error.ErrorText(), c.faults.join(u'\n'));
        }
    }
}

// Jobs of one lane never overlap, the limit holds, and jobs without a lane do run side by side.
TEST(FleetRunner, KeepsEachLaneToOneJobWithinTheLimit)
{
    std::mutex guard;
    std::map<QString, int> running;
    std::map<QString, int> most;
    int total = 0;
    int mostTotal = 0;
    std::vector<CFleetRunner::Job> jobs;
    for (int i = 0; i < 12; ++i) {
        const QString lane = i % 3 == 0 ? QStringLiteral("serial /dev/ttyS0") : i % 3 == 1 ? QStringLiteral("direct") : QString();
        jobs.push_back({lane, [&, lane] {
                            {
                                const std::lock_guard lock(guard);
                                mostTotal = std::max(mostTotal, ++total);
                                most[lane] = std::max(most[lane], ++running[lane]);
                            }
                            std::this_thread::sleep_for(std::chrono::milliseconds(20));
                            const std::lock_guard lock(guard);
                            --total;
                            --running[lane];
                        }});
    }
    CFleetRunner runner(4);
    const std::vector<bool> started = runner.Run(jobs);
    EXPECT_EQ(std::count(started.begin(), started.end(), true), 12);
    EXPECT_EQ(most[QStringLiteral("serial /dev/ttyS0")], 1);
    EXPECT_EQ(most[QStringLiteral("direct")], 1);
    EXPECT_GT(most[QString()], 1);
    EXPECT_LE(mostTotal, 4);
}

// After Stop no job starts; the ones running end as they do.
TEST(FleetRunner, StartsNothingAfterStop)
{
    CFleetRunner runner(2);
    std::atomic<int> ran{0};
    std::vector<CFleetRunner::Job> jobs;
    for (int i = 0; i < 6; ++i)
        jobs.push_back({QString(), [&] {
                            if (++ran == 2)
                                runner.Stop();
                            std::this_thread::sleep_for(std::chrono::milliseconds(20));
                        }});
    const std::vector<bool> started = runner.Run(jobs);
    EXPECT_EQ(ran.load(), 2);
    EXPECT_EQ(started, (std::vector<bool>{true, true, false, false, false, false}));
}
