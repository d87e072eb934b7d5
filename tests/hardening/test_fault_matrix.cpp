// ctest-label: integration faults
// The fault matrix: every misbehaviour korva-devsim can play, on each transport (Modbus TCP,
// RTU on a pseudo-terminal, Direct on loopback), against the three things the program does with
// a device: read all (CReadDeviceTask), write all (CWriteDeviceTask) and one monitor poll
// (CMonitorPoll), each run on the background executor as the windows run them.
//
// A row of kRows reads: with these --fault options (separated by spaces) on this transport,
// these operations end so:
//   Completed      the client recovers and the operation succeeds;
//   Failed         the user gets the client's message for the request the fault hit, with
//                  this detail (an exception answer's code comes from the fault text);
//   NotApplicable  the fault means nothing there (the detail says why); its cells are skipped
//                  with that reason, so that the table still shows the whole picture.
// `attempts` is how often the device saw the request the fault hit: 2 for a fault on one
// request that the retry gets past, 3 when every attempt fails. "@4" hits the 4th request,
// which in all three operations comes after the identity: a parameter read, the first parameter
// write, a block of the poll. "%1" or no selector hits every request, from the first.
//
// Over TCP the watchdog has the tests' short time (kShortTcpWatchdogTime, 1 s, the time the
// other transports wait for a read's answer), so that a silent device costs one second per
// attempt, not the program's five; the rows' delays are measured against it.
//
// Every cell also checks that the device saw nothing after a failed request, that a failed read
// hands back no set (the caller keeps its current one), that a write tells truly whether it
// left the device in write mode, and that the operation leaves no thread behind.

#include "../app/DevsimRequestLog.h"
#include "../modbus/ModbusTestSupport.h"
#include "../modbus/ScopedTcpWatchdogTime.h"
#include "TestProfile.h"

#include "app/CReadDeviceTask.h"
#include "app/CWriteDeviceTask.h"
#include "app/DeviceIdentity.h"
#include "connection/CBackgroundExecutor.h"
#include "connection/CMonitorPoll.h"
#include "connection/CSimpleFunctor.h"
#include "connection/DirectLoopback.h"
#include "model/CDevInterface.h"
#include "model/CDevType.h"
#include "modbus/CDirectNetwork.h"
#include "modbus/CModbusInterface.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <array>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

using app_test::DevsimRequest;
using app_test::ServedRequests;
using modbus_test::DevsimProcess;

namespace {

enum class Transport { Tcp, Rtu, Direct };
enum Operation : unsigned { ReadAll = 1, WriteAll = 2, MonitorPoll = 4, EveryOperation = 7 };
enum class Result { Completed, Failed, NotApplicable };

struct Row {
    const char* faults;
    Transport transport;
    unsigned operations;
    Result result;
    int attempts;
    const char* detail; // Failed: the key of the message's detail; NotApplicable: why
};

constexpr auto Tcp = Transport::Tcp;
constexpr auto Rtu = Transport::Rtu;
constexpr auto Direct = Transport::Direct;
constexpr auto Completed = Result::Completed;
constexpr auto Failed = Result::Failed;
constexpr auto NotApplicable = Result::NotApplicable;
// Three exception answers in a row from the 4th request: the failure comes after the identity,
// with parameters already read or written.
constexpr const char* kExceptionsFrom4th = "exception:4@4 exception:4@5 exception:4@6";

constexpr std::array kRows = std::to_array<Row>({
    // faults                 transport operations     result         attempts detail
    {"",                      Tcp,    EveryOperation, Completed,     1, nullptr},
    {"silence@4",             Tcp,    EveryOperation, Completed,     2, nullptr},
    {"silence%1",             Tcp,    EveryOperation, Failed,        3, "mbio.timeout"},
    {"delay:300@4",           Tcp,    EveryOperation, Completed,     1, nullptr},
    // Later than the watchdog: the late answer, come after the retry went out, is passed over.
    {"delay:1500@4",          Tcp,    EveryOperation, Completed,     2, nullptr},
    {"txid@4",                Tcp,    EveryOperation, Completed,     2, nullptr},
    {"txid%1",                Tcp,    EveryOperation, Failed,        3, "mbio.invalid_transaction"},
    {"exception:4@4",         Tcp,    EveryOperation, Completed,     2, nullptr},
    {kExceptionsFrom4th,      Tcp,    EveryOperation, Failed,        3, "mbio.exception"},
    {"short@4",               Tcp,    EveryOperation, Completed,     2, nullptr},
    {"short%1",               Tcp,    EveryOperation, Failed,        3, "mbio.invalid_response"},
    {"badcrc",                Tcp,    EveryOperation, NotApplicable, 0, "no CRC on TCP"},
    {"split",                 Tcp,    EveryOperation, Completed,     1, nullptr},
    // The connection is not opened again within an operation.
    {"close@4",               Tcp,    EveryOperation, Failed,        1, "mbio.timeout"},
    {"garbage@4",             Tcp,    EveryOperation, Completed,     2, nullptr},
    {"garbage%1",             Tcp,    EveryOperation, Failed,        3, "mbio.invalid_transaction"},
    {"otherpc",               Tcp,    EveryOperation, NotApplicable, 0, "no node addresses on TCP"},
    {"oversize",              Tcp,    EveryOperation, NotApplicable, 0, "TCP frames carry their length"},
    // Said done and not stored: only reading back could tell, which the write does not do.
    {"ignore",                Tcp,    WriteAll,       Completed,     1, nullptr},
    {"ignore",                Tcp,    ReadAll | MonitorPoll, NotApplicable, 0, "nothing is written"},

    {"",                      Rtu,    EveryOperation, Completed,     1, nullptr},
    {"silence@4",             Rtu,    EveryOperation, Completed,     2, nullptr},
    {"silence%1",             Rtu,    EveryOperation, Failed,        3, "mbio.timeout"},
    {"delay:300@4",           Rtu,    EveryOperation, Completed,     1, nullptr},
    // Later than the read time-out (a write's is 4 s longer): the retry takes the late answer.
    {"delay:1500@4",          Rtu,    ReadAll | MonitorPoll, Completed, 2, nullptr},
    {"delay:4500@4",          Rtu,    WriteAll,       Completed,     2, nullptr},
    {"txid",                  Rtu,    EveryOperation, NotApplicable, 0, "no transaction identifier on RTU"},
    {"exception:4@4",         Rtu,    EveryOperation, Completed,     2, nullptr},
    {kExceptionsFrom4th,      Rtu,    EveryOperation, Failed,        3, "mbio.exception"},
    {"short@4",               Rtu,    EveryOperation, Completed,     2, nullptr},
    {"short%1",               Rtu,    EveryOperation, Failed,        3, "mbio.invalid_response"},
    {"badcrc@4",              Rtu,    EveryOperation, Completed,     2, nullptr},
    {"badcrc%1",              Rtu,    EveryOperation, Failed,        3, "mbio.crcerr"},
    {"split",                 Rtu,    EveryOperation, Completed,     1, nullptr},
    // The second half comes after the read time-out and spoils the retry's answer as well.
    {"split:1500@4",          Rtu,    ReadAll | MonitorPoll, Completed, 3, nullptr},
    {"close",                 Rtu,    EveryOperation, NotApplicable, 0, "no connection on a serial line"},
    {"garbage@4",             Rtu,    EveryOperation, Completed,     2, nullptr},
    {"garbage%1",             Rtu,    EveryOperation, Failed,        3, "mbio.crcerr"},
    {"otherpc",               Rtu,    EveryOperation, NotApplicable, 0, "no node addresses on RTU"},
    {"oversize",              Rtu,    EveryOperation, NotApplicable, 0, "RTU frames are read by their own length"},
    {"ignore",                Rtu,    WriteAll,       Completed,     1, nullptr},
    {"ignore",                Rtu,    ReadAll | MonitorPoll, NotApplicable, 0, "nothing is written"},

    {"",                      Direct, EveryOperation, Completed,     1, nullptr},
    {"silence@4",             Direct, EveryOperation, Completed,     2, nullptr},
    {"silence%1",             Direct, EveryOperation, Failed,        3, "mbio.timeout"},
    {"delay:300@4",           Direct, EveryOperation, Completed,     1, nullptr},
    // Later than the wait: the late answer goes to the sockets the retry has closed.
    {"delay:1500@4",          Direct, EveryOperation, Completed,     2, nullptr},
    {"txid@4",                Direct, EveryOperation, Completed,     2, nullptr},
    {"txid%1",                Direct, EveryOperation, Failed,        3, "mbio.invalid_transaction"},
    {"exception:4@4",         Direct, EveryOperation, Completed,     2, nullptr},
    {kExceptionsFrom4th,      Direct, EveryOperation, Failed,        3, "mbio.exception"},
    {"short@4",               Direct, EveryOperation, Completed,     2, nullptr},
    {"short%1",               Direct, EveryOperation, Failed,        3, "mbio.invalid_response"},
    {"badcrc",                Direct, EveryOperation, NotApplicable, 0, "no CRC in Direct frames"},
    {"split",                 Direct, EveryOperation, NotApplicable, 0, "a datagram comes whole"},
    {"close",                 Direct, EveryOperation, NotApplicable, 0, "no connection on UDP"},
    // The stray datagram is passed over while the answer is awaited.
    {"garbage",               Direct, EveryOperation, Completed,     1, nullptr},
    {"otherpc@4",             Direct, EveryOperation, Completed,     2, nullptr},
    {"otherpc%1",             Direct, EveryOperation, Failed,        3, "mbio.timeout"},
    {"oversize@4",            Direct, EveryOperation, Completed,     2, nullptr},
    {"oversize%1",            Direct, EveryOperation, Failed,        3, "mbio.timeout"},
    {"ignore",                Direct, WriteAll,       Completed,     1, nullptr},
    {"ignore",                Direct, ReadAll | MonitorPoll, NotApplicable, 0, "nothing is written"},
});

// One cell of the matrix: a row applied to one operation.
struct Cell {
    Row row;
    Operation operation;
};

// What a cell expects, in the test's listing ("GetParam() = fails: mbio.timeout, 3 attempts").
void PrintTo(const Cell& cell, std::ostream* out)
{
    const Row& row = cell.row;
    if (row.result == NotApplicable)
        *out << "not applicable: " << row.detail;
    else if (row.result == Completed)
        *out << "completes, " << row.attempts << (row.attempts == 1 ? " attempt" : " attempts");
    else
        *out << "fails: " << row.detail << ", " << row.attempts << (row.attempts == 1 ? " attempt" : " attempts");
}

std::vector<Cell> Cells()
{
    std::vector<Cell> cells;
    for (const Row& row : kRows)
        for (const Operation operation : {ReadAll, WriteAll, MonitorPoll})
            if (row.operations & operation)
                cells.push_back({row, operation});
    return cells;
}

// "Tcp_WriteAll_exception4_at4_exception4_at5_exception4_at6"
std::string CellName(const ::testing::TestParamInfo<Cell>& info)
{
    const Cell& cell = info.param;
    const char* transport = cell.row.transport == Tcp ? "Tcp" : cell.row.transport == Rtu ? "Rtu" : "Direct";
    const char* operation = cell.operation == ReadAll ? "ReadAll" : cell.operation == WriteAll ? "WriteAll" : "MonitorPoll";
    QString faults = QString::fromLatin1(cell.row.faults);
    faults.replace(u':', QString()).replace(u'@', QStringLiteral("_at")).replace(u'%', QStringLiteral("_every")).replace(u' ', u'_');
    return std::string(transport) + "_" + operation + "_" + (faults.isEmpty() ? "nofault" : faults.toStdString());
}

constexpr std::uint16_t kModelCode = 6001;
constexpr std::uint32_t kFirmware = 0x10000; // 1.0, the simulator's default
const ComSettings::NodeAddress kDeviceNode{0x02, 0x4B, 0x56, 0x00, 0x00, 0x01};

int ThreadCount()
{
    const std::filesystem::directory_iterator tasks("/proc/self/task");
    return static_cast<int>(std::distance(std::filesystem::begin(tasks), std::filesystem::end(tasks)));
}

// The function's name in the client's messages.
const char* OperationName(std::uint8_t function)
{
    switch (function) {
    case 1: return "Read Coils";
    case 2: return "Read Discrete Inputs";
    case 3: return "ReadHoldingRegister";
    case 16: return "WriteMultipleRegisters";
    default: return "WriteSingleCoil";
    }
}

// The request the fault hits first: N for "@N", else the first.
std::size_t HitRequest(const char* faults)
{
    const auto match = QRegularExpression(QStringLiteral("@(\\d+)")).match(QString::fromLatin1(faults));
    return match.hasMatch() ? match.captured(1).toUInt() : 1;
}

// How often the device saw request `hit` (from 1) in a row.
int AttemptsAt(const std::vector<DevsimRequest>& requests, std::size_t hit)
{
    int attempts = 0;
    for (std::size_t i = hit - 1; i < requests.size() && requests[i] == requests[hit - 1]; ++i)
        ++attempts;
    return attempts;
}

// Whether the last write-mode flag the device was sent is 1.
bool LeftInWriteMode(const std::vector<DevsimRequest>& requests)
{
    bool inWriteMode = false;
    for (const DevsimRequest& request : requests)
        if (request.function == 16 && request.address == DeviceRegisters::kWriteMode && request.words.size() == 1)
            inWriteMode = request.words[0] == 1;
    return inWriteMode;
}

// Runs a body on the process's background executor, as the windows run device work, and
// waits until it has returned.
class ExecutorRun {
public:
    explicit ExecutorRun(std::function<void()> body) : m_body(std::move(body)) {}

    void RunAndWait()
    {
        CSimpleFunctor task(this, &ExecutorRun::Body);
        CBackgroundExecutor::Instance().Execute(task);
        CBackgroundExecutor::Instance().WaitForPosted();
    }

private:
    void Body() { m_body(); }

    std::function<void()> m_body;
};

class FaultMatrix : public ::testing::TestWithParam<Cell> {
protected:
    std::unique_ptr<DevsimProcess> StartDevice(const Row& row)
    {
        QStringList arguments{"--verbose", "--code", QString::number(kModelCode)};
        for (const QString& fault : QString::fromLatin1(row.faults).split(u' ', Qt::SkipEmptyParts))
            arguments << "--fault" << fault;
        ComSettings settings;
        std::unique_ptr<DevsimProcess> devsim;
        switch (row.transport) {
        case Transport::Tcp:
            devsim = DevsimProcess::StartTcp(arguments);
            settings = devsim->TcpSettings();
            break;
        case Transport::Rtu:
            devsim = std::make_unique<DevsimProcess>(QStringList{"--pty"} + arguments);
            settings.Mode = ComSettings::ModeSerial;
            settings.COMPortName = devsim->Endpoint(QStringLiteral("pty"));
            EXPECT_FALSE(settings.COMPortName.isEmpty()) << devsim->Output().toStdString();
            break;
        case Transport::Direct: {
            devsim = std::make_unique<DevsimProcess>(QStringList{"--direct", "127.0.0.1:0", "--mac", "02:4b:56:00:00:01"} + arguments);
            const QString port = devsim->Endpoint(QStringLiteral("direct")).section(u':', -1);
            EXPECT_FALSE(port.isEmpty()) << devsim->Output().toStdString();
            settings.Mode = ComSettings::ModeDirect;
            settings.OwnNode = kLoopbackOwnNode;
            settings.TargetNode = kDeviceNode;
            client.SetDirectNetwork(CDirectNetwork::Loopback(kLoopbackOwnNode, static_cast<std::uint16_t>(port.toUInt())));
            break;
        }
        }
        client.SetComSettings(settings);
        return devsim;
    }

    TestProfile profile;
    modbus_test::ScopedTcpWatchdogTime watchdog;
    CModbusInterface client;
};

} // namespace

TEST_P(FaultMatrix, EndsAsTheTableSays)
{
    const Row& row = GetParam().row;
    if (row.result == NotApplicable)
        GTEST_SKIP() << "not applicable: " << row.detail;
    auto devsim = StartDevice(row);
    ASSERT_FALSE(HasFailure());

    // The executor's worker lives as long as the process; anything else an operation starts
    // must be gone when it returns.
    CBackgroundExecutor::Instance();
    const int threadsBefore = ThreadCount();

    bool completed = false;
    QString errorText;
    std::function<void()> body;
    CReadDeviceTask read(client);
    CWriteDeviceTask write(client, CDevType::CreateFor(kModelCode, kFirmware, ModelUse::Configuration));
    CMonitorPoll poll(client);
    switch (GetParam().operation) {
    case ReadAll:
        body = [&] {
            completed = read.Run({}) == CDeviceTask::Outcome::Completed;
            errorText = read.GetErrorText();
        };
        break;
    case WriteAll:
        body = [&] {
            completed = write.Run({}) == CDeviceTask::Outcome::Completed;
            errorText = write.GetErrorText();
        };
        break;
    default:
        body = [&] {
            poll.PollTask();
            completed = poll.GetSnapshot().state == MonitorOk;
            errorText = poll.GetSnapshot().errorText;
        };
        break;
    }
    ExecutorRun(body).RunAndWait();
    EXPECT_EQ(ThreadCount(), threadsBefore);

    const auto requests = ServedRequests(*devsim);
    const std::size_t hit = HitRequest(row.faults);
    ASSERT_GE(requests.size(), hit) << devsim->Output().toStdString();
    EXPECT_EQ(AttemptsAt(requests, hit), row.attempts) << devsim->Output().toStdString();

    if (row.result == Completed) {
        EXPECT_TRUE(completed) << errorText.toStdString();
        EXPECT_TRUE(errorText.isEmpty()) << errorText.toStdString();
    } else {
        const DevsimRequest& failed = requests[hit - 1];
        const QString detail = QLatin1String(row.detail) == QLatin1String("mbio.exception")
            ? modbus_test::ExceptionDetail(QString::fromLatin1(row.faults).section(u':', 1, 1).section(u'@', 0, 0).toInt())
            : modbus_test::Detail(row.detail);
        EXPECT_FALSE(completed);
        EXPECT_EQ(errorText, modbus_test::TransactionError(OperationName(failed.function), failed.address + 1, failed.count, detail));
        EXPECT_EQ(requests.size(), hit - 1 + static_cast<std::size_t>(row.attempts)) << devsim->Output().toStdString();
    }

    switch (GetParam().operation) {
    case ReadAll:
        // The window takes the result as its current set; a failed read must not offer one.
        ASSERT_EQ(read.GetResult() != nullptr, completed);
        if (completed) {
            EXPECT_EQ(read.GetResult()->GetModelCode(), kModelCode);
        }
        break;
    case WriteAll:
        EXPECT_EQ(write.IsLeftInWriteMode(), LeftInWriteMode(requests));
        if (completed) {
            EXPECT_EQ(write.GetWrittenCount(), write.GetParameterCount());
        }
        break;
    default:
        EXPECT_EQ(poll.GetSnapshot().model != nullptr, completed);
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultMatrix, ::testing::ValuesIn(Cells()), CellName);
