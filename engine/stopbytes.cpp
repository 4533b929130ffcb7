#include "stopbytes.h"

#include "cpufeatures.h"

#if QUORVEL_VECTOR_SCAN && defined(__SSE2__)
#define QUORVEL_STOP_SSE2 1
#include <emmintrin.h>
#include <immintrin.h>
#endif

#include <cstring>

namespace engine {

namespace {

inline bool isStop(const unsigned char *text, std::size_t i, const StopBytes &stops)
{
    const unsigned char c = text[i];
    return c == stops.any[0] || c == stops.any[1] || c == stops.any[2] || c == stops.any[3] ||
           (c == stops.doubled && text[i - 1] == stops.doubled);
}

#if QUORVEL_STOP_SSE2

// Sixteen bytes at a time; each byte is compared with all five stops at once, the doubled
// blank by the same comparison on the bytes shifted by one. The last bytes are read as the
// sixteen that end the text, the lanes already searched masked off.
std::size_t findStopByteSse2(const unsigned char *text, std::size_t from, std::size_t size,
                             const StopBytes &stops)
{
    constexpr std::size_t kWidth = 16;
    const __m128i a = _mm_set1_epi8(static_cast<char>(stops.any[0]));
    const __m128i b = _mm_set1_epi8(static_cast<char>(stops.any[1]));
    const __m128i c = _mm_set1_epi8(static_cast<char>(stops.any[2]));
    const __m128i d = _mm_set1_epi8(static_cast<char>(stops.any[3]));
    const __m128i blank = _mm_set1_epi8(static_cast<char>(stops.doubled));
    // The stops among the sixteen bytes from `bytes`, the byte before them read too.
    const auto stopsFrom = [&](const unsigned char *bytes) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes));
        const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes - 1));
        const __m128i hit =
            _mm_or_si128(_mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, a), _mm_cmpeq_epi8(v, b)),
                                      _mm_or_si128(_mm_cmpeq_epi8(v, c), _mm_cmpeq_epi8(v, d))),
                         _mm_and_si128(_mm_cmpeq_epi8(v, blank), _mm_cmpeq_epi8(before, blank)));
        return static_cast<unsigned>(_mm_movemask_epi8(hit));
    };
    const auto stopsAt = [&](std::size_t at) { return stopsFrom(text + at); };
    if (size - from < kWidth && size <= kWidth) {
        // Too short for one vector: the bytes are searched in a copy, the lanes past them
        // masked off.
        if (from == size)
            return size;
        unsigned char padded[kWidth + 1] = {};
        std::memcpy(padded, text + from - 1, size - from + 1);
        const unsigned mask = stopsFrom(padded + 1) & ((1u << (size - from)) - 1);
        return mask ? from + static_cast<std::size_t>(__builtin_ctz(mask)) : size;
    }
    std::size_t i = from;
    for (; i + kWidth <= size; i += kWidth) {
        if (const unsigned mask = stopsAt(i))
            return i + static_cast<std::size_t>(__builtin_ctz(mask));
    }
    if (i == size)
        return size;
    const std::size_t last = size - kWidth; // at least 1: the byte before it can be read
    if (const unsigned mask = stopsAt(last) & (~0u << (i - last)))
        return last + static_cast<std::size_t>(__builtin_ctz(mask));
    return size;
}

// Thirty-two bytes at a time, on processors that have AVX2; the same comparisons.
__attribute__((target("avx2"))) std::size_t findStopByteAvx2(const unsigned char *text,
                                                             std::size_t from, std::size_t size,
                                                             const StopBytes &stops)
{
    constexpr std::size_t kWidth = 32;
    if (size - from < kWidth && size <= kWidth)
        return findStopByteSse2(text, from, size, stops);
    const __m256i a = _mm256_set1_epi8(static_cast<char>(stops.any[0]));
    const __m256i b = _mm256_set1_epi8(static_cast<char>(stops.any[1]));
    const __m256i c = _mm256_set1_epi8(static_cast<char>(stops.any[2]));
    const __m256i d = _mm256_set1_epi8(static_cast<char>(stops.any[3]));
    const __m256i blank = _mm256_set1_epi8(static_cast<char>(stops.doubled));
    const auto stopsAt = [&](std::size_t at) __attribute__((target("avx2")))
    {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(text + at));
        const __m256i before = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(text + at - 1));
        const __m256i hit = _mm256_or_si256(
            _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(v, a), _mm256_cmpeq_epi8(v, b)),
                            _mm256_or_si256(_mm256_cmpeq_epi8(v, c), _mm256_cmpeq_epi8(v, d))),
            _mm256_and_si256(_mm256_cmpeq_epi8(v, blank), _mm256_cmpeq_epi8(before, blank)));
        return static_cast<unsigned>(_mm256_movemask_epi8(hit));
    };
    std::size_t i = from;
    for (; i + kWidth <= size; i += kWidth) {
        if (const unsigned mask = stopsAt(i))
            return i + static_cast<std::size_t>(__builtin_ctz(mask));
    }
    if (i == size)
        return size;
    const std::size_t last = size - kWidth; // at least 1: the byte before it can be read
    if (const unsigned mask = stopsAt(last) & (~0u << (i - last)))
        return last + static_cast<std::size_t>(__builtin_ctz(mask));
    return size;
}

const bool kHasAvx2 = processorHasAvx2();

#endif

} // namespace

bool stopSearchIsVectorized()
{
#if QUORVEL_STOP_SSE2
    return true;
#else
    return false;
#endif
}

std::size_t findStopByteScalar(const char *text, std::size_t from, std::size_t size,
                               const StopBytes &stops)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(text);
    for (std::size_t i = from; i < size; ++i) {
        if (isStop(bytes, i, stops))
            return i;
    }
    return size;
}

std::size_t findStopByteFurther(const char *text, std::size_t from, std::size_t size,
                                const StopBytes &stops)
{
#if QUORVEL_STOP_SSE2
    const auto *bytes = reinterpret_cast<const unsigned char *>(text);
    return kHasAvx2 ? findStopByteAvx2(bytes, from, size, stops)
                    : findStopByteSse2(bytes, from, size, stops);
#else
    return findStopByteScalar(text, from, size, stops);
#endif
}

} // namespace engine
