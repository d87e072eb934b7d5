#pragma once
// One answer as the faults the plan chose for its request make it, the same on every
// transport: whether it goes out at all, its PDU (an exception in place of the data, a write
// answered but not stored, the last byte cut off), the stray bytes before it, and how it is
// held back (late, or in two pieces with a gap between them). Each transport frames the PDU
// itself, and the faults that live in its framing (the transaction identifier, the CRC, the
// node addresses, a closed connection, an oversized answer) stay with it.

#include "CFaultPlan.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

class CSimDevice;
class CStopEvent;

class CFaultedAnswer {
public:
    // Writes bytes to the client; false when they cannot go.
    using Write = std::function<bool(std::span<const std::uint8_t>)>;

    explicit CFaultedAnswer(const CFaultPlan::Effects& effects) : m_effects(effects) {}

    const CFaultPlan::Effects& GetEffects() const { return m_effects; }

    // False when no answer goes out: the device stays silent, or its connection closes.
    bool Answers() const { return !m_effects.silence && !m_effects.close; }
    // The device's answer PDU to a request PDU (function code and data).
    std::vector<std::uint8_t> Pdu(CSimDevice& device, std::span<const std::uint8_t> request) const;
    // The stray bytes that come before the answer; none without the "garbage" fault.
    std::span<const std::uint8_t> Garbage() const;

    // Waits out the delay, if there is one; false when the server stopped first.
    bool WaitDelay(const CStopEvent& stop) const;
    // Writes `frame` once the delay is over: whole, or split before byte `splitAt` with the
    // fault's gap between the pieces. False when the server stopped or a write failed.
    bool Deliver(std::span<const std::uint8_t> frame, std::size_t splitAt, const CStopEvent& stop, const Write& write) const;

private:
    CFaultPlan::Effects m_effects;
};
