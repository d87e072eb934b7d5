#pragma once
// The stop of a server: an event that each of its threads polls beside its input, and a pause
// that ends early once the event is raised, so that no answer held back on purpose keeps the
// simulator from ending.

#include "foundation/CFileDescriptor.h"

#include <chrono>

class CStopEvent {
public:
    CStopEvent();

    // Raises the event for good: every poll of Fd() from now on finds it readable.
    void Raise();
    int Fd() const { return m_event.Get(); }

    // Waits `time` unless the event is raised first; false when it was (or the wait failed).
    bool Pause(std::chrono::milliseconds time) const;

private:
    CFileDescriptor m_event;
};
