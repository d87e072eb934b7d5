#pragma once
// Ends discovery scans when the time is up or on an interrupt: a scan that is waiting for
// answers is cancelled, again and again until the scanning loop has seen it, since a cancel
// that falls between two scans is forgotten by the next one. Used by discover and by
// apply --all-direct.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

class CDeviceDiscovery;
class CInterruptWatcher;

class CScanDeadline {
public:
    using Clock = std::chrono::steady_clock;

    CScanDeadline(CDeviceDiscovery& discovery, const CInterruptWatcher& interrupts, Clock::time_point end);
    ~CScanDeadline();
    CScanDeadline(const CScanDeadline&) = delete;
    CScanDeadline& operator=(const CScanDeadline&) = delete;

    bool IsExpired() const;

private:
    void Run();

    CDeviceDiscovery& m_discovery;
    const CInterruptWatcher& m_interrupts;
    const Clock::time_point m_end;
    std::mutex m_guard;
    std::condition_variable m_wake;
    bool m_finished = false;
    std::thread m_thread;
};
