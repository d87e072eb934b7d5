#pragma once
// The line the main window's status strip shows after a device read or write: what was
// transferred, with which device and how long it took ("Read 23 parameters from
// 127.0.0.1:5020 in 0.4 s"), or that it failed or was cancelled, and after a write that stopped
// early, how far it got.

#include "app/CDeviceTask.h"
#include "app/WriteState.h"

#include <QString>

#include <chrono>
#include <optional>

class CDevInterface;

// The parameters of `set` that a read or write carries: those with registers.
int TransferredParameterCount(const CDevInterface& set);

// Kept by the window after a command, so that the line can be composed again in another
// display language.
struct TransferOutcome {
    bool write = false;
    CDeviceTask::Outcome outcome = CDeviceTask::Outcome::NotRun;
    int parameters = 0;
    QString device;
    std::chrono::milliseconds took{0};
    // A write that did not complete and changed the device: what it left there.
    std::optional<WriteState> unfinishedWrite;

    // The line in the display language loaded now.
    QString Text() const;
};
