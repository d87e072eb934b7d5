#pragma once
// What the monitor sends to the device besides its poll: the lamp and buzzer buttons become
// pairs of single-coil writes, and edited command rows of the list become register writes.
// Both queues are filled on the user-interface thread and emptied by their own task on the
// executor's worker; each queue has its own lock, as the two threads meet there.
//
// A coil write that fails is dropped and the rest stay queued for the next run: the next poll
// shows what the device really does. A register write starts a device operation the user was
// asked about: each one's outcome is kept for the window to tell, and when one fails the ones
// behind it fail with it, rather than go out later when nobody expects them.

#include "connection/CMonitorPanel.h"
#include "connection/CSimpleFunctor.h"
#include "model/CParValue.h"

#include <QString>

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

class CBackgroundExecutor;
class CModbusInterface;

struct CoilWrite {
    std::uint16_t coil = 0;
    bool on = false;
    bool operator==(const CoilWrite&) const = default;
};

struct RegisterWriteOutcome {
    CParValue value;
    QString error; // empty: written
};

class CMonitorCommands {
public:
    // The buzzer's steady coil; its blinking coil lies kBlinkCoilOffset above, as a lamp's.
    static constexpr std::uint16_t kBuzzerCoil = 5;
    static constexpr std::uint16_t kBlinkCoilOffset = 8;

    // Both are borrowed and must outlive every task posted.
    CMonitorCommands(CModbusInterface& client, CBackgroundExecutor& executor);
    CMonitorCommands(const CMonitorCommands&) = delete;
    CMonitorCommands& operator=(const CMonitorCommands&) = delete;

    // The two writes that put an output (steady coil `steadyCoil`) into `mode`, in the order
    // they are written: the blinking coil first, so that a lamp never shows both at once.
    static std::array<CoilWrite, 2> OutputWrites(std::uint16_t steadyCoil, OutputMode mode);

    // User-interface thread: queue the writes of a lamp row (0 to 4) or of the buzzer and post
    // the coil task.
    void SendLamp(int lamp, OutputMode mode);
    void SendBuzzer(OutputMode mode);
    // User-interface thread: queue a register write of all the value's registers and post the
    // register task.
    void SendRegisters(CParValue value);

    // The two tasks, for their observers (the window's UI proxy).
    CSimpleFunctor& GetCoilTask() { return m_coilTask; }
    CSimpleFunctor& GetRegisterTask() { return m_registerTask; }

    // Worker thread: the tasks' bodies.
    void CoilWriteTask();
    void RegisterWriteTask();

    std::size_t QueuedCoilWrites() const;
    std::size_t QueuedRegisterWrites() const;
    // No task of these commands is queued or running.
    bool IsIdle() const { return m_tasksUnfinished.load() == 0; }

    // The error of the last coil write that failed since the last call; empty when none did.
    QString TakeCoilError();
    // The register writes that ended since the last call, in the order they were queued.
    std::vector<RegisterWriteOutcome> TakeRegisterOutcomes();

private:
    void QueueOutput(std::uint16_t steadyCoil, OutputMode mode);
    void Post(CSimpleFunctor& task);

    CModbusInterface& m_client;
    CBackgroundExecutor& m_executor;
    mutable std::mutex m_coilGuard;
    std::deque<CoilWrite> m_coilWrites;
    mutable std::mutex m_registerGuard;
    std::deque<CParValue> m_registerWrites;
    // Written by the tasks, taken by the user-interface thread.
    std::mutex m_outcomeGuard;
    QString m_coilError;
    std::vector<RegisterWriteOutcome> m_registerOutcomes;
    std::atomic<int> m_tasksUnfinished{0};
    CSimpleFunctor m_coilTask;
    CSimpleFunctor m_registerTask;
};
