/*
 * Backs the stop event with a nonblocking eventfd: Raise adds one to a counter nothing ever reads,
 * so the descriptor stays readable and every later Pause returns false at once.
 */
#include "CStopEvent.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

CStopEvent::CStopEvent() : m_event(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
}

void CStopEvent::Raise()
{
    // Nobody reads the count: the event stays readable.
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(m_event.Get(), &one, sizeof one);
}

bool CStopEvent::Pause(std::chrono::milliseconds time) const
{
    // Polls only the event, so a raise before the call or during the wait ends it; poll returns 0
    // only when the whole time passed, and -1 on failure also reads as stopped.
    pollfd stop{m_event.Get(), POLLIN, 0};
    return ::poll(&stop, 1, static_cast<int>(time.count())) == 0;
}
