#pragma once
// The process's traffic log: a ring of the last entries every Modbus transport recorded.
// Memory stays bounded however long the program runs: the ring's slots are made once and then
// reused, and an entry keeps at most kMostBytes bytes.
//
// Recording is off until someone turns it on; then each entry costs a lock and a copy. While
// off, a transport's only cost is one relaxed atomic load (IsOn). Any thread may record and read.

#include "modbus/TrafficEntry.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <utility>
#include <vector>

class CTrafficRecorder {
public:
    static constexpr std::size_t kCapacity = 20000;
    // More than any frame of the three transports (a Direct frame is 18 + 256 bytes at most).
    static constexpr std::size_t kMostBytes = 300;

    using Sink = std::function<void(const TrafficEntry& entry)>;

    explicit CTrafficRecorder(std::size_t capacity = kCapacity);
    CTrafficRecorder(const CTrafficRecorder&) = delete;
    CTrafficRecorder& operator=(const CTrafficRecorder&) = delete;

    // The one the transports feed.
    static CTrafficRecorder& Instance();

    static bool IsOn() { return s_on.load(std::memory_order_relaxed); }
    static void SetOn(bool on) { s_on.store(on, std::memory_order_relaxed); }

    void Record(TrafficEntry::Transport transport, TrafficEntry::Kind kind, const QString& peer,
                std::span<const std::uint8_t> bytes, std::uint32_t value = 0);

    // The entries recorded after sequence number `after` that the ring still holds, oldest
    // first (at most `most` of them, the oldest ones).
    std::vector<TrafficEntry> Since(std::uint64_t after, std::size_t most = kCapacity) const;
    std::uint64_t LastSequence() const;
    // Empties the ring; the next entry's time starts again at 0. Sequence numbers go on.
    void Clear();
    // The memory the ring may hold: its slots and their bytes.
    std::size_t ByteSize() const;

    // Sinks hear every entry as it is recorded, on the recording thread, under the ring's lock
    // (korva-cli's --trace prints them); they must not record themselves.
    int AddSink(Sink sink);
    void RemoveSink(int id);

private:
    // An entry as the ring keeps it; its bytes are in m_bytes, at the slot's number times
    // kMostBytes, so that where the next entry goes is known before it comes (Record fetches
    // it ahead) and no slot has a buffer of its own somewhere in the heap.
    struct Slot {
        std::uint64_t sequence = 0;
        std::int64_t microseconds = 0;
        QString peer;
        std::uint32_t value = 0;
        std::uint16_t length = 0;
        TrafficEntry::Transport transport = TrafficEntry::Transport::Tcp;
        TrafficEntry::Kind kind = TrafficEntry::Kind::Sent;
        bool truncated = false;
    };

    TrafficEntry EntryAt(std::size_t slot) const;

    static std::atomic<bool> s_on;

    mutable std::mutex m_guard;
    std::vector<Slot> m_slots;
    // Left uninitialised: its pages are taken from the system as the ring first reaches them.
    std::unique_ptr<std::uint8_t[]> m_bytes;
    std::size_t m_next = 0;  // the slot the next entry goes to
    std::size_t m_count = 0; // slots in use
    std::uint64_t m_sequence = 0;
    std::chrono::steady_clock::time_point m_origin;
    int m_nextSinkId = 1;
    std::vector<std::pair<int, Sink>> m_sinks;
};

// Registers a sink for the length of a scope.
class CTrafficSinkScope {
public:
    explicit CTrafficSinkScope(CTrafficRecorder::Sink sink, CTrafficRecorder& recorder = CTrafficRecorder::Instance())
        : m_recorder(recorder), m_id(recorder.AddSink(std::move(sink)))
    {
    }
    ~CTrafficSinkScope() { m_recorder.RemoveSink(m_id); }
    CTrafficSinkScope(const CTrafficSinkScope&) = delete;
    CTrafficSinkScope& operator=(const CTrafficSinkScope&) = delete;

private:
    CTrafficRecorder& m_recorder;
    int m_id;
};
