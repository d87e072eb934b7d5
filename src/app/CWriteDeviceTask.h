#pragma once
// Writes a parameter set to the connected device (the main window's command 1002, korva-cli
// write). The device must first pass the identity test: a device of another family, or with a
// firmware outside the set's range, is refused with "diffdev" before anything is written. The
// parameters are then written one request each, in table order, between register 1000 set to 1
// and set back to 0.
//
// Before the client is even opened, every value is checked against its parameter's
// definition (CheckParameterValues): a set loaded from a file or read from a device may hold
// values no editor would let in, and none of them may reach a device.
//
// A cancelled or failed write stops where it is: some parameters may be written already and
// register 1000 may still hold 1. It is deliberately not reset, so that the device never takes
// a half-written set as complete; the task tells how far it got, for the caller to say so.
//
// The caller runs the set's CheckConsistency before connecting; this task does not repeat it.

#include "app/CDeviceTask.h"
#include "app/DeviceIdentity.h"
#include "app/WriteState.h"

#include <memory>
#include <optional>

class CDevInterface;

class CWriteDeviceTask final : public CDeviceTask {
public:
    // The set must not change while a run is going on.
    CWriteDeviceTask(CModbusInterface& client, std::shared_ptr<const CDevInterface> set);
    ~CWriteDeviceTask() override;

    // How far the last run got: parameters written, of those with registers, and whether it
    // left register 1000 at 1 (set, and not reset because the run stopped before the end).
    int GetWrittenCount() const { return m_written; }
    int GetParameterCount() const;
    const CDevInterface* GetTransferredSet() const override { return m_set.get(); }
    bool IsLeftInWriteMode() const { return m_inWriteMode; }
    // The three together, as the user is told them after a write that did not complete.
    WriteState GetWriteState() const { return {m_written, GetParameterCount(), m_inWriteMode}; }
    // Who the device of the last run said it was; none when the run did not get that far.
    const std::optional<DeviceIdentity>& GetDeviceIdentity() const { return m_identity; }
    // The last run ended at the identity test ("diffdev"): nothing was written.
    bool WasDeviceRefused() const { return m_refused; }

private:
    void CheckBeforeOpen() const override;
    bool Transfer() override;
    void ResetResult() override;

    std::shared_ptr<const CDevInterface> m_set;
    int m_written = 0;
    bool m_inWriteMode = false;
    std::optional<DeviceIdentity> m_identity;
    bool m_refused = false;
};
