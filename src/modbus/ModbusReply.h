#pragma once
// What a transport hands to the client's response checks: the answer with the transport's
// framing removed, and how the transport judged the frame.

#include <cstdint>
#include <vector>

struct ModbusReply {
    enum class Outcome {
        NoAnswer,   // nothing usable came (silence, closed connection, cancelled, empty frame)
        Complete,   // a whole frame as its own header or function code announced it
        Incomplete, // a frame that broke off or whose framing cannot be followed
        CrcError,   // a whole RTU frame whose CRC does not match
    };

    Outcome outcome = Outcome::NoAnswer;
    // From the frame's header on Modbus TCP; 0 on the serial line, which has none.
    std::uint16_t transactionId = 0;
    // The Modbus TCP header's protocol identifier, 0 for Modbus; 0 where the framing has none.
    // Anything else is another protocol's frame that happens to share the port.
    std::uint16_t protocolId = 0;
    // Whether the payload's unit identifier must be the one the request was sent to. On a
    // serial line several devices hear every request, and only the unit byte tells whose
    // answer it is; a TCP gateway may put its own value there.
    bool unitIdentifies = false;
    // Unit identifier, function code and data.
    std::vector<std::uint8_t> payload;
};
