/*
 * Post counts a posting, queues the task pointer and releases one semaphore unit; each worker turn
 * takes one unit, runs and notifies the front task, then pops it and counts it done. WaitForPosted
 * waits under a separate mutex for the done count to reach the posted count it saw. Shutdown
 * queues a quit task whose body ends the loop.
 */
#include "connection/CBackgroundExecutorThread.h"

#include "connection/CSimpleFunctor.h"
#include "foundation/CAccessRight.h"
#include "foundation/CDebugTrace.h"

#include <cstdint>
#include <exception>
#include <limits>

namespace {

// A task body that lets an exception escape would otherwise end the worker and, with it, every
// later task. The owner learns of the end through the usual notification.
template <typename Step>
void RunGuarded(const char* what, Step&& step)
{
    try {
        step();
    } catch (const std::exception& error) {
        CDebugTrace::Write(QStringLiteral("Executor: %1 ended by an exception: %2\n")
                               .arg(QLatin1String(what), QString::fromUtf8(error.what())));
    } catch (...) {
        CDebugTrace::Write(QStringLiteral("Executor: %1 ended by an exception\n")
                               .arg(QLatin1String(what)));
    }
}

} // namespace

// The semaphore starts with no units and gains one per posting, up to the int32 maximum.
CBackgroundExecutorThread::CBackgroundExecutorThread()
    : m_queueSignal(0, std::numeric_limits<std::int32_t>::max()), m_thread([this] { Run(); })
{
}

CBackgroundExecutorThread::~CBackgroundExecutorThread()
{
    if (m_thread.joinable())
        Shutdown();
}

void CBackgroundExecutorThread::Post(CSimpleFunctor& task)
{
    {
        const std::lock_guard count(m_countGuard);
        ++m_posted;
    }
    CAccessRight lock(m_queueLock);
    m_queue.push_back(&task);
    m_queueSignal.Unlock();
}

void CBackgroundExecutorThread::Shutdown()
{
    // Once joined, a later Shutdown or the destructor returns here at once.
    if (!m_thread.joinable())
        return;
    CSimpleFunctor quit(this, &CBackgroundExecutorThread::PostQuit);
    Post(quit);
    m_thread.join();
}

void CBackgroundExecutorThread::Run()
{
    while (!m_quit)
        OnIdle();
    // Postings after the quit task never run: nobody may wait for them.
    {
        const std::lock_guard count(m_countGuard);
        m_ended = true;
    }
    m_countChanged.notify_all();
}

void CBackgroundExecutorThread::OnIdle()
{
    if (!m_queueSignal.Wait(kIdleWait))
        return;

    CSimpleFunctor* task = nullptr;
    {
        CAccessRight lock(m_queueLock);
        task = m_queue.front();
    }
    RunGuarded("a task", [task] { task->Invoke(); });
    RunGuarded("a completion notice", [task] { task->Notify(); });
    {
        CAccessRight lock(m_queueLock);
        m_queue.pop_front();
    }
    {
        const std::lock_guard count(m_countGuard);
        ++m_done;
    }
    m_countChanged.notify_all();
}

void CBackgroundExecutorThread::WaitForPosted()
{
    std::unique_lock count(m_countGuard);
    // Taken once: tasks posted during the wait do not lengthen it.
    const std::uint64_t target = m_posted;
    // m_ended frees waiters whose postings sit behind the quit task and will never be counted
    // done.
    m_countChanged.wait(count, [&] { return m_done >= target || m_ended; });
}

void CBackgroundExecutorThread::PostQuit()
{
    m_quit = true;
}
