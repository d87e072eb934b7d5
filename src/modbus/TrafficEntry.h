#pragma once
// One line of the traffic log: a frame as it went over the wire, or an event of the exchange
// that is not a frame (a time-out, a retry, bytes thrown away). Decoding is left to whoever
// shows the entry, so that recording stays a copy of a few bytes.

#include <QString>

#include <cstdint>
#include <vector>

struct TrafficEntry {
    enum class Transport : std::uint8_t { Tcp, Rtu, Direct };
    enum class Kind : std::uint8_t {
        Sent,        // a request frame, framing included
        Received,    // an answer frame as it arrived (an RTU frame keeps its CRC)
        Discarded,   // stale bytes thrown away before a request
        Timeout,     // no answer came in time
        Retry,       // another attempt of the same request; value is its number (2, 3, ...)
        StaleAnswer, // an answer to an earlier request (transaction identifier differs)
        BadAnswer,   // an answer refused by the checks (CRC, shape, function, protocol)
        Cancel,      // the user cancelled the exchange
        Refused,     // the connection could not be made; value is the system's error number
    };

    // Counts every entry ever recorded in the process, from 1; readers keep the last they saw.
    std::uint64_t sequence = 0;
    // Since the first entry after the recorder started or was cleared.
    std::int64_t microseconds = 0;
    Transport transport = Transport::Tcp;
    Kind kind = Kind::Sent;
    // Address and port, serial port path, or node address of the device spoken to.
    QString peer;
    std::uint32_t value = 0;
    // Set when the frame was longer than an entry keeps (CTrafficRecorder::kMostBytes).
    bool truncated = false;
    std::vector<std::uint8_t> bytes;
};
