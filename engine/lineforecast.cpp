#include "lineforecast.h"

#include "bytetext.h"
#include "lineoptimizer.h"
#include "linesteps.h"
#include "tagpasses.h"

#include <algorithm>
#include <cstdint>

namespace engine {

LineForecast::LineForecast(const std::vector<std::string> &lines, const RunRules &rules,
                           WorkPool &pool, std::uint64_t sizeLimit)
    : m_lines(&lines), m_rules(&rules), m_pool(pool), m_lineCount(lines.size()),
      m_chunks((lines.size() + kChunkLines - 1) / kChunkLines),
      m_lineLimit(static_cast<std::size_t>(
          std::min<std::uint64_t>(sizeLimit / (pool.helperCount() + 1), SIZE_MAX))),
      m_sizeLimit(sizeLimit), m_chunkDone(new std::atomic<bool>[m_chunks]),
      m_chunkFailure(new std::exception_ptr[m_chunks]), m_chunkText(new std::string[m_chunks]),
      m_chunkEntries(new std::unique_ptr<Entry[]>[m_chunks]),
      m_chunkEvents(new std::vector<RuleEvent>[m_chunks])
{
    for (std::size_t i = 0; i < m_chunks; ++i)
        m_chunkDone[i].store(false, std::memory_order_relaxed);
    // Every chunk is open to the pool, but for the one the caller works on first.
    m_pool.add(*this, m_chunks - std::min<std::size_t>(m_chunks, 1));
}

LineForecast::~LineForecast()
{
    // No chunk is handed out any more; those under way are finished.
    m_nextChunk.store(m_chunks);
    m_pool.remove(*this);
}

bool LineForecast::workOnce()
{
    return workOutNextChunk();
}

bool LineForecast::workOutNextChunk()
{
    const std::size_t chunk = m_nextChunk.fetch_add(1);
    if (chunk >= m_chunks)
        return false;
    const std::vector<std::string> &lines = *m_lines;
    const std::size_t begin = chunk * kChunkLines;
    const std::size_t end = std::min(lines.size(), begin + kChunkLines);
    thread_local std::string work;
    thread_local LineHazards hazards;
    thread_local RunRecord lineRecord; // of the line worked out, cleared after each
    LineTally lineTally(lineRecord);
    try {
        Entry *const entries = new Entry[end - begin];
        m_chunkEntries[chunk].reset(entries);
        std::string &text = m_chunkText[chunk];
        std::size_t bytes = 0;
        for (std::size_t i = begin; i < end; ++i)
            bytes += lines[i].size();
        text.reserve(bytes + bytes / 8);
        constexpr std::size_t kNone = SIZE_MAX;
        std::vector<RuleEvent> &events = m_chunkEvents[chunk];
        std::vector<std::size_t> eventEnds(end - begin);
        std::vector<std::pair<std::size_t, std::size_t>> spans(end - begin,
                                                               {kNone, 0}); // start, length
        // The chunk's results are added to the shared count once, at its end: each line is
        // judged by the count so far and the chunk's own, and threads do not write one
        // counter for every line.
        std::uint64_t chunkBytes = 0;
        const auto beyondLimit = [&] {
            return m_resultBytes.load(std::memory_order_relaxed) + chunkBytes > m_sizeLimit;
        };
        for (std::size_t i = begin; i < end; ++i) {
            if (isBlank(lines[i]))
                continue;
            // Once the results reach the limit, the run stops or works the rest out itself.
            if (beyondLimit())
                continue;
            Entry &entry = entries[i - begin];
            LineRoom room;
            room.maxSize = std::min(m_lineLimit, roomAhead(lines[i].size()));
            hazards.clear();
            lineRecord.clearFigures();
            work.clear();
            if (!optimizeLine(lines[i], work, entry.endState, *m_rules, room, &hazards,
                              &lineTally) ||
                LineSteps::needsSteps(hazards)) {
                std::string().swap(work);
                continue;
            }
            chunkBytes += work.size();
            if (beyondLimit())
                continue;
            moveIntoEvents(lineRecord, events);
            eventEnds[i - begin] = events.size();
            entry.peakSize = room.peak;
            spans[i - begin] = {text.size(), work.size()};
            text += work;
        }
        m_resultBytes.fetch_add(chunkBytes, std::memory_order_relaxed);
        // The buffers have stopped growing: point the entries into them.
        std::size_t eventsFrom = 0;
        for (std::size_t i = begin; i < end; ++i) {
            const auto [start, length] = spans[i - begin];
            if (start == kNone)
                continue;
            Entry &entry = entries[i - begin];
            entry.result = std::string_view(text).substr(start, length);
            entry.events = std::span<const RuleEvent>(events).subspan(
                eventsFrom, eventEnds[i - begin] - eventsFrom);
            eventsFrom = eventEnds[i - begin];
            entry.ready = true;
        }
    } catch (...) {
        m_chunkFailure[chunk] = std::current_exception();
    }
    {
        const std::lock_guard lock(m_mutex);
        m_chunkDone[chunk].store(true, std::memory_order_release);
    }
    m_chunkFinished.notify_all();
    return true;
}

void LineForecast::wait(std::size_t index)
{
    const std::size_t chunk = index / kChunkLines;
    if (chunk >= m_chunks)
        return;
    while (!m_chunkDone[chunk].load(std::memory_order_acquire)) {
        // Help with the chunks not taken yet, which come in order up to this one; once this
        // one is under way elsewhere, wait for it.
        if (m_nextChunk.load() <= chunk && workOutNextChunk())
            continue;
        std::unique_lock lock(m_mutex);
        m_chunkFinished.wait(lock,
                             [&] { return m_chunkDone[chunk].load(std::memory_order_relaxed); });
    }
    if (m_chunkFailure[chunk])
        std::rethrow_exception(m_chunkFailure[chunk]);
}

} // namespace engine
