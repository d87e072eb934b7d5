#pragma once
// One device of a fleet write: the device write with its identity test, and then, when asked,
// the read-back of every parameter compared with what was written. A device that takes a write
// request without storing it, or that changes a value on its own, is caught only so.
//
// Each device has a client of its own, so that devices can be written from threads side by
// side; the object is used by one thread at a time.

#include "app/CDeviceTask.h"
#include "app/CWriteDeviceTask.h"
#include "app/ParameterComparison.h"
#include "modbus/CModbusInterface.h"
#include "modbus/ComSettings.h"

#include <memory>
#include <vector>

class CDevInterface;

class CFleetDeviceWrite {
public:
    enum class Result {
        Done,        // written (and read back equal, when verified)
        Refused,     // another model: nothing written
        Failed,      // the write or the read-back failed
        Interrupted, // stopped between two parameters on request
        Mismatch,    // written, but read back different
    };

    CFleetDeviceWrite(const ComSettings& settings, std::shared_ptr<const CDevInterface> set, bool verify);
    CFleetDeviceWrite(const CFleetDeviceWrite&) = delete;
    CFleetDeviceWrite& operator=(const CFleetDeviceWrite&) = delete;

    // Runs on the calling thread; the progress goes from 0 to 1 over the write and the read-back.
    Result Run(const DeviceTaskControl& control);

    // Why a run did not end Done: the error, or one "fleet.verifyerr" line per parameter read
    // back different. Empty otherwise.
    const QString& GetMessage() const { return m_message; }
    const CWriteDeviceTask& GetWrite() const { return m_write; }

private:
    Result ReadBack(const DeviceTaskControl& control);

    CModbusInterface m_client;
    std::shared_ptr<const CDevInterface> m_set;
    bool m_verify;
    CWriteDeviceTask m_write;
    QString m_message;
};
