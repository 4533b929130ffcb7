#pragma once

// Slow, literal forms of the engine's rules, kept as test oracles: every search restarts from
// the line's start, every deletion erases characters in place, every document operation
// edits one CR LF text. The fast engine must agree with them on every input.

#include "engine/documentlines.h"
#include "engine/options.h"
#include "engine/scanstate.h"

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace oracle {

/// How a pass of replaceEvery() ended.
enum class PassEnd {
    Done,      ///< no occurrence left
    TooLarge,  ///< stopped before a change that would make the line too long
    OutOfWork, ///< stopped with an occurrence left and too little work for it
};

/// Replace (or, with an empty replacement, delete) the first occurrence, then search again
/// from the line's first character; from just after the inserted text when the replacement's
/// search form contains the find text. Every change spends the lengths of the find text and
/// the replacement from `work`; the pass stops when the next change would overspend it. It
/// stops too before a change that would make the line longer than `maxLineSize`.
PassEnd replaceEvery(std::string &line, std::string_view find, std::string_view replacement,
                     std::size_t work,
                     std::size_t maxLineSize = std::numeric_limits<std::size_t>::max());

/// The same with the engine's work budget for the line.
void replaceEvery(std::string &line, std::string_view find, std::string_view replacement);

inline constexpr std::size_t kNoRow = std::numeric_limits<std::size_t>::max();

void applyTagPasses(std::string &line, const engine::Options &options);

/// The same with no table row allowed to make the line longer than `maxLineSize`: returns the
/// index of the row that would have, or that ran out of work (`outOfWork` then says so; the
/// line holds unfinished work), or kNoRow.
std::size_t applyTagPasses(std::string &line, const engine::Options &options,
                           std::size_t maxLineSize, bool *outOfWork = nullptr);

std::size_t findTagEnd(const std::string &line, long start, engine::ScanState &state);
std::size_t findAttributeEnd(const std::string &line, long start);
void scanLine(std::string &line, engine::ScanState &state, const engine::Options &options);

/// The document as one text with CR LF breaks, every operation defined on that text.
class TextDocument : public engine::DocumentLines
{
public:
    explicit TextDocument(std::string text) : m_text(std::move(text)) {}

    int count() const override;
    std::string line(int index) const override;
    void put(int index, std::string_view text) override;
    void remove(int index) override;
    void replaceAll(std::vector<std::string> lines) override;
    std::vector<std::string> blocks() const override;
    void setBlocks(std::vector<std::string> blocks) override;

    std::string text() const override { return m_text; }

private:
    // Start of the line and end of its text (before its break).
    std::pair<std::size_t, std::size_t> span(int index) const;
    std::string m_text;
};

struct RunResult
{
    /// One "lines{index}" per step of the line loop, as the run reports its progress.
    std::vector<std::string> steps;
    long long before = 0;
    long long after = 0;
};

/// The run in its most literal form, the independent check of the fast runs: a working copy
/// held as a list whose lines are erased in place.
/// Throws engine::TextTooLargeError when a table row would make the lines' bytes exceed
/// engine::textSizeLimit() of what they were, and engine::PassOutOfWorkError when a row runs
/// out of its work budget.
RunResult run(engine::DocumentLines &document, const engine::Options &options);

} // namespace oracle
