#pragma once
// What a progress display says while a transaction is tried again after a failed attempt, so
// that a device that has gone quiet is told at once rather than after every attempt has timed
// out: "No answer from the device, trying again (attempt 2 of 3)". The progress window and
// korva-cli's progress line say it in the same words.

#include "modbus/CModbusInterface.h"

#include <QString>

// The line for the attempt that follows `failure`; empty after the last attempt, when the
// error itself follows.
QString AttemptFailureText(const CModbusInterface::AttemptFailure& failure);
