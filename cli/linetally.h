#pragma once

#include "engine/linebreaks.h"

#include <cstdint>
#include <string_view>

namespace cli {

/// Counts the lines of a text given in pieces, as a document has them: CR LF, a lone CR and a
/// lone LF each end a line, and a last line without a break counts too.
class LineTally
{
public:
    void add(std::string_view piece)
    {
        const char *at = piece.data();
        const char *const end = at + piece.size();
        if (at == end)
            return;
        if (m_lastWasCr && *at == '\n')
            ++at; // the LF of a CR LF split between pieces
        while ((at = engine::findLineBreak(at, end)) != end) {
            ++m_breaks;
            if (*at == '\r' && at + 1 != end && at[1] == '\n')
                ++at;
            ++at;
        }
        const char last = piece.back();
        m_lastWasCr = last == '\r';
        m_openLine = last != '\r' && last != '\n';
    }

    std::uint64_t lines() const { return m_breaks + (m_openLine ? 1 : 0); }

private:
    std::uint64_t m_breaks = 0;
    bool m_lastWasCr = false;
    bool m_openLine = false;
};

/// The lines of `text` (LineTally).
inline std::uint64_t lineCount(std::string_view text)
{
    LineTally tally;
    tally.add(text);
    return tally.lines();
}

} // namespace cli
