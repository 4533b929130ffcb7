#pragma once

#include "scanstate.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace engine {

class LineStore;
struct RunRules;

/// A line's result worked out ahead of the run, from the clear state and with nothing joined
/// to it (LineForecast, FlatForecast).
struct WorkedOutLine
{
    std::string_view result;  ///< after the passes, the scan and the trim
    ScanState endState;       ///< the state that scan leaves
    std::size_t peakSize = 0; ///< the longest the replacement table made the line
};

/// Where the last kept line stands.
struct LastKept
{
    bool tail = false;    ///< it is the text's last line, with no break after it
    bool emptied = false; ///< and it was kept empty
};

/// The steps of an optimization run for each line, in one place, over any LineStore: a blank
/// line kept or removed (chkES); the rest of a pending tag joined to the line above; the
/// line's tag passes, inline scan and right trim, with the table held to the room the size
/// limit leaves it; a line that became empty removed (chkES). The scan state and the count of
/// lines are carried from line to line.
class LineSteps
{
public:
    static constexpr std::uint64_t kNoLimit = std::numeric_limits<std::uint64_t>::max();

    /// Steps with `rules` (which must outlive them) that stop with TextTooLargeError when a
    /// row would make the text's lines larger than `sizeLimit` bytes.
    LineSteps(const RunRules &rules, std::uint64_t sizeLimit);

    /// Works out the text's next line, `source` (without its break), into `store`. `tail`
    /// says that it is the text's last line and has no break after it; `ahead` is its result
    /// worked out ahead, or null. Throws TextTooLargeError naming the line (counted from 1)
    /// and the table's row when the room runs out.
    void step(LineStore &store, std::string_view source, bool tail,
              const WorkedOutLine *ahead = nullptr);

    /// `lines` lines were worked out elsewhere, as these steps would have, and left `state`;
    /// `last` is where the last line they kept stands, null when they kept none.
    void skip(std::int64_t lines, const ScanState &state, const LastKept *last);

    std::uint64_t sizeLimit() const { return m_sizeLimit; }
    const ScanState &state() const { return m_state; }
    /// Whether any line stepped through so far was changed, joined or removed.
    bool changed() const { return m_changed; }
    const LastKept &lastKept() const { return m_lastKept; }

private:
    void keep(LineStore &store, std::string_view line, std::string *taking, bool tail);
    std::size_t roomIn(const LineStore &store) const;

    const RunRules &m_rules;
    const std::uint64_t m_sizeLimit;
    const bool m_removeBlank;
    ScanState m_state;
    std::int64_t m_lines = 0; // stepped through, this one included
    bool m_changed = false;
    LastKept m_lastKept;
    std::string m_work;
};

} // namespace engine
