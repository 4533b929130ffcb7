#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine {

/// The first CR or LF in [from, end), or end. The bytes from `readable` (at most `from`) on
/// may be read: a search near the end then reads a whole vector, those before `from` masked
/// off.
inline const char *findLineBreak(const char *from, const char *end, const char *readable)
{
#if defined(__SSE2__)
    constexpr std::ptrdiff_t kWidth = 16;
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const auto breaksAt = [&](const char *at) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
        return static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(block, cr), _mm_cmpeq_epi8(block, lf))));
    };
    // Two vectors a step: one test for both.
    for (; end - from >= 2 * kWidth; from += 2 * kWidth) {
        if (const unsigned mask = breaksAt(from) | breaksAt(from + kWidth) << kWidth)
            return from + __builtin_ctz(mask);
    }
    if (end - from >= kWidth) {
        if (const unsigned mask = breaksAt(from))
            return from + __builtin_ctz(mask);
        from += kWidth;
    }
    if (from == end)
        return end;
    if (end - readable >= kWidth) {
        const char *const last = end - kWidth;
        const unsigned mask = breaksAt(last) & (~0u << (from - last));
        return mask ? last + __builtin_ctz(mask) : end;
    }
#endif
    for (; from < end; ++from) {
        if (*from == '\r' || *from == '\n')
            return from;
    }
    return end;
}

/// One line of a text held as one buffer: its bytes without the break, and where the next
/// line begins. CR LF, a lone CR and a lone LF each end a line.
struct LineSpan
{
    std::string_view text;
    std::size_t next = 0;
};

/// Where the line after the break at text[at] (a CR or an LF) begins: past a CR LF, or past
/// the lone CR or LF.
inline std::size_t pastBreak(std::string_view text, std::size_t at)
{
    // CR LF, CR and LF mix in many texts: the break's length is worked out without a branch on
    // its bytes.
    const char after = at + 1 != text.size() ? text[at + 1] : '\0';
    return at + 1 + static_cast<std::size_t>((text[at] == '\r') & (after == '\n'));
}

/// The line that begins at `start` (< text.size()).
inline LineSpan lineAt(std::string_view text, std::size_t start)
{
    const char *const begin = text.data();
    const char *const end = begin + text.size();
    const char *const lineBreak = findLineBreak(begin + start, end, begin);
    std::size_t next = static_cast<std::size_t>(lineBreak - begin);
    if (lineBreak != end)
        next = pastBreak(text, next);
    return {std::string_view(begin + start, static_cast<std::size_t>(lineBreak - (begin + start))),
            next};
}

/// The first position at or after `position` where a line begins (text.size() when none
/// does before the end).
inline std::size_t lineStartFrom(std::string_view text, std::size_t position)
{
    if (position == 0 || position >= text.size())
        return std::min(position, text.size());
    const char before = text[position - 1];
    if (before == '\n' || (before == '\r' && text[position] != '\n'))
        return position;
    return lineAt(text, position).next;
}

} // namespace engine
