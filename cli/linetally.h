#pragma once

#include "engine/workpool.h"

#include <cstdint>
#include <numeric>
#include <string_view>
#include <vector>

namespace cli {

/// The line breaks that end in [at, end): every CR and every LF, less each LF that follows a
/// CR, `afterCr` telling whether the byte before `at` was one. Counted 64 bytes at a time,
/// without a branch for each break: a text of empty lines costs no more than any other.
std::uint64_t lineBreaksIn(const char *at, const char *end, bool afterCr);

/// Counts the lines of a text given in pieces, as a document has them: CR LF, a lone CR and a
/// lone LF each end a line, and a last line without a break counts too.
class LineTally
{
public:
    void add(std::string_view piece)
    {
        if (piece.empty())
            return;
        m_breaks += lineBreaksIn(piece.data(), piece.data() + piece.size(), m_lastWasCr);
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

/// The bytes of the pieces in which lineCount counts a large text on the pool.
inline constexpr std::size_t kLineCountPieceBytes = std::size_t{1} << 20;

/// The lines of `text` (LineTally); a text of two pieces or more is counted a piece at a time
/// on the shared pool.
inline std::uint64_t lineCount(std::string_view text)
{
    if (text.size() < 2 * kLineCountPieceBytes) {
        LineTally tally;
        tally.add(text);
        return tally.lines();
    }
    const std::size_t count = text.size() / kLineCountPieceBytes;
    std::vector<std::uint64_t> breaks(count);
    engine::workInPieces(count, [&](std::size_t index) {
        const std::size_t begin = index * kLineCountPieceBytes;
        const std::size_t end = index + 1 == count ? text.size() : begin + kLineCountPieceBytes;
        breaks[index] = lineBreaksIn(text.data() + begin, text.data() + end,
                                     begin > 0 && text[begin - 1] == '\r');
    });
    const char last = text.back();
    return std::accumulate(breaks.begin(), breaks.end(), std::uint64_t{0}) +
           (last != '\r' && last != '\n' ? 1 : 0);
}

} // namespace cli
