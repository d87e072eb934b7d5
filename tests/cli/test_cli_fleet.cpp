// ctest-label: integration
// korva-cli diff and apply against korva-devsim on loopback: a fleet of TCP devices served by
// one simulator, a device of another model in a second one, and Direct devices found by
// discovery. What reaches each device is read from the simulator's request report.

#include "../app/DevsimRequestLog.h"
#include "CliProcess.h"
#include "TestProfile.h"

#include "app/ConfigurationFile.h"
#include "app/ModelChoice.h"
#include "foundation/CPrivateException.h"
#include "model/CDevInterface.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <csignal>

using app_test::DevsimRequest;
using app_test::ServedRequests;
using app_test::TcpDeviceSource;
using app_test::WritesAmong;
using cli_test::CliEnvironment;
using cli_test::CliResult;
using cli_test::RunCli;
using modbus_test::ChildProcess;
using modbus_test::DevsimProcess;

namespace {

// Registry row of the VK20E; it has 7 parameters with registers, so each device write sends 7
// parameter requests.
constexpr int kWiredLan = 0; // VK20E: tag and IP address, 7 parameters with registers
// Registry row of the VK20C, whose product code is 6014.
constexpr int kWireless920 = 18;

// Each test gets its own profile, a CLI environment built from it, and a temporary directory;
// profile stays declared first, since environment's initializer reads profile.Path().
class CliFleet : public ::testing::Test {
protected:
    QString Path(const QString& name) const { return QDir(files.path()).filePath(name); }

    // A simulator serving `count` TCP devices; their "tcp HOST:PORT" targets go to `targets`.
    std::unique_ptr<DevsimProcess> StartFleet(int count, const QStringList& arguments, QStringList& targets)
    {
        // Port 0 lets the system pick the listening port; one simulator process serves all count
        // devices, each on its own address.
        auto devsim = std::make_unique<DevsimProcess>(
            QStringList{"--tcp", "127.0.0.1:0", "--devices", QString::number(count), "--verbose"} + arguments);
        // One "tcp: ADDRESS" line is awaited per device; an empty match means the simulator never
        // announced it, and the test goes on with an empty address after the failed check.
        for (int i = 0; i < count; ++i) {
            const QString address = devsim->WaitForLine(QRegularExpression(QStringLiteral("^tcp: (.+)$")), i);
            EXPECT_FALSE(address.isEmpty()) << devsim->Output().toStdString();
            // Targets take the form of a targets-file line, "tcp HOST:PORT"; the --tcp option
            // takes only the part after the blank.
            targets << QStringLiteral("tcp ") + address;
        }
        return devsim;
    }

    // A failed ASSERT here returns only from this helper, not from the test; the file is closed
    // when QFile goes out of scope.
    void WriteFile(const QString& name, const QString& text) const
    {
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
    }

    TestProfile profile;
    CliEnvironment environment{profile.Path()};
    QTemporaryDir files;
};

std::string Describe(const CliResult& result)
{
    return QStringLiteral("exit %1\nout: %2\nerr: %3").arg(result.exitCode).arg(result.out, result.err).toStdString();
}

// Returns the "devices" array of a JSON report, or an empty array when stdout is not a JSON
// object.
QJsonArray ReportedDevices(const CliResult& result)
{
    return QJsonDocument::fromJson(result.out.toUtf8()).object().value(QStringLiteral("devices")).toArray();
}

// The requests of a device write of `set`: the identity, register 1000 to 1, each parameter
// with registers in table order, register 1000 to 0.
std::vector<DevsimRequest> WriteSequenceOf(const CDevInterface& set)
{
    // Requests with function 3 are reads and carry no words; those with 16 are writes and carry
    // the words written.
    std::vector<DevsimRequest> sequence = {{3, 9600, {}}, {3, 9617, {}}, {16, 1000, {1}}};
    for (int index = 0; index < set.GetCount(); ++index) {
        const CParValue& value = set.GetAt(index).GetValue();
        // Parameters without registers, such as captions, send nothing and are left out of the
        // sequence.
        if (value.GetCount() != 0)
            sequence.push_back({16, value.GetAddress(), {value.GetWords().begin(), value.GetWords().end()}});
    }
    sequence.push_back({16, 1000, {0}});
    return sequence;
}

void ExpectSameRequests(const std::vector<DevsimRequest>& served, const std::vector<DevsimRequest>& expected)
{
    // Sizes are asserted first so the loop can index both vectors; a failure returns only from
    // this helper.
    ASSERT_EQ(served.size(), expected.size());
    for (std::size_t i = 0; i < served.size(); ++i) {
        // Each field names the request index, so the first divergence is easy to place.
        EXPECT_EQ(served[i].function, expected[i].function) << "request " << i;
        EXPECT_EQ(served[i].address, expected[i].address) << "request " << i;
        EXPECT_EQ(served[i].words, expected[i].words) << "request " << i;
    }
}

} // namespace

// A device equal to the file, the same device changed, and two files: the differing parameters
// with both values, exit 5 when anything differs.
TEST_F(CliFleet, DiffListsTheParametersThatDiffer)
{
    QStringList targets;
    auto devsim = StartFleet(1, {"--code", "6014"}, targets);
    // section keeps "HOST:PORT" after "tcp " for the --tcp option.
    const QString tcp = targets.front().section(u' ', 1);
    // Reading the device first gives a file equal to it.
    ASSERT_EQ(RunCli({"read", "--tcp", tcp, "-o", Path("device.cfg")}).exitCode, 0);

    const CliResult equal = RunCli({"diff", Path("device.cfg"), "--tcp", tcp});
    EXPECT_EQ(equal.exitCode, 0) << Describe(equal);
    // No difference: exit 0 and nothing printed.
    EXPECT_TRUE(equal.out.isEmpty()) << Describe(equal);

    ASSERT_EQ(RunCli({"set", Path("device.cfg"), "tag=pump 7", "netname=north", "-o", Path("edited.cfg")}).exitCode, 0);
    const CliResult changed = RunCli({"diff", Path("edited.cfg"), "--tcp", tcp});
    EXPECT_EQ(changed.exitCode, 5) << Describe(changed);
    // Three columns headed parameter, the file's path and device. The second column is padded to
    // the path's width, so "pump 7", 6 characters, is followed by the path length minus 6 blanks,
    // 24 for a 30-character path. The device's netname is empty, and the line ends after north
    // with no trailing blanks.
    EXPECT_EQ(changed.out.toStdString(), QStringLiteral("parameter  %1  device\n"
                                                        "tag        pump 7%2  test-tag\n"
                                                        "netname    north\n")
                                             .arg(Path("edited.cfg"), QString(Path("edited.cfg").size() - 6, u' '))
                                             .toStdString());

    const CliResult files = RunCli({"diff", Path("device.cfg"), Path("edited.cfg"), "--json"});
    EXPECT_EQ(files.exitCode, 5) << Describe(files);
    // Two VK20C files: sameModel is true, and differences give name, first and second in argument
    // order, netname empty on the first side.
    const QJsonObject report = QJsonDocument::fromJson(files.out.toUtf8()).object();
    EXPECT_TRUE(report.value("sameModel").toBool());
    // Compared as compact JSON text, which shows both arrays in a failure message; the entries
    // must come in this order.
    EXPECT_EQ(QJsonDocument(report.value("differences").toArray()).toJson(QJsonDocument::Compact).toStdString(),
              QJsonDocument(QJsonArray{QJsonObject{{"name", "tag"}, {"first", "test-tag"}, {"second", "pump 7"}},
                                       QJsonObject{{"name", "netname"}, {"first", ""}, {"second", "north"}}})
                  .toJson(QJsonDocument::Compact)
                  .toStdString());

    // Another model: its model row first, parameters only one side has shown against "(none)".
    SaveConfigurationFile(*CreateChosenModel(kWiredLan), Path("wired.cfg"));
    // A VK20E file against the VK20C read back: after the header comes a "(model)" row, then
    // parameters only one side has, shown against "(none)".
    const CliResult models = RunCli({"diff", Path("wired.cfg"), Path("device.cfg")});
    EXPECT_EQ(models.exitCode, 5) << Describe(models);
    const QStringList lines = models.out.split(u'\n');
    ASSERT_GE(lines.size(), 3);
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("(model)"))) << Describe(models);
    EXPECT_TRUE(models.out.contains(QRegularExpression(QStringLiteral("\nipadrs +192\\.168\\.0\\.1 +\\(none\\)\n")))) << Describe(models);

    // One file and no device is a command-line error, exit 2.
    const CliResult nothing = RunCli({"diff", Path("device.cfg")});
    EXPECT_EQ(nothing.exitCode, 2) << Describe(nothing);
}

// Six devices, each with its tag and address from the per-device table: every device sees
// exactly the write sequence of its own values, and the report lists all of them done.
TEST_F(CliFleet, ApplyWritesEveryDeviceItsOwnValues)
{
    QStringList targets;
    // Six VK20E devices in one simulator, all answering with product code 6001.
    auto devsim = StartFleet(6, {"--code", "6001"}, targets);
    SaveConfigurationFile(*CreateChosenModel(kWiredLan), Path("wired.cfg"));
    // The "# hall 2" line must be skipped as a comment, since exactly six devices are reported.
    WriteFile("devices.txt", QStringLiteral("# hall 2\n") + targets.join(u'\n') + u'\n');
    QString table = QStringLiteral("target,tag,ipadrs\n");
    for (int i = 0; i < 6; ++i)
        table += QStringLiteral("%1,\"pump %2, hall 2\",10.0.2.%3\n").arg(targets[i]).arg(i + 1).arg(10 + i);
    WriteFile("table.csv", table);

    // Three jobs run at once, yet the report keeps the order of the targets file.
    const CliResult result = RunCli({"apply", Path("wired.cfg"), "--targets", Path("devices.txt"), "--per-device",
                                     Path("table.csv"), "--jobs", "3", "--json"});
    ASSERT_EQ(result.exitCode, 0) << Describe(result);
    const QJsonArray reported = ReportedDevices(result);
    ASSERT_EQ(reported.size(), 6);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i + 1);
        const QJsonObject device = reported[i].toObject();
        EXPECT_EQ(device.value("target").toString(), targets[i]);
        EXPECT_EQ(device.value("model").toString(), QStringLiteral("VK20E"));
        EXPECT_EQ(device.value("result").toString(), QStringLiteral("done"));
        // written counts the parameter writes: all 7 of the VK20E.
        EXPECT_EQ(device.value("written").toInt(), 7);

        // The expected values are the file's with both per-device cells applied; the simulator
        // must have served exactly their write sequence, with devices numbered from 1.
        const auto expected = LoadConfigurationFile(Path("wired.cfg"));
        expected->GetParameter(u"tag").SetText(QStringLiteral("pump %1, hall 2").arg(i + 1));
        expected->GetParameter(u"ipadrs").SetText(QStringLiteral("10.0.2.%1").arg(10 + i));
        ExpectSameRequests(ServedRequests(*devsim, TcpDeviceSource(i + 1)), WriteSequenceOf(*expected));
    }

    // This second run writes all six devices again, so the request checks above must come before
    // it. Without --json it prints a header and one line per device, and nothing on stderr.
    const CliResult text = RunCli({"apply", Path("wired.cfg"), "--targets", Path("devices.txt"), "--per-device", Path("table.csv")});
    ASSERT_EQ(text.exitCode, 0) << Describe(text);
    const QStringList lines = text.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 7) << Describe(text);
    EXPECT_TRUE(lines[0].contains(QRegularExpression(QStringLiteral("^target +model +result +time$")))) << Describe(text);
    // A done line ends with the time as digits, a point and one digit.
    EXPECT_TRUE(lines[1].contains(QRegularExpression(QStringLiteral("^%1 +VK20E +done +\\d+\\.\\d$").arg(QRegularExpression::escape(targets[0])))))
        << Describe(text);
    EXPECT_TRUE(text.err.isEmpty()) << Describe(text);
}

// A device of another model is skipped without one write; a device that stops answering in the
// middle of its write is reported with how far it got; the others are written all the same.
TEST_F(CliFleet, ApplyGoesOnPastASkippedAndAFailingDevice)
{
    QStringList targets;
    // Device 2 answers its identity, the write mode and two parameters; then it drops the
    // connection at every request, the retries included.
    auto fleet = StartFleet(3, {"--code", "6001", "--fault", "close#2@6", "--fault", "close#2@7", "--fault", "close#2@8",
                                "--fault", "close#2@9"},
                            targets);
    QStringList other;
    auto wireless = StartFleet(1, {"--code", "6014"}, other);
    // A second simulator holds one VK20C; its target goes in at position 1, so the expected order
    // is done, skipped, failed, done.
    targets.insert(1, other.front());
    SaveConfigurationFile(*CreateChosenModel(kWiredLan), Path("wired.cfg"));
    WriteFile("devices.txt", targets.join(u'\n'));
    // The table has a row for each of the four targets, the VK20C's included.
    WriteFile("table.csv", QStringLiteral("target,tag,ipadrs\n%1,a,10.0.0.1\n%2,x,10.0.0.9\n%3,b,10.0.0.2\n%4,c,10.0.0.3\n")
                               .arg(targets[0], targets[1], targets[2], targets[3]));

    const CliResult result = RunCli({"apply", Path("wired.cfg"), "--targets", Path("devices.txt"), "--per-device",
                                     Path("table.csv"), "--json"});
    // Exit 1 when any device did not end done.
    EXPECT_EQ(result.exitCode, 1) << Describe(result);
    const QJsonArray reported = ReportedDevices(result);
    ASSERT_EQ(reported.size(), 4) << Describe(result);
    EXPECT_EQ(reported[0].toObject().value("result").toString(), QStringLiteral("done"));
    const QJsonObject skipped = reported[1].toObject();
    EXPECT_EQ(skipped.value("result").toString(), QStringLiteral("skipped"));
    EXPECT_EQ(skipped.value("model").toString(), QStringLiteral("VK20C"));
    EXPECT_EQ(skipped.value("message").toString(), CPrivateException("diffdev").ErrorText());
    // The VK20C answered requests, at least its identity, but received no write.
    EXPECT_TRUE(WritesAmong(ServedRequests(*wireless)).empty());
    EXPECT_FALSE(ServedRequests(*wireless).empty());

    const QJsonObject failed = reported[2].toObject();
    EXPECT_EQ(failed.value("result").toString(), QStringLiteral("failed"));
    // Two of seven parameters went through and the device was left in write mode; the message ends
    // with both facts on two lines.
    EXPECT_EQ(failed.value("written").toInt(), 2);
    EXPECT_TRUE(failed.value("writeMode").toBool());
    EXPECT_TRUE(failed.value("message").toString().endsWith(CPrivateException("cli.written", 2, 7).ErrorText() + u'\n'
                                                            + CPrivateException("cli.writemode").ErrorText()))
        << Describe(result);
    EXPECT_EQ(reported[3].toObject().value("result").toString(), QStringLiteral("done"));
    // The last device still finished: its final request set register 1000 back to 0.
    EXPECT_EQ(ServedRequests(*fleet, TcpDeviceSource(3)).back().words, std::vector<std::uint16_t>{0});
    // stderr names the failed target.
    EXPECT_TRUE(result.err.contains(targets[2] + QStringLiteral(": "))) << Describe(result);
}

// A plan that cannot be right is refused whole before any device hears a request: two devices
// with one address or one tag, a value that set would refuse, a row for a device not listed, a
// device without a row (it would take the file's own address, which may be another device's),
// a cell with a blank at an end.
TEST_F(CliFleet, ApplyRefusesABadPlanBeforeAnyRequest)
{
    QStringList targets;
    auto devsim = StartFleet(3, {"--code", "6001"}, targets);
    auto wired = CreateChosenModel(kWiredLan);
    // A device without a tag cell keeps "pump" from the file, which the sametag row relies on.
    wired->GetParameter(u"tag").SetText(QStringLiteral("pump"));
    SaveConfigurationFile(*wired, Path("wired.cfg"));
    WriteFile("devices.txt", targets.join(u'\n'));
    struct Row {
        QString table;
        QString message;
    };
    // Each table holds %1 to %3, filled with the targets at the loop; the notarget row adds a
    // target absent from devices.txt. The sametag row reports the first device against each later
    // one, one message per line.
    const std::vector<Row> rows = {
        {QStringLiteral("target,tag,ipadrs\n%1,a,10.0.0.1\n%2,b,10.0.0.2\n%3,c,10.0.0.1\n"),
         CPrivateException("fleet.sameip", "10.0.0.1", targets[0], targets[2]).ErrorText()},
        {QStringLiteral("target,ipadrs\n%1,10.0.0.1\n%2,10.0.0.2\n%3,10.0.0.3\n"),
         CPrivateException("fleet.sametag", "pump", targets[0], targets[1]).ErrorText() + u'\n'
             + CPrivateException("fleet.sametag", "pump", targets[0], targets[2]).ErrorText()},
        {QStringLiteral("target,tag,ipadrs\n%1,a,10.0.0.1\n%2,b,10.0.0.256\n%3,c,10.0.0.3\n"),
         targets[1] + QStringLiteral(": ") + CPrivateException("iperr", "IP address").ErrorText()},
        {QStringLiteral("target,tag,ipadrs\n%1,a,10.0.0.1\n%2,b,10.0.0.2\n%3,c,10.0.0.3\ntcp 127.0.0.1:1,d,10.0.0.4\n"),
         CPrivateException("cli.apply.notarget", "tcp 127.0.0.1:1").ErrorText()},
        {QStringLiteral("target,tag,ipadrs\n%1,a,10.0.0.1\n%2,b,10.0.0.2\n"),
         CPrivateException("fleet.norow", targets[2]).ErrorText()},
        {QStringLiteral("target,tag,ipadrs\n%1,a,10.0.0.1\n%2, pump 2,10.0.0.2\n%3,c,10.0.0.3\n"),
         CPrivateException("fleet.cellblank", targets[1], "tag", " pump 2").ErrorText()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.message.toStdString());
        WriteFile("table.csv", row.table.arg(targets[0], targets[1], targets[2]));
        const CliResult result = RunCli({"apply", Path("wired.cfg"), "--targets", Path("devices.txt"), "--per-device", Path("table.csv")});
        // Every bad plan exits 4 with exactly its message on stderr and nothing on stdout.
        EXPECT_EQ(result.exitCode, 4) << Describe(result);
        EXPECT_EQ(result.err, row.message + u'\n') << Describe(result);
        EXPECT_TRUE(result.out.isEmpty()) << Describe(result);
    }
    // After all six plans, neither the default request source nor any source matching the tcp
    // pattern has seen a request.
    EXPECT_TRUE(ServedRequests(*devsim).empty() && ServedRequests(*devsim, QStringLiteral("tcp\\[\\d+\\]")).empty())
        << devsim->Output().toStdString();
}

// Command lines and files that are wrong end with their exit codes before any device is asked.
TEST_F(CliFleet, WrongCommandLinesAndFilesAreRefused)
{
    QStringList targets;
    auto devsim = StartFleet(1, {"--code", "6001"}, targets);
    SaveConfigurationFile(*CreateChosenModel(kWiredLan), Path("wired.cfg"));
    WriteFile("devices.txt", targets.front() + u'\n');
    WriteFile("bad.txt", QStringLiteral("tcp 127.0.0.1:1\nmodem 5551234\n"));
    WriteFile("twice.txt", targets.front() + u'\n' + targets.front() + u'\n');
    WriteFile("bad.csv", QStringLiteral("name,tag\n"));
    struct Row {
        QStringList arguments;
        int exitCode;
        QString message;
    };
    const QString tcp = targets.front().section(u' ', 1);
    // Exit 2 for command lines and targets files that do not parse, 3 for file errors, the bad
    // table head included. --targets with --all-direct gives the same message as no devices at
    // all, --jobs takes 1 to 64, --timeout goes only with --all-direct, and diff takes a second
    // file or a device, not both.
    const std::vector<Row> rows = {
        {{"apply", Path("wired.cfg")}, 2, "apply needs its devices"},
        {{"apply", Path("wired.cfg"), "--targets", Path("devices.txt"), "--all-direct"}, 2, "apply needs its devices"},
        {{"apply", Path("wired.cfg"), "--targets", Path("devices.txt"), "--jobs", "0"}, 2, "--jobs takes a number from 1 to 64"},
        {{"apply", Path("wired.cfg"), "--targets", Path("devices.txt"), "--timeout", "1"}, 2, "--timeout goes with --all-direct"},
        {{"apply", Path("wired.cfg"), "--targets", Path("bad.txt")}, 2, Path("bad.txt") + QStringLiteral(":2: a target is")},
        {{"apply", Path("wired.cfg"), "--targets", Path("twice.txt")}, 2, "is listed twice"},
        {{"apply", Path("wired.cfg"), "--targets", Path("missing.txt")}, 3, Path("missing.txt")},
        {{"apply", Path("missing.cfg"), "--targets", Path("devices.txt")}, 3, CPrivateException("illfileerr").ErrorText()},
        {{"apply", Path("wired.cfg"), "--targets", Path("devices.txt"), "--per-device", Path("bad.csv")}, 3,
         CPrivateException("fleet.tablehead", Path("bad.csv")).ErrorText()},
        {{"diff", Path("wired.cfg"), Path("wired.cfg"), "--tcp", tcp}, 2, "diff compares FILE with a device"},
        {{"diff", Path("wired.cfg"), Path("missing.cfg")}, 3, CPrivateException("illfileerr").ErrorText()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.arguments.join(u' ').toStdString());
        const CliResult result = RunCli(row.arguments);
        EXPECT_EQ(result.exitCode, row.exitCode) << Describe(result);
        EXPECT_TRUE(result.err.contains(row.message)) << Describe(result);
    }
    // None of the refused runs sent the simulator a request.
    EXPECT_TRUE(ServedRequests(*devsim).empty()) << devsim->Output().toStdString();
}

// A device that answers one parameter write without storing it: only the read-back sees it.
TEST_F(CliFleet, VerifyCatchesAWriteTheDeviceIgnored)
{
    QStringList targets;
    // Request 5 to device 2 is the second parameter, the IP address (register 1004).
    auto devsim = StartFleet(2, {"--code", "6001", "--fault", "ignore#2@5"}, targets);
    SaveConfigurationFile(*CreateChosenModel(kWiredLan), Path("wired.cfg"));
    WriteFile("devices.txt", targets.join(u'\n'));
    WriteFile("table.csv", QStringLiteral("target,tag,ipadrs\n%1,a,10.0.0.1\n%2,b,10.0.0.2\n").arg(targets[0], targets[1]));

    const CliResult result = RunCli({"apply", Path("wired.cfg"), "--targets", Path("devices.txt"), "--per-device",
                                     Path("table.csv"), "--verify", "--json"});
    // A mismatch found on read-back exits 1 like a failed write.
    EXPECT_EQ(result.exitCode, 1) << Describe(result);
    const QJsonArray reported = ReportedDevices(result);
    ASSERT_EQ(reported.size(), 2) << Describe(result);
    EXPECT_EQ(reported[0].toObject().value("result").toString(), QStringLiteral("done"));
    const QJsonObject mismatch = reported[1].toObject();
    EXPECT_EQ(mismatch.value("result").toString(), QStringLiteral("mismatch"));
    EXPECT_EQ(mismatch.value("message").toString(), CPrivateException("fleet.verifyerr", "ipadrs", "10.0.0.2", "192.168.0.1").ErrorText());
    // All 7 writes were answered; only --verify finds the one the device ignored.
    EXPECT_EQ(mismatch.value("written").toInt(), 7);
}

// Ctrl-C while the first devices wait for an answer: no further device starts, the running
// ones stop after the parameter they are writing, and the report says so.
TEST_F(CliFleet, InterruptStartsNoFurtherDeviceAndReports)
{
    QStringList targets;
    // Devices 1 and 2 each hold back their answer to request 4, keeping both busy when the
    // interrupt arrives.
    auto devsim = StartFleet(4, {"--code", "6001", "--fault", "delay:1500#1@4", "--fault", "delay:1500#2@4"}, targets);
    SaveConfigurationFile(*CreateChosenModel(kWiredLan), Path("wired.cfg"));
    WriteFile("devices.txt", targets.join(u'\n'));
    WriteFile("table.csv", QStringLiteral("target,tag,ipadrs\n%1,a,10.0.0.1\n%2,b,10.0.0.2\n%3,c,10.0.0.3\n%4,d,10.0.0.4\n")
                               .arg(targets[0], targets[1], targets[2], targets[3]));
    // Started as a child process so it can be signalled mid-run; with two jobs, devices 1 and 2
    // start first.
    ChildProcess apply(cli_test::CliProgram(), {"apply", Path("wired.cfg"), "--targets", Path("devices.txt"), "--per-device",
                                                Path("table.csv"), "--jobs", "2", "--json"});
    for (int device : {1, 2}) {
        // Waits until each running device has received a request beginning with these bytes, so
        // the signal arrives while both are in the middle of their writes.
        const QRegularExpression first(QStringLiteral("%1: request (01 10 25 9c)").arg(TcpDeviceSource(device)));
        ASSERT_FALSE(devsim->WaitForLine(first).isEmpty()) << devsim->Output().toStdString();
    }
    // SIGINT ends the run with exit 1.
    EXPECT_EQ(apply.Stop(SIGINT), 1);
    const QString output = apply.Output();
    // Only the text up to the last closing brace is parsed, so anything printed after the report
    // is ignored.
    const QJsonArray reported = QJsonDocument::fromJson(output.left(output.lastIndexOf(u'}') + 1).toUtf8())
                                    .object().value(QStringLiteral("devices")).toArray();
    ASSERT_EQ(reported.size(), 4) << output.toStdString();
    for (int i : {0, 1}) {
        EXPECT_EQ(reported[i].toObject().value("result").toString(), QStringLiteral("interrupted"));
        // Each running device stopped with one parameter written and still in write mode.
        EXPECT_EQ(reported[i].toObject().value("written").toInt(), 1);
        EXPECT_TRUE(reported[i].toObject().value("writeMode").toBool());
    }
    for (int i : {2, 3})
        EXPECT_EQ(reported[i].toObject().value("result").toString(), QStringLiteral("notstarted"));
    // Devices 3 and 4, reported notstarted, received no request at all.
    EXPECT_TRUE(ServedRequests(*devsim, TcpDeviceSource(3)).empty());
    EXPECT_TRUE(ServedRequests(*devsim, TcpDeviceSource(4)).empty());
}

// Three devices on one serial line, told apart by their unit: with jobs to spare they are still
// written one after another, each write whole before the next begins.
TEST_F(CliFleet, DevicesOnOneSerialLineAreWrittenInTurn)
{
    // One simulator on a pseudo-terminal; the three targets share its device path and differ only
    // in their unit number.
    DevsimProcess devsim({"--pty", "--code", "6001", "--verbose"});
    const QString pty = devsim.Endpoint(QStringLiteral("pty"));
    ASSERT_FALSE(pty.isEmpty()) << devsim.Output().toStdString();
    SaveConfigurationFile(*CreateChosenModel(kWiredLan), Path("wired.cfg"));
    WriteFile("devices.txt", QStringLiteral("serial %1 1\nserial %1 2\nserial %1 3\n").arg(pty));
    WriteFile("table.csv", QStringLiteral("target,tag,ipadrs\nserial %1 1,a,10.0.0.1\nserial %1 2,b,10.0.0.2\nserial %1 3,c,10.0.0.3\n").arg(pty));

    // Four jobs would leave room to write all three devices at once.
    const CliResult result = RunCli({"apply", Path("wired.cfg"), "--targets", Path("devices.txt"), "--per-device",
                                     Path("table.csv"), "--jobs", "4", "--json"});
    ASSERT_EQ(result.exitCode, 0) << Describe(result);
    EXPECT_EQ(ReportedDevices(result).size(), 3);
    QString units;
    static const QRegularExpression request(QStringLiteral("rtu: request ([0-9a-f]{2})"));
    // Each "rtu: request" line yields its first byte, the unit, turned into one digit character,
    // so units holds one character per request in arrival order; this works for units 1 to 9.
    // Eleven requests of unit 1, then of 2, then of 3 means no interleaving.
    for (auto it = request.globalMatch(app_test::DrainOutput(devsim)); it.hasNext();)
        units += QChar(u'0' + it.next().captured(1).toInt(nullptr, 16));
    // Identity, write mode, 7 parameters, write mode: 11 requests per device.
    EXPECT_EQ(units, QString(11, u'1') + QString(11, u'2') + QString(11, u'3'));
}

// --all-direct on loopback: every device that discovery finds is written with its row.
TEST_F(CliFleet, AllDirectWritesEveryDiscoveredDevice)
{
    // Three VK20C devices answering Direct discovery on loopback, each reporting the model text
    // VK20C-3RYG.
    DevsimProcess devsim({"--direct", "127.0.0.1:0", "--devices", "3", "--code", "6014", "--model-text", "VK20C-3RYG"});
    const QString endpoint = devsim.Endpoint(QStringLiteral("direct"));
    ASSERT_FALSE(endpoint.isEmpty()) << devsim.Output().toStdString();
    // The variable carries the endpoint's port, the part after the last ':', and is set in this
    // process before RunCli starts the CLI.
    qputenv("KORVA_DIRECT_LOOPBACK", endpoint.section(u':', -1).toLatin1());
    SaveConfigurationFile(*CreateChosenModel(kWireless920), Path("vk20c.cfg"));
    WriteFile("table.csv", QStringLiteral("target,tag\n"
                                          "direct 02:4b:56:00:00:01,north\n"
                                          "direct 02:4b:56:00:00:02,south\n"
                                          "direct 02:4b:56:00:00:03,east\n"));

    // No targets file: discovery with a 1-second timeout finds the devices, each matched to its
    // table row by MAC address, and --verify reads every write back.
    const CliResult result = RunCli({"apply", Path("vk20c.cfg"), "--all-direct", "--timeout", "1", "--per-device",
                                     Path("table.csv"), "--verify", "--json"});
    ASSERT_EQ(result.exitCode, 0) << Describe(result);
    const QJsonArray reported = ReportedDevices(result);
    ASSERT_EQ(reported.size(), 3) << Describe(result);
    const QStringList tags = {"north", "south", "east"};
    for (int i = 0; i < 3; ++i) {
        const QString mac = QStringLiteral("02:4b:56:00:00:0%1").arg(i + 1);
        // Device i is reported as the target with MAC address ending in 0i, the order the table
        // and the addresses share.
        EXPECT_EQ(reported[i].toObject().value("target").toString(), QStringLiteral("direct ") + mac);
        EXPECT_EQ(reported[i].toObject().value("result").toString(), QStringLiteral("done"));
        // Each device is read back by its MAC address into back.cfg, overwritten on each pass, and
        // must hold its own tag.
        ASSERT_EQ(RunCli({"read", "--direct", mac, "-o", Path("back.cfg")}).exitCode, 0);
        EXPECT_EQ(LoadConfigurationFile(Path("back.cfg"))->GetParameter(u"tag").GetText(), tags[i]);
    }
    // Removed after the last read, so later tests in this process run without it.
    qunsetenv("KORVA_DIRECT_LOOPBACK");
}
