#pragma once

#include "linesteps.h"
#include "runrules.h"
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

/// Every line's tag passes and scan worked out ahead of a run, on a WorkPool's threads, while
/// the run goes on. The passes depend on the line alone; the scan is worked out from the state
/// that a run has outside scripts, styles and unfinished tags, so its result holds for a line
/// exactly when the run reaches it in that state and has joined nothing to it.
///
/// The lines are handed out in chunks, in order. The run must wait() for a line before it
/// touches it; waiting works on the chunk itself when no thread has taken it yet.
class LineForecast : private WorkPool::Source
{
public:
    struct Entry : WorkedOutLine
    {
        bool ready = false; ///< false for blank lines and those left to the run (see below)
    };

    /// Starts working out every non-blank line of `lines` on `pool`'s threads and on the
    /// caller's. `lines` and `rules` must outlive the forecast and stay unchanged except
    /// for lines already waited for. What the forecast holds stays within `sizeLimit` bytes
    /// (the run's limit on the text): a line that the table would make longer than its share
    /// of it, and every line once the results have reached it, are left to the run.
    LineForecast(const std::vector<std::string> &lines, const RunRules &rules, WorkPool &pool,
                 std::uint64_t sizeLimit);

    ~LineForecast() override;
    LineForecast(const LineForecast &) = delete;
    LineForecast &operator=(const LineForecast &) = delete;

    /// Blocks until the line at `index` has been worked out; rethrows a failure of the work.
    void wait(std::size_t index);

    /// The forecast of a line already waited for, or null when there is none. Its text stays
    /// valid as long as the forecast.
    const Entry *at(std::size_t index) const
    {
        if (index >= m_lineCount)
            return nullptr;
        const Entry *entries = m_chunkEntries[index / kChunkLines].get();
        const Entry *entry = entries ? &entries[index % kChunkLines] : nullptr;
        return entry && entry->ready ? entry : nullptr;
    }

private:
    static constexpr std::size_t kChunkLines = 1024;

    bool workOnce() override;
    bool workOutNextChunk();

    const std::vector<std::string> *m_lines = nullptr;
    const RunRules *m_rules = nullptr;
    WorkPool &m_pool;
    std::size_t m_lineCount = 0;
    std::size_t m_chunks = 0;
    std::size_t m_lineLimit = 0;
    std::uint64_t m_sizeLimit = 0;
    std::atomic<std::uint64_t> m_resultBytes{0};
    std::atomic<std::size_t> m_nextChunk{0};
    std::unique_ptr<std::atomic<bool>[]> m_chunkDone;
    std::unique_ptr<std::exception_ptr[]> m_chunkFailure;
    // The results of one chunk's lines stand one after another in one buffer, so working a
    // line out allocates nothing once the buffers have grown.
    std::unique_ptr<std::string[]> m_chunkText;
    // Each chunk's entries, made by the thread that works it out: a run of a million lines
    // does not wait for tens of megabytes of them at its start.
    std::unique_ptr<std::unique_ptr<Entry[]>[]> m_chunkEntries;
    std::mutex m_mutex;
    std::condition_variable m_chunkFinished;
    std::unique_ptr<std::vector<RuleEvent>[]> m_chunkEvents; // what the rules did, line by line
};

} // namespace engine
