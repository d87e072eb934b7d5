/*
 * Two write queues are each filled on the user-interface thread under their own mutex and drained
 * by their own task on the executor's worker through the shared client. Each Send queues its
 * writes, then posts the task through Post, which counts the task as unfinished until its body
 * ends. A task posted while another is still draining may find the queue empty; it then only opens
 * and closes the client. Results are kept under a third mutex and reach the window through the
 * Take methods.
 */
#include "connection/CMonitorCommands.h"

#include "connection/CBackgroundExecutor.h"
#include "foundation/CException.h"
#include "modbus/CModbusInterface.h"

#include <optional>
#include <utility>

namespace {

// Takes the oldest entry of `queue` under `guard`; none when it is empty.
template <typename Value>
std::optional<Value> TakeOldest(std::mutex& guard, std::deque<Value>& queue)
{
    const std::lock_guard lock(guard);
    if (queue.empty())
        return std::nullopt;
    Value value = std::move(queue.front());
    queue.pop_front();
    return value;
}

// Opens the client and writes queued entries until none is left; `written` hears each one
// written. On a failure the entry being written is lost, and `failed` hears it (none when the
// client did not open) with the error; the others wait in the queue.
template <typename Value, typename Write, typename Written, typename Failed>
void WriteQueued(CModbusInterface& client, std::mutex& guard, std::deque<Value>& queue, Write&& write,
                 Written&& written, Failed&& failed)
{
    std::optional<Value> next;
    try {
        client.Open();
        // The lock is held only while taking, so entries queued during a write go out in the same
        // run; the loop ends when the queue is empty.
        while ((next = TakeOldest(guard, queue))) {
            write(*next);
            written(std::move(*next));
        }
    } catch (const CException& error) {
        // next is empty when Open threw, and holds the entry in flight when a write threw.
        failed(next, error.ErrorText());
    }
    client.Close();
}

} // namespace

CMonitorCommands::CMonitorCommands(CModbusInterface& client, CBackgroundExecutor& executor)
    : m_client(client),
      m_executor(executor),
      m_coilTask(this, &CMonitorCommands::CoilWriteTask),
      m_registerTask(this, &CMonitorCommands::RegisterWriteTask)
{
}

std::array<CoilWrite, 2> CMonitorCommands::OutputWrites(std::uint16_t steadyCoil, OutputMode mode)
{
    // Example: lamp 2 in Blink mode gives {10, on} then {2, off}; On gives {10, off} then {2, on};
    // any other mode switches both off.
    const auto blinkCoil = static_cast<std::uint16_t>(steadyCoil + kBlinkCoilOffset);
    return {CoilWrite{blinkCoil, mode == OutputMode::Blink}, CoilWrite{steadyCoil, mode == OutputMode::On}};
}

void CMonitorCommands::Post(CSimpleFunctor& task)
{
    // Counted before posting, so IsIdle cannot read zero between the post and the task's run.
    ++m_tasksUnfinished;
    m_executor.Execute(task);
}

void CMonitorCommands::QueueOutput(std::uint16_t steadyCoil, OutputMode mode)
{
    {
        // Both writes go in under one lock, so the pair stays adjacent and in order in the queue.
        const std::lock_guard lock(m_coilGuard);
        for (const CoilWrite& write : OutputWrites(steadyCoil, mode))
            m_coilWrites.push_back(write);
    }
    Post(m_coilTask);
}

void CMonitorCommands::SendLamp(int lamp, OutputMode mode)
{
    if (lamp < 0 || lamp >= CMonitorPanel::kLampCount)
        return;
    QueueOutput(static_cast<std::uint16_t>(lamp), mode);
}

void CMonitorCommands::SendBuzzer(OutputMode mode)
{
    QueueOutput(kBuzzerCoil, mode);
}

void CMonitorCommands::SendRegisters(CParValue value)
{
    {
        const std::lock_guard lock(m_registerGuard);
        m_registerWrites.push_back(std::move(value));
    }
    Post(m_registerTask);
}

void CMonitorCommands::CoilWriteTask()
{
    WriteQueued(
        m_client, m_coilGuard, m_coilWrites, [this](const CoilWrite& write) { m_client.WriteSingleCoil(write.coil, write.on); },
        [](CoilWrite&&) {},
        [this](const std::optional<CoilWrite>&, const QString& error) {
            const std::lock_guard lock(m_outcomeGuard);
            // Only the latest error is kept until TakeCoilError takes it.
            m_coilError = error;
        });
    --m_tasksUnfinished;
}

void CMonitorCommands::RegisterWriteTask()
{
    std::vector<RegisterWriteOutcome> outcomes;
    WriteQueued(
        m_client, m_registerGuard, m_registerWrites,
        [this](CParValue& value) { m_client.WriteMultipleRegisters(value.GetAddress(), value.GetCount(), value.GetWords()); },
        [&](CParValue&& value) { outcomes.push_back({std::move(value), QString()}); },
        [&](std::optional<CParValue>& value, const QString& error) {
            // Empty when the client did not open; the drain below then fails every queued write
            // with the same error.
            if (value)
                outcomes.push_back({std::move(*value), error});
            while (std::optional<CParValue> behind = TakeOldest(m_registerGuard, m_registerWrites))
                outcomes.push_back({std::move(*behind), error});
        });
    {
        // Published in one batch, in queue order, so the window sees a run's outcomes together.
        const std::lock_guard lock(m_outcomeGuard);
        for (RegisterWriteOutcome& outcome : outcomes)
            m_registerOutcomes.push_back(std::move(outcome));
    }
    // Decremented only after the outcomes are stored, so an idle state means they can already be
    // taken.
    --m_tasksUnfinished;
}

QString CMonitorCommands::TakeCoilError()
{
    const std::lock_guard lock(m_outcomeGuard);
    return std::exchange(m_coilError, QString());
}

std::vector<RegisterWriteOutcome> CMonitorCommands::TakeRegisterOutcomes()
{
    const std::lock_guard lock(m_outcomeGuard);
    return std::exchange(m_registerOutcomes, {});
}

std::size_t CMonitorCommands::QueuedCoilWrites() const
{
    const std::lock_guard lock(m_coilGuard);
    return m_coilWrites.size();
}

std::size_t CMonitorCommands::QueuedRegisterWrites() const
{
    const std::lock_guard lock(m_registerGuard);
    return m_registerWrites.size();
}
