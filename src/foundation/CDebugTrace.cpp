/*
 * Keeps one process-wide list of listeners under a mutex, and copies its size into an atomic so
 * IsListening can answer without locking. Write sends each line to stderr when enabled, then to
 * each listener in turn.
 */
#include "foundation/CDebugTrace.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

namespace {

struct Registry {
    std::mutex guard;
    // Ids start at 1 and only grow, so no id is handed out twice.
    int nextId = 1;
    std::vector<std::pair<int, CDebugTrace::Listener>> listeners;
    // The size of `listeners`, readable without the lock.
    std::atomic<std::size_t> count{0};
};

Registry& TheRegistry()
{
    static Registry registry;
    return registry;
}

bool TraceToStderr()
{
    static const bool toStderr = [] {
        const char* value = std::getenv("KORVA_TRACE");
        // Only the exact value "1" turns it on; "true" or "01" do not.
        return value && std::strcmp(value, "1") == 0;
    }();
    return toStderr;
}

} // namespace

void CDebugTrace::Write(const QString& line)
{
    auto& registry = TheRegistry();
    // The lock spans stderr and every listener, so lines from different threads do not interleave
    // and no listener is removed mid-call.
    std::lock_guard lock(registry.guard);
    if (TraceToStderr()) {
        const QByteArray bytes = line.toUtf8();
        std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stderr);
    }
    for (auto& [id, listener] : registry.listeners)
        listener(line);
}

bool CDebugTrace::IsListening()
{
    return TraceToStderr() || TheRegistry().count.load(std::memory_order_relaxed) != 0;
}

int CDebugTrace::AddListener(Listener listener)
{
    auto& registry = TheRegistry();
    std::lock_guard lock(registry.guard);
    const int id = registry.nextId++;
    registry.listeners.emplace_back(id, std::move(listener));
    registry.count.store(registry.listeners.size(), std::memory_order_relaxed);
    return id;
}

void CDebugTrace::RemoveListener(int id)
{
    auto& registry = TheRegistry();
    std::lock_guard lock(registry.guard);
    std::erase_if(registry.listeners, [id](const auto& entry) { return entry.first == id; });
    registry.count.store(registry.listeners.size(), std::memory_order_relaxed);
}
