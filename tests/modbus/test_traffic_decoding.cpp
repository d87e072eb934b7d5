// ctest-label: unit
// The traffic log's decoding of frames and events into the lines a technician reads, and its
// ring: bounded, read from where a reader left off, emptied on request.

#include "modbus/CTrafficDecoder.h"
#include "modbus/CTrafficRecorder.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <cerrno>

namespace {

using Kind = TrafficEntry::Kind;
using Transport = TrafficEntry::Transport;

// Turns spaced hex into bytes: QByteArray::fromHex skips the spaces, so "01 03 2580" gives the
// four bytes 01, 03, 25, 80.
std::vector<std::uint8_t> Bytes(const char* hex)
{
    const QByteArray raw = QByteArray::fromHex(QByteArray(hex));
    return {raw.begin(), raw.end()};
}

// One case of the decode table: transport and kind pick the decoding, hex is the frame (empty for
// events that carry no frame), value is the number an event carries (retry attempt, transaction id
// or errno), line is the expected text and error whether the line is flagged as an error.
struct Row {
    Transport transport;
    Kind kind;
    const char* hex;
    std::uint32_t value;
    const char* line;
    bool error;
};

} // namespace

TEST(TrafficDecoding, EveryFrameAndEventBecomesItsLine)
{
    // Worked example of the first row: 0001 is the transaction id, 0000 the protocol, 0006 the
    // length of what follows, then unit 01, function 03, address 0x2580 = 9600 and count 0001. In
    // the broken-off row, length field 7 promises seven bytes after it, but only 01 03 04 17 71
    // follow, five in all.
    const std::vector<Row> rows = {
        // Modbus TCP: each function the client uses, request and answer.
        {Transport::Tcp, Kind::Sent, "000100000006 01 03 2580 0001", 0,
         "tx 1 unit 1 Read Holding Registers address 9600 count 1", false},
        {Transport::Tcp, Kind::Received, "000100000007 01 03 04 1771 00FF", 0,
         "tx 1 unit 1 Read Holding Registers byte count 4: 1771 00FF", false},
        {Transport::Tcp, Kind::Sent, "000200000006 01 01 0000 000A", 0,
         "tx 2 unit 1 Read Coils address 0 count 10", false},
        {Transport::Tcp, Kind::Received, "000200000005 01 01 02 CD01", 0,
         "tx 2 unit 1 Read Coils byte count 2: CD 01", false},
        {Transport::Tcp, Kind::Sent, "000300000006 02 02 0010 0008", 0,
         "tx 3 unit 2 Read Discrete Inputs address 16 count 8", false},
        {Transport::Tcp, Kind::Received, "000300000004 02 02 01 81", 0,
         "tx 3 unit 2 Read Discrete Inputs byte count 1: 81", false},
        {Transport::Tcp, Kind::Sent, "000400000006 01 05 0007 FF00", 0,
         "tx 4 unit 1 Write Single Coil address 7 ON", false},
        {Transport::Tcp, Kind::Received, "000400000006 01 05 0007 0000", 0,
         "tx 4 unit 1 Write Single Coil address 7 OFF", false},
        {Transport::Tcp, Kind::Sent, "00050000000B 01 10 0064 0002 04 000A 0102", 0,
         "tx 5 unit 1 Write Multiple Registers address 100 count 2: 000A 0102", false},
        {Transport::Tcp, Kind::Received, "000500000006 01 10 0064 0002", 0,
         "tx 5 unit 1 Write Multiple Registers address 100 count 2", false},
        // Exception answers by their standard names.
        {Transport::Tcp, Kind::Received, "000600000003 01 83 02", 0,
         "tx 6 unit 1 Exception answer to Read Holding Registers: 02 Illegal Data Address", true},
        {Transport::Tcp, Kind::Received, "000700000003 01 90 04", 0,
         "tx 7 unit 1 Exception answer to Write Multiple Registers: 04 Server Device Failure", true},
        // A frame too short for its header, and one that broke off after its header.
        {Transport::Tcp, Kind::Received, "00060000", 0, "Short frame (4 bytes)", true},
        {Transport::Tcp, Kind::Received, "000100000007 01 03 04 1771", 0,
         "tx 1 unit 1 Read Holding Registers byte count 4: short frame (length field 7, 5 bytes follow)", true},
        // Modbus RTU: the CRC judged.
        {Transport::Rtu, Kind::Sent, "01 03 2580 0001 8EEE", 0,
         "unit 1 Read Holding Registers address 9600 count 1, CRC good", false},
        {Transport::Rtu, Kind::Received, "01 03 02 1771 7790", 0,
         "unit 1 Read Holding Registers byte count 2: 1771, CRC good", false},
        {Transport::Rtu, Kind::Received, "01 03 02 1771 0000", 0,
         "unit 1 Read Holding Registers byte count 2: 1771, CRC bad", true},
        {Transport::Rtu, Kind::Received, "01 83 02 C0F1", 0,
         "unit 1 Exception answer to Read Holding Registers: 02 Illegal Data Address, CRC good", true},
        {Transport::Rtu, Kind::Received, "01 03 02", 0, "Short frame (3 bytes)", true},
        // Direct: the header's transaction and node addresses before the request.
        {Transport::Direct, Kind::Sent, "0009 FFFF 0006 020000000001 FFFFFFFFFFFF 01 03 2580 0001", 0,
         "tx 9 from 02:00:00:00:00:01 to FF:FF:FF:FF:FF:FF unit 1 Read Holding Registers address 9600 count 1", false},
        {Transport::Direct, Kind::Received, "0009 FFFF 0005 0A0B0C0D0E0F 020000000001 01 03 02 1771", 0,
         "tx 9 from 0A:0B:0C:0D:0E:0F to 02:00:00:00:00:01 unit 1 Read Holding Registers byte count 2: 1771", false},
        // The events that are not frames.
        {Transport::Tcp, Kind::Discarded, "ABCDEF", 0, "Stale bytes discarded (3 bytes)", true},
        {Transport::Tcp, Kind::Timeout, "", 0, "Time-out: no answer", true},
        {Transport::Tcp, Kind::Retry, "", 2, "Retry (attempt 2)", false},
        {Transport::Tcp, Kind::StaleAnswer, "", 12, "Stale answer: not the transaction id of the request (12)", true},
        {Transport::Rtu, Kind::BadAnswer, "", 0, "Answer rejected", true},
        {Transport::Tcp, Kind::Cancel, "", 0, "Cancelled", true},
        {Transport::Tcp, Kind::Refused, "", ECONNREFUSED, "Connection failed: Connection refused", true},
    };
    // Each row goes through Decode on its own, so one row's result cannot depend on an earlier
    // row.
    for (const Row& row : rows) {
        // The hex names the failing row; event rows share an empty trace and are told apart by
        // their expected line.
        SCOPED_TRACE(row.hex);
        const auto line = CTrafficDecoder::Decode(row.transport, row.kind, Bytes(row.hex), row.value);
        EXPECT_EQ(line.text.toStdString(), row.line);
        EXPECT_EQ(line.error, row.error);
    }
}

// FormatLine builds on the decoded text: elapsed time, transport, the peer, an arrow for
// direction, and every byte of the frame spaced in brackets.
TEST(TrafficDecoding, TheWholeLineCarriesTimeTransportPeerDirectionAndBytes)
{
    // The bound of 4 is more than this test fills; one entry is recorded and read back.
    CTrafficRecorder recorder(4);
    recorder.Record(Transport::Tcp, Kind::Sent, QStringLiteral("127.0.0.1:5020"), Bytes("000100000006 01 03 2580 0001"));
    const auto entries = recorder.Since(0);
    ASSERT_EQ(entries.size(), 1u);
    // The one entry recorded reads "0.0 ms", its time counted from the recorder's own start.
    EXPECT_EQ(CTrafficDecoder::FormatLine(entries[0]).toStdString(),
              "0.0 ms TCP 127.0.0.1:5020 -> tx 1 unit 1 Read Holding Registers address 9600 count 1 "
              "[00 01 00 00 00 06 01 03 25 80 00 01]");
}

TEST(TrafficRecorder, KeepsTheNewestEntriesWithinItsBoundAndHandsOutOnlyWhatIsNew)
{
    // Bound 3 with five records: the two oldest are pushed out.
    CTrafficRecorder recorder(3);
    // Ten bytes over kMostBytes, so every recorded frame is cut to the limit.
    const std::vector<std::uint8_t> frame(CTrafficRecorder::kMostBytes + 10, 0x55);
    // The retry value i numbers each entry, so the survivors can be identified.
    for (std::uint32_t i = 1; i <= 5; ++i)
        recorder.Record(Transport::Tcp, Kind::Retry, QString(), frame, i);

    auto entries = recorder.Since(0);
    ASSERT_EQ(entries.size(), 3u);
    // Values 3 to 5 survive: the ring keeps the newest entries, oldest first.
    EXPECT_EQ(entries.front().value, 3u);
    EXPECT_EQ(entries.back().value, 5u);
    EXPECT_TRUE(entries.back().truncated);
    EXPECT_EQ(entries.back().bytes.size(), CTrafficRecorder::kMostBytes);
    // Since(n) hands out the entries whose sequence is above n: Since(4) gives only sequence 5,
    // and Since(5), the last one, gives nothing.
    EXPECT_EQ(recorder.Since(4).size(), 1u);
    EXPECT_TRUE(recorder.Since(5).empty());

    // Clear drops the entries but not the sequence count: the next record gets 6, not 1.
    recorder.Clear();
    EXPECT_TRUE(recorder.Since(0).empty());
    recorder.Record(Transport::Tcp, Kind::Timeout, QString(), {});
    // LastSequence() is 6, so Since(5) returns exactly the new entry.
    entries = recorder.Since(recorder.LastSequence() - 1);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].sequence, 6u);
    // After Clear the time base starts again, so the first new entry is at 0 microseconds.
    EXPECT_EQ(entries[0].microseconds, 0);
}
