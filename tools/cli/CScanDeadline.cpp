/*
 * The constructor starts a thread that waits in 20 ms slices until the deadline passes or an
 * interrupt arrives. The thread then calls Cancel on the discovery every slice until the
 * destructor sets m_finished, wakes it and joins it.
 */
#include "CScanDeadline.h"

#include "CInterruptWatcher.h"

#include "connection/CDeviceDiscovery.h"

CScanDeadline::CScanDeadline(CDeviceDiscovery& discovery, const CInterruptWatcher& interrupts, Clock::time_point end)
    : m_discovery(discovery), m_interrupts(interrupts), m_end(end), m_thread([this] { Run(); })
{
}

CScanDeadline::~CScanDeadline()
{
    {
        const std::lock_guard lock(m_guard);
        m_finished = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

bool CScanDeadline::IsExpired() const
{
    return Clock::now() >= m_end || m_interrupts.WasInterrupted();
}

void CScanDeadline::Run()
{
    constexpr std::chrono::milliseconds kSlice{20};
    std::unique_lock lock(m_guard);
    while (!m_finished && !IsExpired())
        m_wake.wait_for(lock, kSlice);
    while (!m_finished) {
        m_discovery.Cancel();
        m_wake.wait_for(lock, kSlice);
    }
}
