#pragma once
// The line the main window's status strip shows after a device read or write: what was
// transferred, with which device and how long it took ("Read 23 parameters from
// 127.0.0.1:5020 in 0.4 s"), or that it failed or was cancelled.

#include "app/CDeviceTask.h"

#include <QString>

#include <chrono>

class CDevInterface;

// The parameters of `set` that a read or write carries: those with registers.
int TransferredParameterCount(const CDevInterface& set);

QString TransferOutcomeText(bool write, CDeviceTask::Outcome outcome, int parameters, const QString& device,
                            std::chrono::milliseconds took);
