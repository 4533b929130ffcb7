#include "flatforecast.h"

#include "bytetext.h"
#include "linebreaks.h"
#include "lineoptimizer.h"
#include "runrules.h"
#include "tagpasses.h"
#include "textlimit.h"
#include "textmarks.h"

#include <algorithm>

namespace engine {

FlatForecast::FlatForecast(std::string_view text, const RunRules &rules, WorkPool &pool,
                           std::size_t chunkBytes, bool wholeChunks, std::size_t syncSpacing)
    : m_text(text), m_rules(rules), m_pool(pool),
      m_chunkBytes(std::max<std::size_t>(chunkBytes, 1)),
      // Far above what tables that do not feed on their own output make of a chunk.
      m_chunkResultLimit(16 * m_chunkBytes + (std::size_t{1} << 20)), m_wholeChunks(wholeChunks),
      m_syncSpacing(std::max<std::size_t>(syncSpacing, 1)),
      m_chunkCount((text.size() + m_chunkBytes - 1) / m_chunkBytes),
      m_ahead(4 * (static_cast<std::size_t>(pool.helperCount()) + 1)),
      m_wakeBatch(std::max<std::size_t>(m_ahead / 4, 1)), m_slots(new Slot[m_chunkCount])
{
    // Each chunk begins at the first line start at or after its share of the bytes. One walk
    // finds them all: a line longer than a chunk is scanned once, not once per chunk.
    m_begins.reserve(m_chunkCount + 1);
    std::size_t begin = 0;
    for (std::size_t index = 0; index < m_chunkCount; ++index) {
        const std::size_t share = index * m_chunkBytes;
        if (begin < share)
            begin = lineStartFrom(m_text, share);
        m_begins.push_back(begin);
    }
    m_begins.push_back(m_text.size());
    // The chunks open to the pool now, but for the one the caller works on first.
    m_pool.add(*this, std::min(m_chunkCount, m_ahead + 1) - std::min<std::size_t>(m_chunkCount, 1));
}

FlatForecast::~FlatForecast()
{
    // No chunk is handed out any more; those under way are finished.
    m_stopping.store(true);
    m_pool.remove(*this);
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
    try {
        std::unique_ptr<Chunk> chunk = freshChunk();
        chunk->begin = m_begins[index];
        chunk->end = m_begins[index + 1];
        chunk->text.reserve(std::min(chunk->end - chunk->begin, 2 * m_chunkBytes));
        if (m_wholeChunks)
            workOutWhole(*chunk, index == 0);
        else
            workOutLines(*chunk);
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

void FlatForecast::workOutLines(Chunk &chunk) const
{
    thread_local std::vector<std::size_t> starts; // of the results in the chunk's text
    starts.clear();
    thread_local std::vector<std::size_t> eventEnds; // of the results' rule events
    thread_local RunRecord lineRecord;               // of the line worked out, cleared after each
    LineTally lineTally(lineRecord);
    eventEnds.clear();
    thread_local LineHazards hazards;
    TextMarks marks(m_text, m_rules.passMask != 0);
    for (std::size_t at = chunk.begin; at < chunk.end;) {
        const LineSpan line = marks.lineAt(at);
        at = line.next;
        Entry entry;
        if (isBlank(line.text)) {
            entry.ready = false;
            chunk.entries.push_back(entry);
            continue;
        }
        LineRoom room;
        room.maxSize = std::min(m_chunkResultLimit, roomAhead(line.text.size()));
        hazards.clear();
        lineRecord.clearFigures();
        // The line is worked out at the end of the chunk's text.
        const std::size_t start = chunk.text.size();
        if (start > m_chunkResultLimit ||
            !optimizeLine(line.text, chunk.text, entry.endState, m_rules, room, &hazards,
                          &lineTally, &marks) ||
            LineSteps::needsSteps(hazards)) {
            chunk.text.resize(start);
            entry.ready = false;
            chunk.entries.push_back(entry);
            continue;
        }
        moveIntoEvents(lineRecord, chunk.events);
        entry.peakSize = room.peak;
        // For now the result's length, and where it begins in the chunk's text.
        entry.result = std::string_view(nullptr, chunk.text.size() - start);
        starts.push_back(start);
        eventEnds.push_back(chunk.events.size());
        chunk.entries.push_back(entry);
    }
    // The text has stopped growing: point the results into it.
    const std::size_t *start = starts.data();
    const std::size_t *eventEnd = eventEnds.data();
    std::size_t eventsFrom = 0;
    for (Entry &entry : chunk.entries) {
        if (!entry.ready)
            continue;
        entry.result = std::string_view(chunk.text).substr(*start++, entry.result.size());
        entry.events =
            std::span<const RuleEvent>(chunk.events).subspan(eventsFrom, *eventEnd - eventsFrom);
        eventsFrom = *eventEnd++;
    }
}

namespace {

// A chunk's kept lines, each followed by CR LF, as the run would keep them from the clear state
// on. A join that reaches back over a sync point drops it; one that needs a line above the
// chunk's first drops them all, unless the chunk is the text's first.
class ChunkLines
{
public:
    ChunkLines(FlatForecast::Chunk &chunk, bool first, std::size_t chunkBytes)
        : m_chunk(chunk), m_first(first), m_chunkBytes(chunkBytes)
    {}

    void keepAsRead(std::string_view line) { keep(line); }

    void keep(std::string_view line)
    {
        m_chunk.whole.starts.push_back(m_chunk.text.size());
        m_chunk.text += line;
        m_chunk.text += "\r\n";
    }

    // A long line's bytes are taken rather than copied.
    void keepTaking(std::string &line)
    {
        if (!m_chunk.text.empty() || line.size() <= m_chunkBytes) {
            keep(line);
            return;
        }
        m_chunk.whole.starts.push_back(0);
        m_chunk.text.swap(line);
        m_chunk.text += "\r\n";
    }

    // A long line is worked out apart, for its bytes to be taken.
    std::string *lineBuffer(std::size_t size)
    {
        return m_chunk.text.empty() && size > m_chunkBytes ? nullptr : &m_chunk.text;
    }

    void keepWorked(std::size_t start)
    {
        m_chunk.whole.starts.push_back(start);
        m_chunk.text.append("\r\n", 2);
    }

    void drop() {}

    bool takeLast(std::string &line)
    {
        FlatForecast::WholeChunk &whole = m_chunk.whole;
        if (whole.starts.empty()) {
            // The run joins this to a line of an earlier chunk, if there is one.
            if (!m_first)
                whole.syncs.clear();
            return false;
        }
        const std::size_t start = whole.starts.back();
        line.assign(m_chunk.text, start, m_chunk.text.size() - 2 - start);
        m_chunk.text.resize(start);
        whole.starts.pop_back();
        while (!whole.syncs.empty() && whole.syncs.back().kept > whole.starts.size())
            whole.syncs.pop_back();
        return true;
    }

    // Whole chunks are worked out only for tables that never make a line longer: no limit.
    std::uint64_t bytesAround() const { return 0; }

private:
    FlatForecast::Chunk &m_chunk;
    const bool m_first;
    const std::size_t m_chunkBytes;
};

} // namespace

// The run's own steps over the chunk's lines alone, from the clear state. A line reached in
// the clear state becomes a sync point now and then.
void FlatForecast::workOutWhole(Chunk &chunk, bool first) const
{
    WholeChunk &whole = chunk.whole;
    whole.segments.emplace_back();
    LineSteps steps(m_rules, LineSteps::kNoLimit, whole.segments.back());
    ChunkLines lines(chunk, first, m_chunkBytes);
    TextMarks marks(m_text, m_rules.passMask != 0);
    for (std::size_t at = chunk.begin; at < chunk.end;) {
        if (isClear(steps.state()) &&
            (whole.syncs.empty() || at - whole.syncs.back().source >= m_syncSpacing)) {
            whole.syncs.push_back({at, chunk.text.size(), whole.starts.size(), whole.lines,
                                   whole.lengthBefore, steps.hazards().size(),
                                   whole.segments.size()});
            // The steps are pointed at the new segment at once: the one before may have moved.
            whole.segments.emplace_back();
            steps.recordInto(&whole.segments.back());
        }
        const LineSpan line = marks.lineAt(at);
        at = line.next;
        ++whole.lines;
        whole.lengthBefore += line.text.size() + 2;
        const bool tail = line.text.data() + line.text.size() == m_text.data() + m_text.size();
        try {
            steps.step(lines, line.text, tail, nullptr, &marks);
        } catch (const RunStoppedError &) {
            whole.syncs.clear(); // the run meets the same limit and says so
            return;
        }
    }
    // Each segment's figures become those up to the chunk's end, here rather than on the run.
    for (std::size_t k = whole.segments.size(); k-- > 1;)
        whole.segments[k - 1].add(whole.segments[k]);
    whole.endState = steps.state();
    whole.lastKept = steps.lastKept();
    whole.hazards = steps.hazards();
    whole.keptLines = steps.keptLines();
}

std::unique_ptr<FlatForecast::Chunk> FlatForecast::freshChunk()
{
    {
        const std::lock_guard lock(m_mutex);
        if (!m_spareChunks.empty()) {
            std::unique_ptr<Chunk> chunk = std::move(m_spareChunks.back());
            m_spareChunks.pop_back();
            return chunk;
        }
    }
    return std::make_unique<Chunk>();
}

void FlatForecast::recycle(std::unique_ptr<Chunk> chunk)
{
    // No more are kept than can be under way at once, nor the buffers of a long line.
    if (!chunk || chunk->text.capacity() > 4 * m_chunkBytes)
        return;
    // Everything as in a new chunk but the buffers' memory.
    Chunk emptied;
    emptied.text.swap(chunk->text);
    emptied.entries.swap(chunk->entries);
    emptied.whole.syncs.swap(chunk->whole.syncs);
    emptied.whole.starts.swap(chunk->whole.starts);
    emptied.whole.hazards.swap(chunk->whole.hazards);
    emptied.whole.keptLines.swap(chunk->whole.keptLines);
    emptied.whole.segments.swap(chunk->whole.segments);
    emptied.text.clear();
    emptied.entries.clear();
    emptied.whole.syncs.clear();
    emptied.whole.starts.clear();
    emptied.whole.hazards.clear();
    emptied.whole.keptLines.clear();
    emptied.whole.segments.clear();
    *chunk = std::move(emptied);
    const std::lock_guard lock(m_mutex);
    if (m_spareChunks.size() <= m_ahead + 1)
        m_spareChunks.push_back(std::move(chunk));
}

FlatForecast::Chunk &FlatForecast::wait(std::size_t index)
{
    for (std::size_t before = m_waitedFor.load(); before < index; ++before) {
        if (m_slots[before].done.load(std::memory_order_acquire))
            recycle(std::move(m_slots[before].chunk));
    }
    // Moving on lets as many more chunks be worked out ahead. The threads that stopped at the
    // limit are woken for them in batches: waking one for every chunk would cost the run,
    // which does the waking, about as much as it takes to pass the chunk.
    m_waitedFor.store(index);
    if (index >= m_wokenFor + m_wakeBatch || index + 1 == m_chunkCount) {
        if (index > m_wokenFor)
            m_pool.wake(index - m_wokenFor);
        m_wokenFor = index;
    }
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
