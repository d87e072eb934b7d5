#pragma once
// A transport's connection to the traffic log: the transport hands it the bytes it sends and
// receives and the events of its exchanges, and the tap records them with the transport's
// kind and peer. Every call returns at once while recording is off.
//
// Modbus TCP reads an answer in pieces (header, then the rest); the tap joins the pieces into
// one entry, which it records once the header's length is there, or when anything else
// happens before (a time-out, the next request, the transport closing).
//
// Used on the transport's thread only.

#include "modbus/CTrafficRecorder.h"
#include "modbus/ComSettings.h"
#include "modbus/TrafficEntry.h"

#include <cstdint>
#include <span>
#include <vector>

class CTrafficTap {
public:
    using Kind = TrafficEntry::Kind;

    CTrafficTap(TrafficEntry::Transport transport, QString peer);
    ~CTrafficTap();
    CTrafficTap(const CTrafficTap&) = delete;
    CTrafficTap& operator=(const CTrafficTap&) = delete;

    // The peer shown for `settings`: address and port, serial port path or target node.
    static QString PeerOf(const ComSettings& settings);
    static TrafficEntry::Transport TransportOf(const ComSettings& settings);

    void Sent(std::span<const std::uint8_t> bytes)
    {
        if (CTrafficRecorder::IsOn())
            Record(Kind::Sent, bytes, 0);
    }
    void Received(std::span<const std::uint8_t> bytes)
    {
        if (CTrafficRecorder::IsOn())
            Arrived(bytes);
    }
    void Discarded(std::span<const std::uint8_t> bytes)
    {
        if (CTrafficRecorder::IsOn())
            Record(Kind::Discarded, bytes, 0);
    }
    void Event(Kind kind, std::uint32_t value = 0)
    {
        if (CTrafficRecorder::IsOn())
            Record(kind, {}, value);
    }
    // The answer's receive is over: a part of an answer still held is recorded as it is.
    void EndOfAnswer()
    {
        if (!m_pending.empty())
            FlushPending();
    }

private:
    void Record(Kind kind, std::span<const std::uint8_t> bytes, std::uint32_t value);
    void Arrived(std::span<const std::uint8_t> bytes);
    void FlushPending();

    TrafficEntry::Transport m_transport;
    QString m_peer;
    std::vector<std::uint8_t> m_pending;
};
