/*
 * Registers one blocking call with the cancel event for the object's lifetime and, in the watchdog
 * form, arms the watchdog for the given time.
 */
#include "modbus/CBlockingCall.h"

#include "modbus/CCancelEvent.h"
#include "modbus/CTimerThread.h"

CBlockingCall::CBlockingCall(CCancelEvent& cancel) : m_cancel(cancel)
{
    m_cancel.BeginBlockingCall();
}

CBlockingCall::CBlockingCall(CCancelEvent& cancel, CTimerThread& watchdog, std::chrono::milliseconds time)
    : m_cancel(cancel), m_watchdog(&watchdog)
{
    m_cancel.BeginBlockingCall();
    m_watchdog->Start(time);
}

// Runs on every exit, exceptions included; a watchdog tick after EndBlockingCall finds no call and
// signals nothing.
CBlockingCall::~CBlockingCall()
{
    if (m_watchdog)
        m_watchdog->Stop();
    m_cancel.EndBlockingCall();
}
