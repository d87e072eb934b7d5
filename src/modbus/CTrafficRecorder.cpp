#include "modbus/CTrafficRecorder.h"

#include <algorithm>

std::atomic<bool> CTrafficRecorder::s_on{false};

CTrafficRecorder::CTrafficRecorder(std::size_t capacity) : m_slots(std::max<std::size_t>(capacity, 1)) {}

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
    TrafficEntry& entry = m_slots[m_next];
    entry.sequence = ++m_sequence;
    entry.microseconds = std::chrono::duration_cast<std::chrono::microseconds>(now - m_origin).count();
    entry.transport = transport;
    entry.kind = kind;
    // Most entries name the peer of the one before: the text is shared, not copied.
    if (!entry.peer.isSharedWith(peer))
        entry.peer = peer;
    entry.value = value;
    entry.truncated = kept < bytes.size();
    // assign keeps the slot's buffer once it has grown: a full ring allocates no more.
    entry.bytes.assign(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(kept));
    m_next = (m_next + 1) % m_slots.size();
    m_count = std::min(m_count + 1, m_slots.size());
    for (const auto& [id, sink] : m_sinks)
        sink(entry);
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
        entries.push_back(m_slots[(oldest + skip + i) % m_slots.size()]);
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
    std::lock_guard lock(m_guard);
    std::size_t size = sizeof *this + m_slots.capacity() * sizeof(TrafficEntry);
    // The peers are not counted: each slot shares its transport's text, allocating none.
    for (const TrafficEntry& entry : m_slots)
        size += entry.bytes.capacity();
    return size;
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
