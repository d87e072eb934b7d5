#include "app/CDeviceTask.h"

#include "foundation/CException.h"
#include "modbus/CModbusInterface.h"

namespace {

// For the run: the control hears the client's failed attempts. The client is closed and
// stops telling however the transfer ends.
class ClientCloser {
public:
    ClientCloser(CModbusInterface& client, const DeviceTaskControl& control) : m_client(client)
    {
        m_client.SetAttemptListener(control.onAttemptFailed);
    }
    ~ClientCloser()
    {
        m_client.Close();
        m_client.SetAttemptListener({});
    }
    ClientCloser(const ClientCloser&) = delete;
    ClientCloser& operator=(const ClientCloser&) = delete;

private:
    CModbusInterface& m_client;
};

} // namespace

CDeviceTask::CDeviceTask(CModbusInterface& client) : m_client(client) {}

CDeviceTask::~CDeviceTask() = default;

CDeviceTask::Outcome CDeviceTask::Run(const DeviceTaskControl& control)
{
    m_outcome = Outcome::NotRun;
    m_error = nullptr;
    m_errorText.clear();
    ResetResult();
    // The control belongs to the caller and is used only during this call.
    m_control = &control;
    try {
        RunTransfer();
    } catch (...) {
        m_control = nullptr;
        throw;
    }
    m_control = nullptr;
    return m_outcome;
}

void CDeviceTask::RunTransfer()
{
    try {
        ClientCloser closer(m_client, *m_control);
        CheckBeforeOpen();
        m_client.Open();
        m_outcome = Transfer() ? Outcome::Completed : Outcome::Cancelled;
    } catch (const CException& error) {
        // A transaction aborted by the client's Cancel also lands here; once the user asked to
        // stop, whatever went wrong is no news to them.
        if (IsCancelRequested() || error.IsCancellation()) {
            m_outcome = Outcome::Cancelled;
        } else {
            m_outcome = Outcome::Failed;
            m_error = std::current_exception();
            m_errorText = error.ErrorText();
        }
    }
}

bool CDeviceTask::IsCancelRequested() const
{
    return m_control && m_control->isCancelRequested && m_control->isCancelRequested();
}

void CDeviceTask::SetProgress(double fraction) const
{
    if (m_control && m_control->setProgress)
        m_control->setProgress(fraction);
}
