// ctest-label: integration
// The monitor's commands against korva-devsim: the coil pair of each lamp and buzzer command in
// the order written, quick commands queued in click order, register writes of command rows, a
// failed coil write dropped while the rest wait for the next run, and a failed operation
// reported, taking the operations behind it with it.

#include "../app/DevsimRequestLog.h"
#include "../modbus/ModbusTestSupport.h"
#include "TestProfile.h"

#include "connection/CBackgroundExecutor.h"
#include "connection/CMonitorCommands.h"
#include "connection/CSimpleFunctor.h"
#include "model/CParValue.h"
#include "modbus/CModbusInterface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <vector>

using app_test::CoilWrites;
using app_test::DevsimRequest;
using app_test::ServedRequests;
using app_test::WritesAmong;
using modbus_test::DevsimProcess;

namespace {

constexpr std::uint16_t kCoilOn = 0xFF00;

// Holds the executor's worker until opened, so that commands pile up in their queue.
class Blocker {
public:
    void Hold()
    {
        std::unique_lock lock(m_guard);
        m_opened.wait(lock, [this] { return m_open; });
    }
    void Open()
    {
        {
            const std::lock_guard lock(m_guard);
            m_open = true;
        }
        m_opened.notify_all();
    }
    CSimpleFunctor task{this, &Blocker::Hold};

private:
    std::mutex m_guard;
    std::condition_variable m_opened;
    bool m_open = false;
};

class MonitorCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        devsim = DevsimProcess::StartTcp(QStringList{"--verbose", "--code", "6014"} + extraOptions);
        ASSERT_FALSE(HasFailure());
        client.SetComSettings(devsim->TcpSettings());
    }

    std::uint16_t ReadCoils()
    {
        CModbusInterface reader;
        reader.SetComSettings(client.GetComSettings());
        reader.Open();
        std::array<std::uint8_t, 2> bits{};
        reader.ReadCoils(0, 16, bits);
        reader.Close();
        return static_cast<std::uint16_t>(bits[0] | bits[1] << 8);
    }

    QStringList extraOptions;
    TestProfile profile;
    std::unique_ptr<DevsimProcess> devsim;
    CModbusInterface client;
    CBackgroundExecutor executor;
};

class MonitorCommandsWithAFailingWrite : public MonitorCommands {
protected:
    void SetUp() override
    {
        // The first command's second write is refused three times: the client gives up on it.
        extraOptions = {"--fault", "exception:4@2", "--fault", "exception:4@3", "--fault", "exception:4@4"};
        MonitorCommands::SetUp();
    }
};

class MonitorCommandsWithARefusedOperation : public MonitorCommands {
protected:
    void SetUp() override
    {
        // The first register write is refused on every attempt.
        extraOptions = {"--fault", "exception:4@1", "--fault", "exception:4@2", "--fault", "exception:4@3"};
        MonitorCommands::SetUp();
    }
};

} // namespace

TEST_F(MonitorCommands, EachButtonWritesItsCoilPairInOrder)
{
    struct Click {
        int lamp; // -1: the buzzer
        OutputMode mode;
        std::pair<int, int> first;
        std::pair<int, int> second;
    };
    const Click clicks[] = {
        {0, OutputMode::On, {8, 0}, {0, kCoilOn}},      {0, OutputMode::Blink, {8, kCoilOn}, {0, 0}},
        {0, OutputMode::Off, {8, 0}, {0, 0}},           {2, OutputMode::On, {10, 0}, {2, kCoilOn}},
        {4, OutputMode::Blink, {12, kCoilOn}, {4, 0}},  {3, OutputMode::Off, {11, 0}, {3, 0}},
        {-1, OutputMode::On, {13, 0}, {5, kCoilOn}},    {-1, OutputMode::Blink, {13, kCoilOn}, {5, 0}},
        {-1, OutputMode::Off, {13, 0}, {5, 0}},
    };
    CMonitorCommands commands(client, executor);
    std::vector<std::pair<int, int>> expected;
    for (const Click& click : clicks) {
        if (click.lamp < 0)
            commands.SendBuzzer(click.mode);
        else
            commands.SendLamp(click.lamp, click.mode);
        expected.push_back(click.first);
        expected.push_back(click.second);
    }
    executor.WaitForPosted();
    EXPECT_EQ(CoilWrites(*devsim), expected);
    EXPECT_EQ(commands.QueuedCoilWrites(), 0u);
}

// Two clicks before the first task has run: all four writes go out in click order, the device
// ends in the state of the second click.
TEST_F(MonitorCommands, QuickClicksAreWrittenInClickOrder)
{
    Blocker blocker;
    executor.Execute(blocker.task);
    CMonitorCommands commands(client, executor);
    commands.SendLamp(1, OutputMode::On);
    commands.SendLamp(1, OutputMode::Blink);
    EXPECT_EQ(commands.QueuedCoilWrites(), 4u);
    blocker.Open();
    executor.WaitForPosted();
    EXPECT_EQ(CoilWrites(*devsim), (std::vector<std::pair<int, int>>{{9, 0}, {1, kCoilOn}, {9, kCoilOn}, {1, 0}}));
    EXPECT_EQ(ReadCoils(), 1 << 9);
}

TEST_F(MonitorCommands, RegisterWritesCarryEveryRegisterOfTheValue)
{
    CMonitorCommands commands(client, executor);
    const std::uint16_t restore[] = {2, 0};
    commands.SendRegisters(CParValue(1400, std::uint16_t{1}));
    commands.SendRegisters(CParValue(9000, 2, restore, false));
    executor.WaitForPosted();
    std::vector<DevsimRequest> writes = WritesAmong(ServedRequests(*devsim));
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].function, 16);
    EXPECT_EQ(writes[0].address, 1400);
    EXPECT_EQ(writes[0].words, (std::vector<std::uint16_t>{1}));
    EXPECT_EQ(writes[1].address, 9000);
    EXPECT_EQ(writes[1].words, (std::vector<std::uint16_t>{2, 0}));
    EXPECT_EQ(commands.QueuedRegisterWrites(), 0u);
}

// The write the device refused is lost; the ones behind it stay queued and the next run of the
// task sends them.
TEST_F(MonitorCommandsWithAFailingWrite, AFailedWriteIsDroppedAndTheRestWaitForTheNextRun)
{
    Blocker blocker;
    executor.Execute(blocker.task);
    CMonitorCommands commands(client, executor);
    commands.SendLamp(0, OutputMode::On);
    commands.SendLamp(1, OutputMode::On);
    EXPECT_FALSE(commands.IsIdle());
    blocker.Open();
    executor.WaitForPosted();
    EXPECT_TRUE(commands.IsIdle());
    EXPECT_EQ(CoilWrites(*devsim),
              (std::vector<std::pair<int, int>>{{8, 0}, {0, kCoilOn}, {0, kCoilOn}, {0, kCoilOn}, {9, 0}, {1, kCoilOn}}));
    EXPECT_EQ(ReadCoils(), 1 << 1);
    EXPECT_EQ(commands.QueuedCoilWrites(), 0u);
    // The window tells the failure when it matters (switching off on closing), once.
    EXPECT_FALSE(commands.TakeCoilError().isEmpty());
    EXPECT_TRUE(commands.TakeCoilError().isEmpty());
}

// An operation the device refused is reported with the reason; the one queued behind it fails
// with it instead of going out with some later, unrelated operation.
TEST_F(MonitorCommandsWithARefusedOperation, AFailedOperationIsReportedAndTakesTheOnesBehindItWithIt)
{
    Blocker blocker;
    executor.Execute(blocker.task);
    CMonitorCommands commands(client, executor);
    const std::uint16_t restart[] = {1, 0};
    commands.SendRegisters(CParValue(9000, 2, restart, false));
    commands.SendRegisters(CParValue(1400, std::uint16_t{1}));
    blocker.Open();
    executor.WaitForPosted();
    std::vector<RegisterWriteOutcome> outcomes = commands.TakeRegisterOutcomes();
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_EQ(outcomes[0].value.GetAddress(), 9000);
    EXPECT_EQ(outcomes[1].value.GetAddress(), 1400);
    EXPECT_FALSE(outcomes[0].error.isEmpty());
    EXPECT_EQ(outcomes[1].error, outcomes[0].error);
    EXPECT_EQ(commands.QueuedRegisterWrites(), 0u);

    commands.SendRegisters(CParValue(1400, std::uint16_t{0}));
    executor.WaitForPosted();
    outcomes = commands.TakeRegisterOutcomes();
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_TRUE(outcomes[0].error.isEmpty());
    const std::vector<DevsimRequest> writes = WritesAmong(ServedRequests(*devsim));
    ASSERT_FALSE(writes.empty());
    EXPECT_EQ(std::count_if(writes.begin(), writes.end(), [](const DevsimRequest& write) { return write.address == 1400; }), 1);
    EXPECT_EQ(writes.back().words, (std::vector<std::uint16_t>{0}));
}
