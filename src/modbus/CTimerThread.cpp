#include "modbus/CTimerThread.h"

// One mutex and one condition variable replace the armed/busy mutex handshake: the controlling
// thread never waits while the timer thread needs the lock, and Stop waits only for a tick
// that is being delivered, which holds no lock. So Start, Stop and a tick cannot deadlock and
// the hand-over cannot spin.

CTimerThread::CTimerThread() : m_thread([this] { Run(); }) {}

CTimerThread::~CTimerThread()
{
    Shutdown();
}

void CTimerThread::Start(std::chrono::milliseconds period)
{
    bool wake = false;
    {
        std::lock_guard lock(m_guard);
        m_armed = true;
        m_deadline = std::chrono::steady_clock::now() + period;
        wake = m_deadline < m_sleepsUntil;
    }
    if (wake)
        m_changed.notify_all();
}

void CTimerThread::Stop()
{
    std::unique_lock lock(m_guard);
    m_armed = false;
    // An observer that stops the timer from its own tick must not wait for itself.
    if (std::this_thread::get_id() != m_thread.get_id())
        m_changed.wait(lock, [this] { return !m_ticking; });
}

void CTimerThread::Shutdown()
{
    {
        std::lock_guard lock(m_guard);
        m_armed = false;
        m_quit = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void CTimerThread::Run()
{
    using Clock = std::chrono::steady_clock;
    std::unique_lock lock(m_guard);
    while (!m_quit) {
        if (!m_armed) {
            m_sleepsUntil = Clock::time_point::max();
            m_changed.wait(lock, [this] { return m_armed || m_quit; });
            continue;
        }
        const auto until = m_deadline;
        m_sleepsUntil = until;
        m_changed.wait_until(lock, until, [this, until] { return m_quit || (m_armed && m_deadline < until); });
        // Stopped, or re-armed to a later deadline, or to an earlier one: look again.
        if (m_quit || !m_armed || Clock::now() < m_deadline)
            continue;

        // The period passed while armed: one tick, delivered without the lock so that the
        // observers may cancel a receive (or call Stop) freely.
        m_armed = false;
        m_ticking = true;
        m_sleepsUntil = Clock::time_point::min();
        lock.unlock();
        Notify();
        lock.lock();
        m_ticking = false;
        m_changed.notify_all();
    }
}
