#include "modbus/CModbusRtuTransport.h"

#include "foundation/CPrivateException.h"
#include "modbus/CModbusCrc.h"
#include "modbus/CPortHolders.h"
#include "modbus/ComSettings.h"

#include <sys/prctl.h>

#include <thread>

namespace {

constexpr std::int32_t kSlowLinkRate = 1200;
// How long the input may take to fall silent before a request goes out.
constexpr std::chrono::milliseconds kFlushTime{1};

// The last part of a pause, waited out on the clock rather than slept. A sleep ends late: by
// the timer slack (50 µs unless set) and, on an idle or virtual processor, by the wake-up
// itself, measured at 60 µs typically and 130 µs at the 90th percentile. The pause comes after
// every answer, so that lateness would lengthen each exchange by a few per cent.
constexpr std::chrono::microseconds kWakeUpMargin{150};

// Keeps the line quiet for `pause`, and never for less: the thread sleeps with its timer slack
// removed (set once per thread) until shortly before the end, then yields until the clock says
// the pause is over.
void KeepQuiet(std::chrono::milliseconds pause)
{
    thread_local const bool exact = ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL) == 0;
    static_cast<void>(exact);
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + pause;
    std::this_thread::sleep_until(end - kWakeUpMargin);
    while (Clock::now() < end)
        std::this_thread::yield();
}

} // namespace

std::chrono::milliseconds CModbusRtuTransport::ResponseTimeout(std::chrono::milliseconds base,
                                                               std::size_t bytes, std::int32_t baud)
{
    return base + std::chrono::milliseconds(static_cast<std::int64_t>(bytes) * 17000 / baud);
}

std::chrono::milliseconds CModbusRtuTransport::PauseAfterResponse(std::int32_t baud)
{
    return std::chrono::milliseconds(120000 / baud + 1);
}

CModbusRtuTransport::CModbusRtuTransport(const ComSettings& settings, bool slowLink)
    : CModbusTransport(TrafficEntry::Transport::Rtu, CTrafficTap::PeerOf(settings)), m_portPath(settings.COMPortName), m_baud(settings.GetBaudRate()), m_timeoutRate(slowLink ? kSlowLinkRate : settings.GetBaudRate())
{
    m_port.Configure(settings);
    m_port.SetReadTimeout(std::chrono::milliseconds(3000));
}

CModbusRtuTransport::~CModbusRtuTransport() = default;

std::uint16_t CModbusRtuTransport::SendRequest(std::span<const std::uint8_t> request)
{
    m_port.SetReadTimeouts(kFlushTime, std::chrono::milliseconds::zero());
    m_port.DiscardInput([this](std::span<const std::uint8_t> stale) { Traffic().Discarded(stale); });
    std::vector<std::uint8_t> frame(request.begin(), request.end());
    CModbusCrc::Append(frame);
    Traffic().Sent(frame);
    m_port.Write(frame);
    return 0;
}

void CModbusRtuTransport::SetResponseTimeout(std::chrono::milliseconds base, std::size_t bytes)
{
    m_port.SetReadTimeout(ResponseTimeout(base, bytes, m_timeoutRate));
}

ModbusReply CModbusRtuTransport::ReceiveResponse(std::size_t, DirectAnswer*)
{
    const auto deadline = CSerialIO::Clock::now() + m_port.GetTimeouts().readTotal;
    ModbusReply reply;
    reply.unitIdentifies = true;
    std::vector<std::uint8_t> frame;
    const bool whole = ReadMore(frame, 2, deadline) && ReadFrameBody(frame, deadline);
    if (!frame.empty())
        Traffic().Received(frame);
    if (frame.empty()) {
        reply.outcome = ModbusReply::Outcome::NoAnswer;
    } else if (!whole) {
        reply.outcome = ModbusReply::Outcome::Incomplete;
        reply.payload = std::move(frame);
    } else if (!CModbusCrc::Check(frame)) {
        // No quiet time after a corrupted frame: the next attempt flushes the input anyway.
        reply.outcome = ModbusReply::Outcome::CrcError;
        return reply;
    } else {
        reply.outcome = ModbusReply::Outcome::Complete;
        frame.resize(frame.size() - 2);
        reply.payload = std::move(frame);
    }
    KeepQuiet(PauseAfterResponse(m_baud));
    return reply;
}

QString CModbusRtuTransport::SilenceCause() const
{
    const auto holders = CPortHolders::Find(m_portPath);
    if (holders.empty())
        return {};
    return CPrivateException::ComposeMessage("serio.heldby", {m_portPath, CPortHolders::Describe(holders)});
}

bool CModbusRtuTransport::ReadFrameBody(std::vector<std::uint8_t>& frame,
                                        CSerialIO::Clock::time_point deadline)
{
    constexpr std::size_t kCrc = 2;
    const std::uint8_t function = frame[1];
    if (function & 0x80)
        return ReadMore(frame, 1 + kCrc, deadline); // exception code
    switch (function) {
    case 0x01:
    case 0x02:
    case 0x03:
    case 0x04:
        // Byte count, then that many data bytes.
        return ReadMore(frame, 1, deadline) && ReadMore(frame, frame[2] + kCrc, deadline);
    case 0x05:
    case 0x06:
    case 0x0F:
    case 0x10:
        return ReadMore(frame, 4 + kCrc, deadline); // echoed address and value or quantity
    default:
        // The length of an unknown function's answer cannot be known; what follows is
        // discarded before the next request.
        return false;
    }
}

bool CModbusRtuTransport::ReadMore(std::vector<std::uint8_t>& frame, std::size_t count,
                                   CSerialIO::Clock::time_point deadline)
{
    const std::size_t start = frame.size();
    frame.resize(start + count);
    const std::size_t got = m_port.Read(std::span(frame).subspan(start), deadline);
    frame.resize(start + got);
    return got == count;
}
