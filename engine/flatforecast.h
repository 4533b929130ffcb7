#pragma once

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
/// chunks of whole lines by their bytes; each chunk holds the results of its non-blank lines
/// in order, one after another in one buffer. Only a bounded number of chunks is worked out
/// ahead of the one the run is at, so memory stays bounded whatever the text's length.
class FlatForecast : private WorkPool::Source
{
public:
    struct Entry
    {
        std::size_t start = 0;    ///< of the result in the chunk's text
        std::size_t length = 0;   ///< of the result
        ScanState endState;       ///< the state the scan from the clear state leaves
        std::size_t peakSize = 0; ///< the longest the replacement table made the line
        bool ready = true;        ///< false for a line left to the run (see below)
    };

    struct Chunk
    {
        std::size_t begin = 0; ///< first byte of the chunk's first line
        std::size_t end = 0;   ///< where the next chunk begins
        std::string text;
        std::vector<Entry> entries; ///< one per non-blank line, in order
        std::string_view result(const Entry &entry) const
        {
            return std::string_view(text).substr(entry.start, entry.length);
        }
    };

    /// Starts working out `text` with `rules` (both must outlive the forecast) in chunks of
    /// about `chunkBytes`, on `pool`'s threads and on the caller's. A chunk's results stay
    /// within a fixed multiple of its bytes: a line that the table would make longer, and the
    /// lines after the results reach it, are left to the run, which knows the room it has.
    FlatForecast(std::string_view text, const RunRules &rules, WorkPool &pool,
                 std::size_t chunkBytes = 64 * 1024);
    ~FlatForecast() override;
    FlatForecast(const FlatForecast &) = delete;
    FlatForecast &operator=(const FlatForecast &) = delete;

    std::size_t chunkCount() const { return m_chunkCount; }

    /// The chunk at `index`, worked out; the calling thread works on chunks not yet taken
    /// while it waits. Chunks must be asked for in order; asking for one releases those
    /// before it. Rethrows a failure of the work.
    const Chunk &wait(std::size_t index);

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
    std::size_t chunkBegin(std::size_t index) const;

    std::string_view m_text;
    const RunRules &m_rules;
    WorkPool &m_pool;
    const std::size_t m_chunkBytes;
    const std::size_t m_chunkResultLimit;
    const std::size_t m_chunkCount;
    const std::size_t m_ahead; // chunks that may be worked out beyond the one waited for
    std::unique_ptr<Slot[]> m_slots;
    std::atomic<std::size_t> m_nextChunk{0};
    std::atomic<std::size_t> m_waitedFor{0};
    std::atomic<bool> m_stopping{false};
    std::mutex m_mutex;
    std::condition_variable m_chunkDone;
};

} // namespace engine
