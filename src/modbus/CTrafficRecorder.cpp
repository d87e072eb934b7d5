#include "modbus/CTrafficRecorder.h"

#include <algorithm>

namespace {

constexpr std::size_t kCacheLine = 64;

} // namespace

std::atomic<bool> CTrafficRecorder::s_on{false};

CTrafficRecorder::CTrafficRecorder(std::size_t capacity)
    : m_slots(std::max<std::size_t>(capacity, 1)),
      m_bytes(std::make_unique_for_overwrite<std::uint8_t[]>(m_slots.size() * kMostBytes))
{
}

CTrafficRecorder& CTrafficRecorder::Instance()
{
    static CTrafficRecorder recorder;
    return recorder;
}

void CTrafficRecorder::Record(TrafficEntry::Transport transport, TrafficEntry::Kind kind, const QString& peer,
                              std::span<const std::uint8_t> bytes, std::uint32_t value)
{
    const auto now = std::chrono::steady_clock::now();
    const std::size_t kept = std::min(bytes.size(), kMostBytes);
    std::lock_guard lock(m_guard);
    if (m_count == 0)
        m_origin = now;
    Slot& slot = m_slots[m_next];
    slot.sequence = ++m_sequence;
    slot.microseconds = std::chrono::duration_cast<std::chrono::microseconds>(now - m_origin).count();
    slot.transport = transport;
    slot.kind = kind;
    // Most entries name the peer of the one before: the text is shared, not copied.
    if (!slot.peer.isSharedWith(peer))
        slot.peer = peer;
    slot.value = value;
    slot.truncated = kept < bytes.size();
    slot.length = static_cast<std::uint16_t>(kept);
    std::copy_n(bytes.begin(), kept, m_bytes.get() + m_next * kMostBytes);
    if (!m_sinks.empty()) {
        const TrafficEntry entry = EntryAt(m_next);
        for (const auto& [id, sink] : m_sinks)
            sink(entry);
    }
    m_next = (m_next + 1) % m_slots.size();
    m_count = std::min(m_count + 1, m_slots.size());
    // The next slot's memory has gone cold since the ring last came by (20,000 entries ago).
    // Written cold, releasing the lock would wait for it to come from main memory, a third of a
    // short exchange's cost of logging; asked for now, it is in the cache when the entry comes.
    __builtin_prefetch(&m_slots[m_next], 1);
    const std::uint8_t* nextBytes = m_bytes.get() + m_next * kMostBytes;
    for (std::size_t offset = 0; offset < kMostBytes; offset += kCacheLine)
        __builtin_prefetch(nextBytes + offset, 1);
}

TrafficEntry CTrafficRecorder::EntryAt(std::size_t slot) const
{
    const Slot& kept = m_slots[slot];
    const std::uint8_t* bytes = m_bytes.get() + slot * kMostBytes;
    TrafficEntry entry;
    entry.sequence = kept.sequence;
    entry.microseconds = kept.microseconds;
    entry.transport = kept.transport;
    entry.kind = kept.kind;
    entry.peer = kept.peer;
    entry.value = kept.value;
    entry.truncated = kept.truncated;
    entry.bytes.assign(bytes, bytes + kept.length);
    return entry;
}

std::vector<TrafficEntry> CTrafficRecorder::Since(std::uint64_t after, std::size_t most) const
{
    std::lock_guard lock(m_guard);
    std::vector<TrafficEntry> entries;
    const std::uint64_t first = m_sequence - m_count + 1;
    const std::uint64_t from = std::max(after + 1, first);
    if (from > m_sequence)
        return entries;
    const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(m_sequence - from + 1, most));
    entries.reserve(wanted);
    // The oldest slot in use is m_next once the ring is full, slot 0 before.
    const std::size_t oldest = (m_next + m_slots.size() - m_count) % m_slots.size();
    const auto skip = static_cast<std::size_t>(from - first);
    for (std::size_t i = 0; i < wanted; ++i)
        entries.push_back(EntryAt((oldest + skip + i) % m_slots.size()));
    return entries;
}

std::uint64_t CTrafficRecorder::LastSequence() const
{
    std::lock_guard lock(m_guard);
    return m_sequence;
}

void CTrafficRecorder::Clear()
{
    std::lock_guard lock(m_guard);
    m_count = 0;
    m_next = 0;
}

std::size_t CTrafficRecorder::ByteSize() const
{
    // The peers are not counted: each slot shares its transport's text, allocating none.
    return sizeof *this + m_slots.capacity() * (sizeof(Slot) + kMostBytes);
}

int CTrafficRecorder::AddSink(Sink sink)
{
    std::lock_guard lock(m_guard);
    const int id = m_nextSinkId++;
    m_sinks.emplace_back(id, std::move(sink));
    return id;
}

void CTrafficRecorder::RemoveSink(int id)
{
    std::lock_guard lock(m_guard);
    std::erase_if(m_sinks, [id](const auto& entry) { return entry.first == id; });
}
