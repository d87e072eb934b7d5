#include "modbus/CTrafficTap.h"

#include <QStringList>

namespace {

constexpr std::size_t kMbapHeader = 6;
// The most an MBAP length may announce (unit identifier and the largest PDU).
constexpr std::size_t kMbapMostLength = 254;

// Whether the bytes of a TCP answer so far make the whole frame its header announces (or a
// header whose length cannot be followed, after which nothing more is read).
bool MbapComplete(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < kMbapHeader)
        return false;
    const std::size_t length = (static_cast<std::size_t>(bytes[4]) << 8) | bytes[5];
    return length == 0 || length > kMbapMostLength || bytes.size() >= kMbapHeader + length;
}

} // namespace

CTrafficTap::CTrafficTap(TrafficEntry::Transport transport, QString peer)
    : m_transport(transport), m_peer(std::move(peer))
{
}

CTrafficTap::~CTrafficTap()
{
    EndOfAnswer();
}

QString CTrafficTap::PeerOf(const ComSettings& settings)
{
    switch (settings.Mode) {
    case ComSettings::ModeTcp:
        return settings.ServerAddress + QLatin1Char(':') + settings.ServicePort;
    case ComSettings::ModeDirect: {
        QStringList parts;
        for (const std::uint8_t byte : settings.TargetNode)
            parts << QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0'));
        return parts.join(QLatin1Char(':')).toUpper();
    }
    default:
        return settings.COMPortName;
    }
}

TrafficEntry::Transport CTrafficTap::TransportOf(const ComSettings& settings)
{
    switch (settings.Mode) {
    case ComSettings::ModeTcp:
        return TrafficEntry::Transport::Tcp;
    case ComSettings::ModeDirect:
        return TrafficEntry::Transport::Direct;
    default:
        return TrafficEntry::Transport::Rtu;
    }
}

void CTrafficTap::Record(Kind kind, std::span<const std::uint8_t> bytes, std::uint32_t value)
{
    // Whatever came of the last answer belongs before what happens next.
    EndOfAnswer();
    CTrafficRecorder::Instance().Record(m_transport, kind, m_peer, bytes, value);
}

void CTrafficTap::Arrived(std::span<const std::uint8_t> bytes)
{
    if (m_transport != TrafficEntry::Transport::Tcp) {
        Record(Kind::Received, bytes, 0);
        return;
    }
    // An answer read in one piece, as most are, goes to the log without a copy held here.
    if (m_pending.empty() && MbapComplete(bytes)) {
        Record(Kind::Received, bytes, 0);
        return;
    }
    m_pending.insert(m_pending.end(), bytes.begin(), bytes.end());
    if (MbapComplete(m_pending))
        FlushPending();
}

void CTrafficTap::FlushPending()
{
    CTrafficRecorder::Instance().Record(m_transport, Kind::Received, m_peer, m_pending);
    m_pending.clear();
}
