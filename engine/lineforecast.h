#pragma once

#include "optionset.h"
#include "scanstate.h"

#include <cstddef>
#include <string>
#include <vector>

namespace engine {

/// Every line's tag passes and scan worked out ahead of a run, on several threads. The passes
/// depend on the line alone; the scan is worked out from the state that a run has outside
/// scripts, styles and unfinished tags, so it holds for a line exactly when the run reaches
/// it in that state and has not joined anything to it.
class LineForecast
{
public:
    struct Entry
    {
        std::string result; ///< after the passes, the scan from the clear state and the trim
        ScanState endState; ///< the state that scan leaves
        bool ready = false; ///< false for blank lines, which are not worked out
    };

    /// Nothing is forecast: every line is worked out by the run itself.
    LineForecast() = default;

    /// Works out every non-blank line with `threads` threads.
    LineForecast(const std::vector<std::string> &lines, const OptionSet &options, unsigned threads);

    /// The forecast of the line at `index` of the lines given, or null when there is none.
    Entry *at(std::size_t index)
    {
        return index < m_entries.size() && m_entries[index].ready ? &m_entries[index] : nullptr;
    }

private:
    std::vector<Entry> m_entries;
};

/// The options as they are now: the switches and the rows of the table.
PlainOptionSet snapshotOf(const OptionSet &options);

} // namespace engine
