#pragma once

#include "linesteps.h"
#include "scanstate.h"
#include "workpool.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct RunRules;

/// The lines of a text held as one buffer, worked out ahead of a run on the pool's threads
/// while the run goes on, as LineForecast does for a list of lines. The text is cut into
/// chunks of whole lines by their bytes; each chunk holds the results of its lines in order,
/// one after another in one buffer. Only a bounded number of chunks is worked out
/// ahead of the one the run is at, so memory stays bounded whatever the text's length.
class FlatForecast : private WorkPool::Source
{
public:
    /// A line's result, in the chunk's text.
    struct Entry : WorkedOutLine
    {
        bool ready = true; ///< false for a blank line or one left to the run (see below)
    };

    /// A line from which the run, reaching it in the clear state, takes the rest of a whole
    /// chunk as it was worked out: the work was in the clear state there too, and no join
    /// after it reached back over it.
    struct SyncPoint
    {
        std::size_t source = 0;         ///< where the line begins in the text
        std::size_t text = 0;           ///< bytes of the chunk's text before it
        std::size_t kept = 0;           ///< lines kept before it
        std::int64_t lines = 0;         ///< lines of the chunk before it
        std::uint64_t lengthBefore = 0; ///< their bytes, each with CR LF
        std::size_t hazards = 0;        ///< hazards found before it
        std::size_t segment = 0;        ///< of the rules' figures that begins with it
    };

    /// What the run makes of a chunk's lines from its sync points on (see wholeChunks).
    struct WholeChunk
    {
        std::vector<SyncPoint> syncs; ///< in order; none when the run takes every line itself
        ScanState endState;           ///< the state after the chunk's last line
        std::int64_t lines = 0;
        std::uint64_t lengthBefore = 0;   ///< the lines' bytes, each with CR LF
        std::vector<std::size_t> starts;  ///< of the kept lines in the chunk's text
        LastKept lastKept;                ///< where the last kept line stands
        std::vector<Hazard> hazards;      ///< the lines' hazards, numbered in the chunk
        std::vector<KeptLines> keptLines; ///< the lines the kept ones stand on, likewise
        /// What the rules did from the start of each segment to the chunk's end: the first
        /// segment begins with the chunk, and another with each sync point (those a join
        /// dropped included). The run that takes the chunk from a sync point adds one record.
        std::vector<RunRecord> segments;
    };

    struct Chunk
    {
        std::size_t begin = 0; ///< first byte of the chunk's first line
        std::size_t end = 0;   ///< where the next chunk begins
        /// The results of the non-blank lines one after another; for whole chunks, the kept
        /// lines each followed by CR LF.
        std::string text;
        std::vector<Entry> entries;    ///< one per line, in order (not for whole chunks)
        std::vector<RuleEvent> events; ///< what the rules did to the entries' lines
        WholeChunk whole;
    };

    /// Starts working out `text` with `rules` (both must outlive the forecast) in chunks of
    /// about `chunkBytes`, on `pool`'s threads and on the caller's. A chunk's results stay
    /// within a fixed multiple of its bytes: a line that the table would make longer, and the
    /// lines after the results reach it, are left to the run, which knows the room it has.
    ///
    /// With `wholeChunks` (for tables that never make a line longer) each chunk is worked out
    /// as the run would go through it from the clear state, joins included, with sync points
    /// at least `syncSpacing` bytes apart; otherwise each line is worked out on its own.
    FlatForecast(std::string_view text, const RunRules &rules, WorkPool &pool,
                 std::size_t chunkBytes = 64 * 1024, bool wholeChunks = false,
                 std::size_t syncSpacing = 1024);
    ~FlatForecast() override;
    FlatForecast(const FlatForecast &) = delete;
    FlatForecast &operator=(const FlatForecast &) = delete;

    /// The chunk at `index`, worked out; the calling thread works on chunks not yet taken
    /// while it waits. Chunks must be asked for in order; asking for one releases those
    /// before it. Rethrows a failure of the work.
    Chunk &wait(std::size_t index);

private:
    struct Slot
    {
        std::atomic<bool> done{false};
        std::unique_ptr<Chunk> chunk;
        std::exception_ptr failure;
    };

    bool workOnce() override;
    bool workOutNextChunk();
    void workOut(std::size_t index);
    std::unique_ptr<Chunk> freshChunk();
    void recycle(std::unique_ptr<Chunk> chunk);
    void workOutLines(Chunk &chunk) const;
    void workOutWhole(Chunk &chunk, bool first) const;

    std::string_view m_text;
    const RunRules &m_rules;
    WorkPool &m_pool;
    const std::size_t m_chunkBytes;
    const std::size_t m_chunkResultLimit;
    const bool m_wholeChunks;
    const std::size_t m_syncSpacing;
    const std::size_t m_chunkCount;
    std::vector<std::size_t> m_begins; // of each chunk, then the text's end
    const std::size_t m_ahead;         // chunks that may be worked out beyond the one waited for
    const std::size_t m_wakeBatch;     // chunks passed by the run before it wakes the threads
    std::size_t m_wokenFor = 0;        // the chunk waited for when they were last woken (run's)
    std::unique_ptr<Slot[]> m_slots;
    std::atomic<std::size_t> m_nextChunk{0};
    std::atomic<std::size_t> m_waitedFor{0};
    std::atomic<bool> m_stopping{false};
    std::mutex m_mutex;
    std::condition_variable m_chunkDone;
    /// Chunks the run has done with, emptied, for the next ones to be worked out into: their
    /// buffers are allocated once for a run. Under m_mutex.
    std::vector<std::unique_ptr<Chunk>> m_spareChunks;
};

} // namespace engine
