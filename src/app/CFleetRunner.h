#pragma once
// Runs the jobs of a fleet write side by side, within two limits: at most a given number at
// once, and never two jobs of one lane at once. A lane is what the devices of a transport
// share: the devices on one serial line answer one at a time, and Direct frames go out as
// broadcasts to every device, so each of those is one lane; a TCP device is a lane of its own.
//
// Stop ends the run early: no job starts after it, the running ones end as their jobs see fit.

#include <QString>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

class CFleetRunner {
public:
    struct Job {
        QString lane; // empty: a lane of its own
        std::function<void()> run;
    };

    explicit CFleetRunner(int parallel);
    CFleetRunner(const CFleetRunner&) = delete;
    CFleetRunner& operator=(const CFleetRunner&) = delete;

    // Runs the jobs on threads of its own, in list order as far as the limits allow, and
    // returns when every started job has ended (all threads joined). The result says for
    // each job whether it was started.
    std::vector<bool> Run(const std::vector<Job>& jobs);

    // Any thread.
    void Stop();

private:
    // The next job that may start now; -1 when none may; -2 when none is left to start.
    int TakeNext(const std::vector<Job>& jobs);
    void Work(const std::vector<Job>& jobs);

    const int m_parallel;
    std::mutex m_guard;
    std::condition_variable m_changed;
    std::vector<bool> m_started;
    std::vector<QString> m_busyLanes;
    bool m_stopped = false;
};
