#include "linetally.h"

#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The count of a block's breaks is one instruction on a processor that has it, and a call of
// the compiler's own routine on the others.
#if defined(__x86_64__) && defined(__GNUC__)
#define LINE_BREAKS_WITH_POPCOUNT __attribute__((target_clones("popcnt", "default")))
#else
#define LINE_BREAKS_WITH_POPCOUNT
#endif

namespace cli {

LINE_BREAKS_WITH_POPCOUNT
std::uint64_t lineBreaksIn(const char *at, const char *const end, bool afterCr)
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

} // namespace cli
