/*
 * Applies one request's Effects to the parts of an answer every transport shares: the PDU, the
 * stray bytes before it, and the delay and split timing of its write. A transport calls Pdu,
 * frames the result itself, then hands the frame to Deliver.
 */
#include "CFaultedAnswer.h"

#include "CSimDevice.h"
#include "CStopEvent.h"

namespace {

const std::uint8_t kGarbage[] = {0x00, 0xFF, 0x7E};

} // namespace

std::vector<std::uint8_t> CFaultedAnswer::Pdu(CSimDevice& device, std::span<const std::uint8_t> request) const
{
    // An exception fault answers for the device: the request never reaches its registers.
    std::vector<std::uint8_t> pdu;
    if (m_effects.exception)
        pdu = CSimDevice::ExceptionAnswer(request[0], *m_effects.exception);
    else if (m_effects.ignoreWrite)
        pdu = device.ProcessIgnoringWrites(request);
    else
        pdu = device.Process(request);
    // Keeping at least one byte leaves the function code; a register answer 03 02 12 34 goes out
    // as 03 02 12, its byte count still claiming two.
    if (m_effects.shortAnswer && pdu.size() > 1)
        pdu.pop_back();
    return pdu;
}

std::span<const std::uint8_t> CFaultedAnswer::Garbage() const
{
    if (!m_effects.garbage)
        return {};
    return kGarbage;
}

bool CFaultedAnswer::WaitDelay(const CStopEvent& stop) const
{
    return m_effects.delay.count() <= 0 || stop.Pause(m_effects.delay);
}

bool CFaultedAnswer::Deliver(std::span<const std::uint8_t> frame, std::size_t splitAt, const CStopEvent& stop,
                             const Write& write) const
{
    if (!WaitDelay(stop))
        return false;
    if (!m_effects.split)
        return write(frame);
    // && stops at the first failure: a failed first write sends nothing more, and a stop during
    // the gap drops the second piece.
    return write(frame.first(splitAt)) && stop.Pause(*m_effects.split) && write(frame.subspan(splitAt));
}
