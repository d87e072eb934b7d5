#pragma once
// Brackets one blocking call of a transport on its operation thread, whichever way the call
// leaves: the cancel event knows a call is in progress, so that a Cancel or a watchdog tick
// wakes it, and the watchdog, when the call has one, is armed for the call's time and disarmed
// after it.

#include <chrono>

class CCancelEvent;
class CTimerThread;

class CBlockingCall {
public:
    explicit CBlockingCall(CCancelEvent& cancel);
    CBlockingCall(CCancelEvent& cancel, CTimerThread& watchdog, std::chrono::milliseconds time);
    ~CBlockingCall();
    CBlockingCall(const CBlockingCall&) = delete;
    CBlockingCall& operator=(const CBlockingCall&) = delete;

private:
    CCancelEvent& m_cancel;
    CTimerThread* m_watchdog = nullptr;
};
