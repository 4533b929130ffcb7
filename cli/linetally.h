#pragma once

#include "engine/workpool.h"

#include <bit>
#include <cstdint>
#include <numeric>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace cli {

/// The line breaks that end in [at, end): every CR and every LF, less each LF that follows a
/// CR, `afterCr` telling whether the byte before `at` was one. Counted 64 bytes at a time,
/// without a branch for each break: a text of empty lines costs no more than any other.
inline std::uint64_t lineBreaksIn(const char *at, const char *const end, bool afterCr)
{
    std::uint64_t breaks = 0;
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const auto maskOf = [](const char *from, __m128i byte) {
        std::uint64_t mask = 0;
        for (int block = 0; block < 4; ++block) {
            const __m128i bytes =
                _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + 16 * block));
            mask |= static_cast<std::uint64_t>(
                        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, byte))))
                    << (16 * block);
        }
        return mask;
    };
    std::uint64_t carry = afterCr ? 1 : 0;
    for (; end - at >= 64; at += 64) {
        const std::uint64_t crs = maskOf(at, cr);
        const std::uint64_t lfs = maskOf(at, lf);
        // A byte is a break when it is a CR, or an LF with no CR before it.
        breaks += static_cast<std::uint64_t>(std::popcount(crs | (lfs & ~((crs << 1) | carry))));
        carry = crs >> 63;
    }
    afterCr = carry != 0;
#endif
    for (; at != end; ++at) {
        if (*at == '\n' && !afterCr)
            ++breaks;
        else if (*at == '\r')
            ++breaks;
        afterCr = *at == '\r';
    }
    return breaks;
}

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
