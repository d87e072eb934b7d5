// ctest-label: integration
// The monitor record against korva-devsim, read back with Python's csv module: one row per
// poll in the columns of CMonitorCsv, failed polls as rows of state "error" whose device cells
// are empty, a row of state "no answer" for each attempt of a silent device, texts with commas
// and quotes intact, values that read the same in every display language, and a file that
// cannot be written refused.

#include "CsvFile.h"
#include "ScopedDisplayLanguage.h"
#include "TestProfile.h"
#include "../modbus/DevsimProcess.h"
#include "../modbus/ModbusTestSupport.h"
#include "../modbus/ScopedTcpWatchdogTime.h"

#include "connection/CMonitorCsv.h"
#include "connection/CMonitorPoll.h"
#include "connection/CMonitorRecorder.h"
#include "foundation/CPrivateException.h"
#include "modbus/CModbusInterface.h"
#include "model/CDevInterface.h"
#include "model/CDevM_VKxxC.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTemporaryDir>

using csv_test::ReadCsv;
using modbus_test::DevsimProcess;

namespace {

// The 920 MHz model's record: its status values, then the words and the round trip.
const QStringList k920Columns{
    "time", "state", "model", "serial", "firmver", "tag", "w920firmver", "mac", "rpanid", "rch", "rsadrs", "rnetname",
    "actled", "lonlyled", "rssi", "tx485ok", "rx485ok", "rx485err", "coils", "inputs", "status25502", "mode1100",
    "roundtrip_ms"};

class MonitorRecord : public ::testing::Test {
protected:
    std::unique_ptr<DevsimProcess> StartDevice(const QStringList& arguments)
    {
        auto devsim = DevsimProcess::StartTcp(arguments);
        client.SetComSettings(devsim->TcpSettings());
        return devsim;
    }

    TestProfile profile;
    CModbusInterface client;
    QTemporaryDir directory;
};

} // namespace

TEST_F(MonitorRecord, OneRowPerPollReadBackByAnotherReader)
{
    // Requests 40 to 42 fail, more than the client's retry covers: one poll fails.
    auto devsim = StartDevice({"--code", "6014", "--coils", "0x0005", "--sweep", "1317:-90:-40:10", "--fault", "exception:4@40",
                               "--fault", "exception:4@41", "--fault", "exception:4@42"});
    // A tag with a comma, quotes and a Japanese text: the cells must come back whole.
    const QByteArray tag = QStringLiteral("Line 3, \"north\" 北").toUtf8();
    {
        std::vector<std::uint16_t> words(16, 0);
        for (int i = 0; i < tag.size(); ++i)
            words[static_cast<std::size_t>(i / 2)] |= static_cast<std::uint16_t>(static_cast<std::uint8_t>(tag[i]) << (i % 2 ? 8 : 0));
        client.Open();
        client.WriteMultipleRegisters(9628, 16, words);
        client.Close();
    }

    const QString path = directory.filePath(QStringLiteral("record.csv"));
    CMonitorPoll poll(client);
    std::vector<MonitorSnapshot> polls;
    {
        CMonitorRecorder recorder(path);
        for (int k = 0; k < 10; ++k) {
            poll.PollTask();
            polls.push_back(poll.GetSnapshot());
            recorder.Append(polls.back());
        }
        EXPECT_EQ(recorder.GetRowCount(), 10);
    }

    const auto rows = ReadCsv(path);
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), polls.size() + 1);
    // The first poll reached the device: its model gave the columns.
    ASSERT_EQ(polls.front().state, MonitorOk);
    EXPECT_EQ(rows->front(), k920Columns);
    const auto column = [](const char* name) { return static_cast<qsizetype>(k920Columns.indexOf(QString::fromLatin1(name))); };

    int failed = 0;
    QDateTime previous;
    for (std::size_t k = 0; k < polls.size(); ++k) {
        const QStringList& row = (*rows)[k + 1];
        SCOPED_TRACE("poll " + std::to_string(k));
        ASSERT_EQ(row.size(), k920Columns.size());
        const QDateTime time = QDateTime::fromString(row[0], Qt::ISODateWithMs);
        EXPECT_TRUE(time.isValid() && time.timeSpec() == Qt::UTC) << row[0].toStdString();
        EXPECT_TRUE(row[0].endsWith(u'Z'));
        EXPECT_TRUE(!previous.isValid() || time >= previous);
        previous = time;
        EXPECT_EQ(row[column("roundtrip_ms")], QString::number(polls[k].roundTrip.count()));
        if (polls[k].state == MonitorFailed) {
            ++failed;
            EXPECT_EQ(row[1], QStringLiteral("error"));
            // Nothing is known of the device: no old values, no zeros.
            for (const char* name : {"model", "rssi", "tx485ok", "coils", "status25502"})
                EXPECT_EQ(row[column(name)], QString()) << name;
            continue;
        }
        EXPECT_EQ(row[1], QStringLiteral("ok"));
        EXPECT_EQ(row[column("tag")], QString::fromUtf8(tag));
        EXPECT_EQ(row[column("rssi")], polls[k].model->GetParameter(u"rssi").GetText());
        EXPECT_EQ(row[column("coils")], QStringLiteral("5"));
        EXPECT_EQ(row[column("firmver")], QStringLiteral("1.0.0"));
    }
    EXPECT_EQ(failed, 1);
}

// The device falls silent: each of the client's three attempts gets its own row as it ends, with
// only its time, before the row of the poll that failed after them.
TEST_F(MonitorRecord, EachAttemptWithoutAnAnswerHasARowOfItsOwn)
{
    const modbus_test::ScopedTcpWatchdogTime watchdog(std::chrono::milliseconds(1000));
    auto devsim = StartDevice({"--code", "6014"});
    auto silent = DevsimProcess::StartTcp({"--code", "6014", "--fault", "silence"});
    const QString path = directory.filePath(QStringLiteral("record.csv"));
    CMonitorPoll poll(client);
    {
        CMonitorRecorder recorder(path);
        poll.SetNoAnswerListener([&](const QDateTime& at) { recorder.AppendNoAnswer(at, poll.GetSnapshot().model.get()); });
        poll.PollTask();
        recorder.Append(poll.GetSnapshot());
        client.SetComSettings(silent->TcpSettings());
        poll.PollTask();
        recorder.Append(poll.GetSnapshot());
        EXPECT_EQ(recorder.GetRowCount(), 5);
    }

    const auto rows = ReadCsv(path);
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 6u);
    // The columns are the device's, from the poll that reached it.
    EXPECT_EQ(rows->front(), k920Columns);
    QStringList states;
    QDateTime previous;
    for (std::size_t k = 1; k < rows->size(); ++k) {
        const QStringList& row = (*rows)[k];
        ASSERT_EQ(row.size(), k920Columns.size()) << "row " << k;
        states << row[1];
        const QDateTime time = QDateTime::fromString(row[0], Qt::ISODateWithMs);
        EXPECT_TRUE(time.isValid() && (!previous.isValid() || time >= previous)) << row[0].toStdString();
        previous = time;
        if (row[1] == QStringLiteral("no answer")) {
            EXPECT_EQ(row.mid(2), QStringList(k920Columns.size() - 2, QString())) << "row " << k;
        }
    }
    EXPECT_EQ(states, (QStringList{"ok", "no answer", "no answer", "no answer", "error"}));
}

// A record whose device never answered starts with the fixed columns, and its first row is the
// first attempt's.
TEST_F(MonitorRecord, ARecordCanStartWithAnAttemptWithoutAnAnswer)
{
    const QString path = directory.filePath(QStringLiteral("record.csv"));
    const QDateTime at = QDateTime::fromString(QStringLiteral("2026-05-04T10:11:12.345Z"), Qt::ISODateWithMs);
    {
        CMonitorRecorder recorder(path);
        recorder.AppendNoAnswer(at, nullptr);
    }
    const auto rows = ReadCsv(path);
    ASSERT_TRUE(rows);
    EXPECT_EQ(*rows, (std::vector<QStringList>{
                         {"time", "state", "coils", "inputs", "status25502", "mode1100", "roundtrip_ms"},
                         {"2026-05-04T10:11:12.345Z", "no answer", "", "", "", "", ""},
                     }));
}

TEST_F(MonitorRecord, AFileThatCannotBeWrittenIsRefused)
{
    EXPECT_THROW(CMonitorRecorder(directory.filePath(QStringLiteral("no-such-directory/record.csv"))), CPrivateException);
}

// A record made where the window shows Japanese reads as one made in English: a lamp state is
// its English text, the signal strength its number even where the window shows "out of range"
// in the display language.
TEST(MonitorRecordValues, ReadTheSameInEveryDisplayLanguage)
{
    MonitorSnapshot snapshot;
    snapshot.state = MonitorOk;
    snapshot.model = std::make_shared<CDevM_VKxxC>();
    snapshot.model->GetParameter(u"actled").SetValue(2);
    snapshot.model->GetParameter(u"rssi").SetValue(-120);
    snapshot.endedAt = QDateTime::currentDateTimeUtc();
    const CMonitorCsv csv(snapshot.model.get());
    const auto column = [&](const char* name) { return static_cast<qsizetype>(csv.Header().indexOf(QString::fromLatin1(name))); };

    const QStringList english = csv.Row(snapshot);
    EXPECT_EQ(english[column("actled")], QStringLiteral("Blinking"));
    EXPECT_EQ(english[column("rssi")], QStringLiteral("-120"));
    const ScopedDisplayLanguage japanese(QStringLiteral("Japanese.lng"));
    ASSERT_NE(snapshot.model->GetParameter(u"actled").GetText(), QStringLiteral("Blinking"));
    EXPECT_EQ(csv.Row(snapshot), english);
}
