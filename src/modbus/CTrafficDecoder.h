#pragma once
// Turns a traffic entry into the line a technician reads: the frame's header fields (MBAP
// transaction and unit, Direct node addresses, RTU CRC), the function with its address, count
// or values, and exception answers by their standard names. The same line goes to the traffic
// window, its saved files and korva-cli's --trace, in protocol notation whatever the display
// language, so that logs from different installations compare line by line.

#include "modbus/TrafficEntry.h"

#include <QString>

#include <cstdint>
#include <span>

class CTrafficDecoder {
public:
    struct Line {
        QString text;
        // A failure or anomaly: shown in the alert colour.
        bool error = false;
    };

    static Line Decode(TrafficEntry::Transport transport, TrafficEntry::Kind kind,
                       std::span<const std::uint8_t> bytes, std::uint32_t value = 0);
    static Line Decode(const TrafficEntry& entry);

    // The whole line: time in milliseconds, transport, peer, direction, decoded text and the
    // raw bytes in hex.
    static QString FormatLine(const TrafficEntry& entry);

    static QString TimeText(const TrafficEntry& entry);
    static QString TransportName(TrafficEntry::Transport transport);
    // "->" sent, "<-" received, "--" an event.
    static QString DirectionText(TrafficEntry::Kind kind);
    static QString HexText(std::span<const std::uint8_t> bytes);
    static QString ExceptionName(std::uint8_t code);
};
