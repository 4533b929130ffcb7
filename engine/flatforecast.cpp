#include "flatforecast.h"

#include "bytetext.h"
#include "linebreaks.h"
#include "lineoptimizer.h"
#include "tagpasses.h"

#include <algorithm>

namespace engine {

FlatForecast::FlatForecast(std::string_view text, const RunRules &rules, WorkPool &pool,
                           std::size_t chunkBytes)
    : m_text(text), m_rules(rules), m_pool(pool),
      m_chunkBytes(std::max<std::size_t>(chunkBytes, 1)),
      // Far above what tables that do not feed on their own output make of a chunk.
      m_chunkResultLimit(16 * m_chunkBytes + (std::size_t{1} << 20)),
      m_chunkCount((text.size() + m_chunkBytes - 1) / m_chunkBytes),
      m_ahead(4 * (static_cast<std::size_t>(pool.helperCount()) + 1)),
      m_slots(new Slot[m_chunkCount])
{
    m_pool.add(*this);
}

FlatForecast::~FlatForecast()
{
    // No chunk is handed out any more; those under way are finished.
    m_stopping.store(true);
    m_pool.remove(*this);
}

std::size_t FlatForecast::chunkBegin(std::size_t index) const
{
    return lineStartFrom(m_text, index * m_chunkBytes);
}

bool FlatForecast::workOnce()
{
    return workOutNextChunk();
}

bool FlatForecast::workOutNextChunk()
{
    std::size_t index = m_nextChunk.load();
    do {
        if (m_stopping.load() || index >= m_chunkCount || index > m_waitedFor.load() + m_ahead)
            return false;
    } while (!m_nextChunk.compare_exchange_weak(index, index + 1));
    workOut(index);
    return true;
}

void FlatForecast::workOut(std::size_t index)
{
    Slot &slot = m_slots[index];
    thread_local std::string work;
    try {
        auto chunk = std::make_unique<Chunk>();
        chunk->begin = chunkBegin(index);
        chunk->end = index + 1 < m_chunkCount ? chunkBegin(index + 1) : m_text.size();
        chunk->text.reserve(chunk->end - chunk->begin);
        for (std::size_t at = chunk->begin; at < chunk->end;) {
            const LineSpan line = lineAt(m_text, at);
            at = line.next;
            if (isBlank(line.text))
                continue;
            Entry entry;
            work.assign(line.text);
            LineRoom room;
            room.maxSize = m_chunkResultLimit;
            if (chunk->text.size() > m_chunkResultLimit ||
                !optimizeLine(work, entry.endState, m_rules, room)) {
                entry.ready = false;
                chunk->entries.push_back(entry);
                continue;
            }
            entry.peakSize = room.peak;
            entry.start = chunk->text.size();
            entry.length = work.size();
            chunk->text += work;
            chunk->entries.push_back(entry);
        }
        slot.chunk = std::move(chunk);
    } catch (...) {
        slot.failure = std::current_exception();
    }
    {
        const std::lock_guard lock(m_mutex);
        slot.done.store(true, std::memory_order_release);
    }
    m_chunkDone.notify_all();
}

const FlatForecast::Chunk &FlatForecast::wait(std::size_t index)
{
    for (std::size_t before = m_waitedFor.load(); before < index; ++before) {
        if (m_slots[before].done.load(std::memory_order_acquire))
            m_slots[before].chunk.reset();
    }
    // Moving on lets as many more chunks be worked out ahead.
    if (const std::size_t before = m_waitedFor.exchange(index); before < index)
        m_pool.wake(index - before);
    Slot &slot = m_slots[index];
    while (!slot.done.load(std::memory_order_acquire)) {
        // Rather than wait idle, work on the next chunk no thread has taken: this one if it
        // is still there, else one the run will soon need.
        if (workOutNextChunk())
            continue;
        std::unique_lock lock(m_mutex);
        m_chunkDone.wait(lock, [&] { return slot.done.load(std::memory_order_relaxed); });
    }
    if (slot.failure)
        std::rethrow_exception(slot.failure);
    return *slot.chunk;
}

} // namespace engine
