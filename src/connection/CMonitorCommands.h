#pragma once
// What the monitor sends to the device besides its poll: the lamp and buzzer buttons become
// pairs of single-coil writes, and edited command rows of the list become register writes.
// Both queues are filled on the user-interface thread and emptied by their own task on the
// executor's worker; each queue has its own lock, as the two threads meet there.
//
// A write that fails is dropped quietly and the rest stay queued for the next run: the next
// poll shows what the device really does.

#include "connection/CMonitorPanel.h"
#include "connection/CSimpleFunctor.h"
#include "model/CParValue.h"

#include <array>
#include <cstdint>
#include <deque>
#include <mutex>

class CBackgroundExecutor;
class CModbusInterface;

struct CoilWrite {
    std::uint16_t coil = 0;
    bool on = false;
    bool operator==(const CoilWrite&) const = default;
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

private:
    void QueueOutput(std::uint16_t steadyCoil, OutputMode mode);

    CModbusInterface& m_client;
    CBackgroundExecutor& m_executor;
    mutable std::mutex m_coilGuard;
    std::deque<CoilWrite> m_coilWrites;
    mutable std::mutex m_registerGuard;
    std::deque<CParValue> m_registerWrites;
    CSimpleFunctor m_coilTask;
    CSimpleFunctor m_registerTask;
};
