#pragma once

#include <cstddef>

#if QUORVEL_VECTOR_SCAN && defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine {

/// The bytes that end a quiet stretch of a walk: any of four given bytes, and a blank that
/// follows a blank. A byte that should not stop a walk is given as a copy of another one.
struct StopBytes
{
    unsigned char any[4];
    /// The blank whose second one in a row stops; a copy of any[0] where none should.
    unsigned char doubled;
};

/// True when this build looks for stop bytes with vector instructions; false in a build made
/// with QUORVEL_VECTOR_SCAN off, which takes the byte-at-a-time loop everywhere.
bool stopSearchIsVectorized();

/// findStopByte() past its first sixteen bytes, out of line.
std::size_t findStopByteFurther(const char *text, std::size_t from, std::size_t size,
                                const StopBytes &stops);

/// The first position i in [from, size) at which text[i] is a stop byte, or size when there is
/// none. The doubled-blank test reads text[i - 1], so `from` must be at least 1.
inline std::size_t findStopByte(const char *text, std::size_t from, std::size_t size,
                                const StopBytes &stops)
{
#if QUORVEL_VECTOR_SCAN && defined(__SSE2__)
    // Most stops of a page lie a few bytes apart: the first sixteen bytes are searched here,
    // without a call.
    constexpr std::size_t kWidth = 16;
    if (size - from >= kWidth) {
        const auto is = [](__m128i v, unsigned char c) {
            return _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(c)));
        };
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + from));
        const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + from - 1));
        const __m128i hit =
            _mm_or_si128(_mm_or_si128(_mm_or_si128(is(v, stops.any[0]), is(v, stops.any[1])),
                                      _mm_or_si128(is(v, stops.any[2]), is(v, stops.any[3]))),
                         _mm_and_si128(is(v, stops.doubled), is(before, stops.doubled)));
        if (const auto mask = static_cast<unsigned>(_mm_movemask_epi8(hit)))
            return from + static_cast<std::size_t>(__builtin_ctz(mask));
        from += kWidth;
        if (from == size)
            return size;
    }
#endif
    return findStopByteFurther(text, from, size, stops);
}

/// The same, a byte at a time: the form that the vector search must agree with.
std::size_t findStopByteScalar(const char *text, std::size_t from, std::size_t size,
                               const StopBytes &stops);

} // namespace engine
