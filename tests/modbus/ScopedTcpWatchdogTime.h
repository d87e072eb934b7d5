#pragma once
// Sets the Modbus TCP watchdog time for the transports opened while the object lives, for tests
// that wait for the watchdog to cut off a peer: they need not wait the program's five seconds.

#include "modbus/CModbusTcpTransport.h"

#include <chrono>

namespace modbus_test {

// As long as the RTU read and the Direct receive wait: long enough for any answer of a peer
// that does answer, in a sanitized build too.
inline constexpr std::chrono::milliseconds kShortTcpWatchdogTime{1000};

class ScopedTcpWatchdogTime {
public:
    explicit ScopedTcpWatchdogTime(std::chrono::milliseconds time = kShortTcpWatchdogTime)
        : m_previous(CModbusTcpTransport::WatchdogTime())
    {
        CModbusTcpTransport::SetWatchdogTime(time);
    }
    ~ScopedTcpWatchdogTime() { CModbusTcpTransport::SetWatchdogTime(m_previous); }
    ScopedTcpWatchdogTime(const ScopedTcpWatchdogTime&) = delete;
    ScopedTcpWatchdogTime& operator=(const ScopedTcpWatchdogTime&) = delete;

private:
    std::chrono::milliseconds m_previous;
};

} // namespace modbus_test
