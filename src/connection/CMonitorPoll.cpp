/*
 * Runs one monitor poll on the calling thread. PollTask installs a no-answer listener and a start
 * time for SilentFor, calls ReadDevice, and publishes a new snapshot under m_guard whatever the
 * outcome. ReadDevice opens the client and identifies the device, then reads the model's registers
 * block by block, and after them the coils, status, inputs and wireless mode, checking for a stop
 * between requests. Stop sets the flag and cancels the client, so a waiting request ends at once.
 */
#include "connection/CMonitorPoll.h"

#include "app/DeviceIdentity.h"
#include "foundation/CException.h"
#include "foundation/CPrivateException.h"
#include "modbus/CModbusInterface.h"
#include "model/CDevInterface.h"
#include "model/CDevType.h"
#include "model/CModbusMapping.h"

#include <QScopeGuard>

#include <algorithm>
#include <array>
#include <chrono>
#include <span>

namespace {

// The register value that shows as an empty signal strength.
constexpr std::uint16_t kNoSignal = 0x8000;

std::uint16_t ReadOneRegister(CModbusInterface& client, std::uint16_t address)
{
    std::array<std::uint16_t, 1> word{};
    client.ReadHoldingRegisters(address, 1, word);
    return word[0];
}

std::uint16_t ReadSixteenBits(CModbusInterface& client, bool coils)
{
    std::array<std::uint8_t, 2> bits{};
    if (coils)
        client.ReadCoils(0, 16, bits);
    else
        client.ReadDiscreteInputs(0, 16, bits);
    // Coils come packed eight per byte with the lowest address in bit 0 of the first byte, so coil
    // 9 lands in bit 9 of the result.
    return static_cast<std::uint16_t>(bits[0] | (bits[1] << 8));
}

// The device's own conventions, undone so that the parameters show what they mean.
void AdjustReadValues(CDevInterface& model, const MonitorDeviceValues& values)
{
    const std::uint16_t code = model.GetModelCode();
    // Where the model and wireless mode have no signal strength, the first rssi word is forced to
    // kNoSignal so it shows empty.
    if (!CDevType::HasSignalStrength(code, values.wirelessMode)) {
        CParValue& rssi = model.GetParameter(u"rssi").GetValue();
        if (rssi.GetCount() > 0)
            rssi.GetWords()[0] = kNoSignal;
    }
    if (CDevType::SendsMacBytesSwapped(code)) {
        const std::span<std::uint16_t> mac = model.GetParameter(u"mac").GetValue().GetWords();
        // Only the first three words are swapped: 0x1234 becomes 0x3412.
        for (std::uint16_t& word : mac.first(std::min<std::size_t>(3, mac.size())))
            word = static_cast<std::uint16_t>((word << 8) | (word >> 8));
    }
}

} // namespace

CMonitorPoll::CMonitorPoll(CModbusInterface& client) : m_client(client) {}

void CMonitorPoll::Stop()
{
    m_stop = true;
    m_client.Cancel();
}

MonitorSnapshot CMonitorPoll::GetSnapshot() const
{
    const std::lock_guard lock(m_guard);
    return m_snapshot;
}

void CMonitorPoll::AbortIfStopped() const
{
    if (m_stop)
        throw CPrivateException::Cancellation();
}

std::chrono::milliseconds CMonitorPoll::SilentFor(std::chrono::steady_clock::time_point now) const
{
    using Clock = std::chrono::steady_clock;
    const Clock::rep startTicks = m_pollStartTicks.load();
    if (startTicks == 0)
        return std::chrono::milliseconds(0);
    // An answer from before this poll began does not shorten the count, because the later of the
    // two moments is used.
    const Clock::time_point since = std::max(Clock::time_point(Clock::duration(startTicks)), m_client.LastAnswerTime());
    return std::max(std::chrono::milliseconds(0), std::chrono::duration_cast<std::chrono::milliseconds>(now - since));
}

void CMonitorPoll::PollTask()
{
    // Starting from the last snapshot keeps its model, state and error text when a poll is
    // stopped; only the values are cleared.
    MonitorSnapshot next = GetSnapshot();
    const auto began = std::chrono::steady_clock::now();
    m_pollStartTicks = began.time_since_epoch().count();
    // The client is the main window's: the listener is ours only while the poll runs.
    m_client.SetAttemptListener([this](const CModbusInterface::AttemptFailure& failure) {
        if (failure.noAnswer && m_noAnswerListener)
            m_noAnswerListener(QDateTime::currentDateTimeUtc());
    });
    // The guard runs on every exit, so the client does not keep this poll's listener and SilentFor
    // reads zero afterwards.
    const auto endOfPoll = qScopeGuard([this] {
        m_client.SetAttemptListener({});
        m_pollStartTicks = 0;
    });
    try {
        ReadDevice(next);
        m_client.Close();
        next.state = MonitorOk;
        next.errorText.clear();
    } catch (const CException& error) {
        m_client.Close();
        next.values = {};
        // A stop leaves state and error text untouched, so it does not show as a failure.
        if (!m_stop) {
            next.state = MonitorFailed;
            next.errorText = error.ErrorText();
        }
    }
    next.roundTrip = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began);
    next.endedAt = QDateTime::currentDateTimeUtc();
    const std::lock_guard lock(m_guard);
    m_snapshot = std::move(next);
}

void CMonitorPoll::ReadDevice(MonitorSnapshot& next)
{
    m_client.Open();
    AbortIfStopped();

    const DeviceIdentity identity = ReadDeviceIdentity(m_client, 3);
    const std::array<std::uint16_t, 3>& firmware = identity.firmwareWords;
    // An unknown model code ends the poll as a failure with "unknowndev".
    std::shared_ptr<CDevInterface> model = CDevType::CreateFor(identity.modelCode, identity.firmware, ModelUse::Monitor);
    if (!model)
        throw CPrivateException("unknowndev", identity.modelCode);

    CModbusMapping mapping;
    for (int index = 0; index < model->GetCount(); ++index)
        mapping.Add(model->GetAt(index).GetValue());
    for (CParValue& block : mapping.GetBlocks()) {
        // The firmware words are in hand already.
        if (block.GetAddress() == DeviceRegisters::kFirmware && block.GetCount() == firmware.size())
            std::copy(firmware.begin(), firmware.end(), block.GetWords().begin());
        else
            m_client.ReadHoldingRegisters(block.GetAddress(), block.GetCount(), block.GetWords());
    }
    for (int index = 0; index < model->GetCount(); ++index) {
        // Each parameter takes its words back out of the blocks, and the model hears of each
        // change in index order.
        mapping.Read(model->GetAt(index).GetValue());
        model->OnParameterChanged(index);
    }

    MonitorDeviceValues values;
    AbortIfStopped();
    values.coils = ReadSixteenBits(m_client, true);
    AbortIfStopped();
    values.status = ReadOneRegister(m_client, DeviceRegisters::kStatus);
    if (CDevType::HasInputPanel(identity.modelCode)) {
        AbortIfStopped();
        values.inputs = ReadSixteenBits(m_client, false);
    }
    AbortIfStopped();
    values.wirelessMode = ReadOneRegister(m_client, DeviceRegisters::kWirelessMode);

    // The adjustments need the wireless mode, so they run after the last register read.
    AdjustReadValues(*model, values);
    next.model = std::move(model);
    next.values = values;
}
