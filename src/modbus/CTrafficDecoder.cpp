/*
 * Renders one logged Modbus entry as a line of text and an error flag. Decode sends frames to
 * DecodeFrame, which checks the transport's header (MBAP for TCP, unit and CRC for RTU,
 * CDirectFrame's header for Direct) and hands the PDU to DecodePdu, which appends the function and
 * its fields; every other kind becomes a fixed sentence. Each byte access comes after a length
 * check, so a short frame becomes a flagged line rather than a read past the end. FormatLine joins
 * time, transport, peer, direction, this text and the raw hex into one line.
 */
#include "modbus/CTrafficDecoder.h"

#include "modbus/CDirectFrame.h"
#include "modbus/CModbusCrc.h"

#include <QStringList>

#include <cstring>

namespace {

using Kind = TrafficEntry::Kind;
using Transport = TrafficEntry::Transport;

// How many register values or bit bytes a line shows before it shortens the rest to "...".
constexpr std::size_t kShownValues = 8;

// Big-endian, as Modbus sends words: bytes 0x01 0xF4 at `at` give 500. The caller has already
// checked that at + 1 is in range.
std::uint16_t Word(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return static_cast<std::uint16_t>((bytes[at] << 8) | bytes[at + 1]);
}

// Four upper-case hex digits, zero-padded: 10 gives "000A".
QString Hex4(std::uint16_t value)
{
    return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0')).toUpper();
}

// Two upper-case hex digits, zero-padded: 15 gives "0F".
QString Hex2(std::uint8_t value)
{
    return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
}

// Codes outside the eight listed fall back to their hex value, so 0x2B reads "Function 2B";
// DecodePdu decodes fields only for the listed ones.
QString FunctionName(std::uint8_t function)
{
    switch (function) {
    case 0x01: return QStringLiteral("Read Coils");
    case 0x02: return QStringLiteral("Read Discrete Inputs");
    case 0x03: return QStringLiteral("Read Holding Registers");
    case 0x04: return QStringLiteral("Read Input Registers");
    case 0x05: return QStringLiteral("Write Single Coil");
    case 0x06: return QStringLiteral("Write Single Register");
    case 0x0F: return QStringLiteral("Write Multiple Coils");
    case 0x10: return QStringLiteral("Write Multiple Registers");
    default: return QStringLiteral("Function %1").arg(Hex2(function));
    }
}

// The register values of `data` (two bytes each), the first few of them.
QString RegisterList(std::span<const std::uint8_t> data)
{
    QStringList values;
    // An odd trailing byte makes no register and is dropped. With 20 bytes, count is 10: eight
    // values are shown, then "...".
    const std::size_t count = data.size() / 2;
    for (std::size_t i = 0; i < count && i < kShownValues; ++i)
        values << Hex4(Word(data, 2 * i));
    if (count > kShownValues)
        values << QStringLiteral("...");
    return values.join(QLatin1Char(' '));
}

QString ByteList(std::span<const std::uint8_t> data)
{
    // data.first is bounded by the size, so eight bytes or fewer are shown whole with no marker.
    return CTrafficDecoder::HexText(data.first(std::min(data.size(), kShownValues)))
        + (data.size() > kShownValues ? QStringLiteral(" ...") : QString());
}

// Appends to `line` what a PDU's data says; the function code is pdu[0]. `request`: the
// PDU goes from client to device.
void DecodePdu(std::span<const std::uint8_t> pdu, bool request, CTrafficDecoder::Line& line)
{
    // Every caller passes at least one byte, because each transport's minimum frame length
    // includes the function code.
    const std::uint8_t function = pdu[0];
    const auto data = pdu.subspan(1);
    QString& text = line.text;
    auto shortFrame = [&] {
        text += QStringLiteral(": short frame");
        line.error = true;
    };
    // Bytes past what the function needs are counted and flagged but not shown: a Write Single
    // Register request with 6 data bytes where 4 are needed reads "(2 bytes too many)".
    auto extra = [&](std::size_t expected) {
        if (data.size() > expected) {
            text += QStringLiteral(" (%1 bytes too many)").arg(data.size() - expected);
            line.error = true;
        }
    };

    // Only answers are read as exceptions; a request with the high bit set falls to the default
    // case under its raw code. Exception answers are flagged even when well-formed: 0x83 0x02
    // reads "Exception answer to Read Holding Registers: 02 Illegal Data Address".
    if (!request && (function & 0x80)) {
        line.error = true;
        text += QStringLiteral("Exception answer to ") + FunctionName(function & 0x7F);
        if (data.empty())
            return shortFrame();
        text += QStringLiteral(": %1 %2").arg(Hex2(data[0]), CTrafficDecoder::ExceptionName(data[0]));
        return extra(1);
    }
    text += FunctionName(function);
    switch (function) {
    case 0x01:
    case 0x02:
    case 0x03:
    case 0x04:
        // A read request carries start address and quantity, four bytes, both shown in decimal.
        if (request) {
            if (data.size() < 4)
                return shortFrame();
            text += QStringLiteral(" address %1 count %2").arg(Word(data, 0)).arg(Word(data, 2));
            return extra(4);
        }
        // An answer's first data byte counts the bytes after it; this test covers both a missing
        // count and a count larger than what arrived.
        if (data.empty() || data.size() < 1u + data[0]) {
            text += QStringLiteral(" byte count %1").arg(data.empty() ? 0 : data[0]);
            return shortFrame();
        }
        text += QStringLiteral(" byte count %1: ").arg(data[0]);
        // Coils and discrete inputs (0x01, 0x02) are packed bits and shown as bytes; register
        // reads are shown as words. Byte count 4 followed by 00 01 00 02 gives "byte count 4: 0001
        // 0002".
        text += function >= 0x03 ? RegisterList(data.subspan(1, data[0])) : ByteList(data.subspan(1, data[0]));
        return extra(1u + data[0]);
    case 0x05:
    case 0x06:
        if (data.size() < 4)
            return shortFrame();
        text += QStringLiteral(" address %1 ").arg(Word(data, 0));
        // A coil write has two recognised values; any other is shown with its hex value, and this
        // branch sets no error for it.
        if (function == 0x06)
            text += QStringLiteral("value %1").arg(Hex4(Word(data, 2)));
        else if (Word(data, 2) == 0xFF00)
            text += QStringLiteral("ON");
        else if (Word(data, 2) == 0x0000)
            text += QStringLiteral("OFF");
        else
            text += QStringLiteral("value %1 (neither ON nor OFF)").arg(Hex4(Word(data, 2)));
        return extra(4);
    case 0x0F:
    case 0x10:
        if (data.size() < 4)
            return shortFrame();
        text += QStringLiteral(" address %1 count %2").arg(Word(data, 0)).arg(Word(data, 2));
        // The answer to a multiple write echoes only address and count, so nothing follows the
        // first four bytes.
        if (!request)
            return extra(4);
        // The first test keeps data[4] in range before it is read as the byte count of the values
        // that follow.
        if (data.size() < 5u || data.size() < 5u + data[4])
            return shortFrame();
        if (function == 0x10)
            text += QStringLiteral(": ") + RegisterList(data.subspan(5, data[4]));
        else
            text += QStringLiteral(": ") + ByteList(data.subspan(5, data[4]));
        return extra(5u + data[4]);
    default:
        // Unknown functions have no known layout, so their bytes are listed and no length is
        // checked.
        if (!data.empty())
            text += QStringLiteral(": ") + ByteList(data);
        return;
    }
}

QString NodeText(const ComSettings::NodeAddress& node)
{
    QStringList parts;
    for (const std::uint8_t byte : node)
        parts << Hex2(byte);
    return parts.join(QLatin1Char(':'));
}

CTrafficDecoder::Line DecodeFrame(Transport transport, bool request, std::span<const std::uint8_t> frame)
{
    CTrafficDecoder::Line line;
    auto tooShort = [&] {
        line.text = QStringLiteral("Short frame (%1 bytes)").arg(frame.size());
        line.error = true;
        return line;
    };
    switch (transport) {
    case Transport::Tcp: {
        // MBAP: transaction id, protocol id and length, two bytes each; the unit id sits at offset
        // 6 and the function at 7, hence the minimum of eight bytes.
        constexpr std::size_t kHeader = 6;
        if (frame.size() < kHeader + 2)
            return tooShort();
        // The length field counts unit id and PDU, everything after the six header bytes; a
        // 12-byte frame must announce 6.
        const std::size_t length = Word(frame, 4);
        line.text = QStringLiteral("tx %1 unit %2 ").arg(Word(frame, 0)).arg(frame[6]);
        // Only protocol id 0 is Modbus; other values are decoded anyway but flagged.
        if (Word(frame, 2) != 0) {
            line.text += QStringLiteral("protocol %1 (not Modbus) ").arg(Word(frame, 2));
            line.error = true;
        }
        DecodePdu(frame.subspan(7), request, line);
        // Checked after the PDU text so that the mismatch note closes the line.
        if (length != frame.size() - kHeader) {
            line.text += QStringLiteral(" (length field %1, %2 bytes follow)").arg(length).arg(frame.size() - kHeader);
            line.error = true;
        }
        return line;
    }
    case Transport::Rtu: {
        // Unit, function and two CRC bytes are the least an RTU frame can hold.
        if (frame.size() < 4)
            return tooShort();
        line.text = QStringLiteral("unit %1 ").arg(frame[0]);
        // The CRC verdict covers the whole frame. The PDU is decoded either way, without the unit
        // byte and the two CRC bytes, and a bad CRC flags the line on top of any PDU error.
        const bool crcGood = CModbusCrc::Check(frame);
        DecodePdu(frame.subspan(1, frame.size() - 3), request, line);
        line.text += crcGood ? QStringLiteral(", CRC good") : QStringLiteral(", CRC bad");
        line.error = line.error || !crcGood;
        return line;
    }
    case Transport::Direct:
        // The Direct header is followed by a unit byte and a function code; no length field is
        // compared here.
        if (frame.size() < CDirectFrame::kHeaderSize + 2)
            return tooShort();
        line.text = QStringLiteral("tx %1 from %2 to %3 unit %4 ")
                        .arg(CDirectFrame::TransactionId(frame))
                        .arg(NodeText(CDirectFrame::SourceNode(frame)), NodeText(CDirectFrame::DestinationNode(frame)))
                        .arg(frame[CDirectFrame::kHeaderSize]);
        DecodePdu(frame.subspan(CDirectFrame::kHeaderSize + 1), request, line);
        return line;
    }
    // Reached only for a transport value outside the three cases, giving an empty, unflagged line.
    return line;
}

} // namespace

CTrafficDecoder::Line CTrafficDecoder::Decode(Transport transport, Kind kind, std::span<const std::uint8_t> bytes,
                                              std::uint32_t value)
{
    switch (kind) {
    case Kind::Sent:
    case Kind::Received:
        // Sent frames are requests and received frames answers; this chooses how DecodePdu reads
        // each function's data.
        return DecodeFrame(transport, kind == Kind::Sent, bytes);
    case Kind::Discarded:
        return {QStringLiteral("Stale bytes discarded (%1 bytes)").arg(bytes.size()), true};
    case Kind::Timeout:
        return {QStringLiteral("Time-out: no answer"), true};
    case Kind::Retry:
        // What value means depends on the kind: the attempt number here, a transaction id for
        // StaleAnswer, an errno code for Refused.
        return {QStringLiteral("Retry (attempt %1)").arg(value), false};
    case Kind::StaleAnswer:
        return {QStringLiteral("Stale answer: not the transaction id of the request (%1)").arg(value), true};
    case Kind::BadAnswer:
        return {QStringLiteral("Answer rejected"), true};
    case Kind::Cancel:
        return {QStringLiteral("Cancelled"), true};
    case Kind::Refused:
        // strerror's text is in the local 8-bit encoding, hence fromLocal8Bit.
        return {QStringLiteral("Connection failed: %1").arg(QString::fromLocal8Bit(std::strerror(static_cast<int>(value)))),
                true};
    }
    return {};
}

CTrafficDecoder::Line CTrafficDecoder::Decode(const TrafficEntry& entry)
{
    Line line = Decode(entry.transport, entry.kind, entry.bytes, entry.value);
    // Entries over the recorder's byte limit keep only their first bytes; the note tells a cut in
    // the log apart from a frame that really was short.
    if (entry.truncated)
        line.text += QStringLiteral(" (cut short in the log)");
    return line;
}

QString CTrafficDecoder::FormatLine(const TrafficEntry& entry)
{
    // Events carry no bytes, so their line ends with the decoded text and has no bracketed hex.
    QString line = QStringLiteral("%1 ms %2 %3 %4 %5")
                       .arg(TimeText(entry), TransportName(entry.transport), entry.peer, DirectionText(entry.kind),
                            Decode(entry).text);
    if (!entry.bytes.empty())
        line += QStringLiteral(" [%1]").arg(HexText(entry.bytes));
    return line;
}

QString CTrafficDecoder::TimeText(const TrafficEntry& entry)
{
    // Microseconds since the log's first entry, shown as milliseconds with one decimal: 12345
    // gives "12.3".
    return QString::number(static_cast<double>(entry.microseconds) / 1000.0, 'f', 1);
}

QString CTrafficDecoder::TransportName(Transport transport)
{
    switch (transport) {
    case Transport::Tcp: return QStringLiteral("TCP");
    case Transport::Rtu: return QStringLiteral("RTU");
    case Transport::Direct: return QStringLiteral("Direct");
    }
    return {};
}

QString CTrafficDecoder::DirectionText(Kind kind)
{
    switch (kind) {
    case Kind::Sent: return QStringLiteral("->");
    case Kind::Received:
    // Discarded bytes were read from the peer, so they share the receive arrow.
    case Kind::Discarded: return QStringLiteral("<-");
    default: return QStringLiteral("--");
    }
}

QString CTrafficDecoder::HexText(std::span<const std::uint8_t> bytes)
{
    QString text;
    // Two digits and one separator per byte; a separator goes only between bytes: {0x01, 0xAB}
    // gives "01 AB".
    text.reserve(static_cast<qsizetype>(bytes.size() * 3));
    for (const std::uint8_t byte : bytes) {
        if (!text.isEmpty())
            text += QLatin1Char(' ');
        text += Hex2(byte);
    }
    return text;
}

QString CTrafficDecoder::ExceptionName(std::uint8_t code)
{
    switch (code) {
    case 0x01: return QStringLiteral("Illegal Function");
    case 0x02: return QStringLiteral("Illegal Data Address");
    case 0x03: return QStringLiteral("Illegal Data Value");
    case 0x04: return QStringLiteral("Server Device Failure");
    case 0x05: return QStringLiteral("Acknowledge");
    case 0x06: return QStringLiteral("Server Device Busy");
    case 0x08: return QStringLiteral("Memory Parity Error");
    case 0x0A: return QStringLiteral("Gateway Path Unavailable");
    case 0x0B: return QStringLiteral("Gateway Target Device Failed to Respond");
    // Codes not listed, such as 0x07 or 0x09, all fall here.
    default: return QStringLiteral("Unknown Exception");
    }
}
