#pragma once
// The device operations of the monitor's command rows: "Device reset" (restart, or restore the
// factory settings) and "Transmission time record" (clear). The device carries one out the
// moment its register is written, and a factory reset may cut it off the network, so the user
// is asked first, with the device named and what the operation does. An operation the user
// refuses is put back in the list as the device last showed it.

#include "model/CParValue.h"

#include <QString>

#include <vector>

class CDevInterface;

class CMonitorOperations {
public:
    // A poll's model goes into the list: what its command rows hold is what a refused choice
    // puts back.
    void TakePolledValues(const CDevInterface& model);

    // A value the list queued for a command row asks the device to act: every value but 0, which
    // both lists name "No action".
    static bool IsOperation(const CParValue& value);
    // What the user is asked before `value` (queued for a command row of `model`) is sent to
    // `device` (MonitorDeviceText): the row, the chosen operation and what it does.
    static QString Question(const CDevInterface& model, const CParValue& value, const QString& device);
    // The row's name and the chosen operation ("Device reset: Restore factory settings").
    static QString OperationText(const CDevInterface& model, const CParValue& value);

    // The user refused `value`: its command row in `model` holds again what the last poll read.
    void PutBack(CDevInterface& model, const CParValue& value) const;

private:
    std::vector<CParValue> m_polled;
};
