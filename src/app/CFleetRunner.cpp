/*
 * Runs the job list on up to m_parallel threads that each loop in Work. Under m_guard, a worker
 * takes the first unstarted job whose lane is free, marks the job started and its lane busy, and
 * runs it with the lock released. When it ends, the worker frees the lane and wakes the others.
 * m_started, m_busyLanes and m_stopped are shared by all workers and touched only under m_guard.
 */
#include "app/CFleetRunner.h"

#include <algorithm>
#include <thread>

CFleetRunner::CFleetRunner(int parallel) : m_parallel(std::max(parallel, 1)) {}

void CFleetRunner::Stop()
{
    {
        const std::lock_guard lock(m_guard);
        m_stopped = true;
    }
    m_changed.notify_all();
}

// A job that is not started but whose lane is busy still counts as left, so the result is -1
// rather than -2. For lanes A, A, B with job 0 running, job 1 is skipped and job 2 is taken.
int CFleetRunner::TakeNext(const std::vector<Job>& jobs)
{
    bool anyLeft = false;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        if (m_started[i])
            continue;
        anyLeft = true;
        const QString& lane = jobs[i].lane;
        if (!lane.isEmpty() && std::find(m_busyLanes.begin(), m_busyLanes.end(), lane) != m_busyLanes.end())
            continue;
        m_started[i] = true;
        if (!lane.isEmpty())
            m_busyLanes.push_back(lane);
        return static_cast<int>(i);
    }
    return anyLeft ? -1 : -2;
}

void CFleetRunner::Work(const std::vector<Job>& jobs)
{
    std::unique_lock lock(m_guard);
    for (;;) {
        int next = -1;
        // TakeNext runs inside the wait predicate, so a job is claimed and marked started under
        // the lock. On -1 the worker waits until a finished job frees a lane; on -2 it ends.
        m_changed.wait(lock, [&] { return m_stopped || (next = TakeNext(jobs)) != -1; });
        if (m_stopped || next < 0)
            return;
        lock.unlock();
        jobs[static_cast<std::size_t>(next)].run();
        lock.lock();
        const QString& lane = jobs[static_cast<std::size_t>(next)].lane;
        if (!lane.isEmpty())
            m_busyLanes.erase(std::find(m_busyLanes.begin(), m_busyLanes.end(), lane));
        m_changed.notify_all();
    }
}

std::vector<bool> CFleetRunner::Run(const std::vector<Job>& jobs)
{
    {
        const std::lock_guard lock(m_guard);
        m_started.assign(jobs.size(), false);
        m_busyLanes.clear();
    }
    {
        // The jthreads join at the end of this block, so m_started is read only after every worker
        // has returned. With no jobs, no thread starts.
        std::vector<std::jthread> workers;
        const int count = std::min(m_parallel, static_cast<int>(jobs.size()));
        for (int i = 0; i < count; ++i)
            workers.emplace_back([this, &jobs] { Work(jobs); });
    }
    const std::lock_guard lock(m_guard);
    return m_started;
}
