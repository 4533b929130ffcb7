#include "passstarts.h"

#include "bytetext.h"
#include "cpufeatures.h"
#include "rules.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#if QUORVEL_VECTOR_SCAN && defined(__SSE2__)
#define QUORVEL_PASS_STARTS_SSE2 1
#include <emmintrin.h>
#include <immintrin.h>
#endif

namespace engine {

namespace {

constexpr std::size_t kStartBytes = 3;

constexpr bool isPassStart(const char *text)
{
    for (const TagPass &pass : kTagPasses) {
        if (searchFold(text[0]) == pass.find[0] && searchFold(text[1]) == pass.find[1] &&
            searchFold(text[2]) == pass.find[2])
            return true;
    }
    return false;
}

#if QUORVEL_PASS_STARTS_SSE2

// The vector search below spells the passes' beginnings out: '<' then "st", "em" or "bl";
// "</" then s, e, b, p, l or f; '&' then "nb". Any other table stops the build here.
constexpr bool spelledOut(std::string_view find)
{
    constexpr std::string_view kOpenings[] = {"<st", "<em", "<bl", "&nb"};
    for (std::string_view opening : kOpenings) {
        if (find.substr(0, kStartBytes) == opening)
            return true;
    }
    return find.size() > kStartBytes && find.substr(0, 2) == "</" &&
           std::string_view("sebplf").find(find[2]) != std::string_view::npos;
}

constexpr bool everyPassSpelledOut()
{
    for (const TagPass &pass : kTagPasses) {
        if (!spelledOut(pass.find))
            return false;
    }
    return true;
}

static_assert(everyPassSpelledOut(), "a built-in pass begins otherwise than the search knows");

// Sixteen positions at a time: the byte there, and the next two with bit 5 set, which folds a
// capital onto its small letter and no other byte onto a letter. '/' is compared as it is.
[[gnu::always_inline]] inline unsigned passStartsAt(const unsigned char *at)
{
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
    const __m128i secondRaw = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at + 1));
    const __m128i lower = _mm_set1_epi8(0x20);
    const __m128i second = _mm_or_si128(secondRaw, lower);
    const __m128i third =
        _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(at + 2)), lower);
    const auto is = [](__m128i v, char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); };
    const __m128i openings =
        _mm_or_si128(_mm_or_si128(_mm_and_si128(is(second, 's'), is(third, 't')),
                                  _mm_and_si128(is(second, 'e'), is(third, 'm'))),
                     _mm_and_si128(is(second, 'b'), is(third, 'l')));
    const __m128i closingName =
        _mm_or_si128(_mm_or_si128(_mm_or_si128(is(third, 's'), is(third, 'e')),
                                  _mm_or_si128(is(third, 'b'), is(third, 'p'))),
                     _mm_or_si128(is(third, 'l'), is(third, 'f')));
    const __m128i closings = _mm_and_si128(is(secondRaw, '/'), closingName);
    const __m128i tags = _mm_and_si128(is(first, '<'), _mm_or_si128(openings, closings));
    const __m128i entities =
        _mm_and_si128(is(first, '&'), _mm_and_si128(is(second, 'n'), is(third, 'b')));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(tags, entities)));
}

__attribute__((target("avx2"), always_inline)) inline __m256i is(__m256i v, char c)
{
    return _mm256_cmpeq_epi8(v, _mm256_set1_epi8(c));
}

// The same thirty-two positions at a time, on processors that have AVX2.
__attribute__((target("avx2"), always_inline)) inline unsigned
passStartsAtAvx2(const unsigned char *at)
{
    const __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(at));
    const __m256i secondRaw = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(at + 1));
    const __m256i lower = _mm256_set1_epi8(0x20);
    const __m256i second = _mm256_or_si256(secondRaw, lower);
    const __m256i third =
        _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(at + 2)), lower);
    const __m256i openings =
        _mm256_or_si256(_mm256_or_si256(_mm256_and_si256(is(second, 's'), is(third, 't')),
                                        _mm256_and_si256(is(second, 'e'), is(third, 'm'))),
                        _mm256_and_si256(is(second, 'b'), is(third, 'l')));
    const __m256i closingName =
        _mm256_or_si256(_mm256_or_si256(_mm256_or_si256(is(third, 's'), is(third, 'e')),
                                        _mm256_or_si256(is(third, 'b'), is(third, 'p'))),
                        _mm256_or_si256(is(third, 'l'), is(third, 'f')));
    const __m256i closings = _mm256_and_si256(is(secondRaw, '/'), closingName);
    const __m256i tags = _mm256_and_si256(is(first, '<'), _mm256_or_si256(openings, closings));
    const __m256i entities =
        _mm256_and_si256(is(first, '&'), _mm256_and_si256(is(second, 'n'), is(third, 'b')));
    return static_cast<unsigned>(_mm256_movemask_epi8(_mm256_or_si256(tags, entities)));
}

// A window's sixty-four positions in two steps of thirty-two.
__attribute__((target("avx2"))) std::uint64_t windowStartsAvx2(const unsigned char *at)
{
    return std::uint64_t{passStartsAtAvx2(at)} | std::uint64_t{passStartsAtAvx2(at + 32)} << 32;
}

// The line breaks among sixteen positions.
[[gnu::always_inline]] inline unsigned breaksAt(const unsigned char *at)
{
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(
        _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')))));
}

__attribute__((target("avx2"), always_inline)) inline unsigned breaksAtAvx2(const unsigned char *at)
{
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(at));
    return static_cast<unsigned>(
        _mm256_movemask_epi8(_mm256_or_si256(is(bytes, '\r'), is(bytes, '\n'))));
}

// Whole windows, each with the two bytes after it in the text: the loops hold their constants
// across windows. Without `starts`, the breaks alone.
template <bool kStarts>
__attribute__((target("avx2"))) void wholeWindowsAvx2(const unsigned char *at, std::size_t words,
                                                      std::uint64_t *starts, std::uint64_t *breaks)
{
    for (std::size_t k = 0; k < words; ++k, at += kPassStartWindow) {
        if constexpr (kStarts)
            starts[k] = std::uint64_t{passStartsAtAvx2(at)} |
                        std::uint64_t{passStartsAtAvx2(at + 32)} << 32;
        breaks[k] = std::uint64_t{breaksAtAvx2(at)} | std::uint64_t{breaksAtAvx2(at + 32)} << 32;
    }
}

template <bool kStarts>
void wholeWindowsSse2(const unsigned char *at, std::size_t words, std::uint64_t *starts,
                      std::uint64_t *breaks)
{
    for (std::size_t k = 0; k < words; ++k, at += kPassStartWindow) {
        std::uint64_t found = 0;
        std::uint64_t lineBreaks = 0;
        for (unsigned part = 0; part < 4; ++part) {
            if constexpr (kStarts)
                found |= std::uint64_t{passStartsAt(at + 16 * part)} << (16 * part);
            lineBreaks |= std::uint64_t{breaksAt(at + 16 * part)} << (16 * part);
        }
        if constexpr (kStarts)
            starts[k] = found;
        breaks[k] = lineBreaks;
    }
}

const bool kHasAvx2 = processorHasAvx2();

#endif

} // namespace

std::size_t findPassStartScalar(const char *text, std::size_t from, std::size_t size)
{
    for (std::size_t i = from; i + kStartBytes <= size; ++i) {
        if ((text[i] == '<' || text[i] == '&') && isPassStart(text + i))
            return i;
    }
    return size;
}

std::uint64_t passStartsInScalar(const char *text, std::size_t at, std::size_t size)
{
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < kPassStartWindow && at + i + kStartBytes <= size; ++i) {
        if ((text[at + i] == '<' || text[at + i] == '&') && isPassStart(text + at + i))
            bits |= std::uint64_t{1} << i;
    }
    return bits;
}

#if QUORVEL_PASS_STARTS_SSE2
namespace {

std::uint64_t windowStarts(const unsigned char *bytes)
{
    if (kHasAvx2)
        return windowStartsAvx2(bytes);
    return std::uint64_t{passStartsAt(bytes)} | std::uint64_t{passStartsAt(bytes + 16)} << 16 |
           std::uint64_t{passStartsAt(bytes + 32)} << 32 |
           std::uint64_t{passStartsAt(bytes + 48)} << 48;
}

} // namespace
#endif

std::uint64_t passStartsIn(const char *text, std::size_t at, std::size_t size)
{
#if QUORVEL_PASS_STARTS_SSE2
    // The window reads its sixty-four positions and the two bytes after them. Near the end of
    // a long text it is read as the window that ends where the text does, shifted; a text
    // shorter than one window is read in a copy that zeros, which begin nothing, fill up.
    constexpr std::size_t kRead = kPassStartWindow + kStartBytes - 1;
    if (at + kStartBytes > size)
        return 0;
    const auto *bytes = reinterpret_cast<const unsigned char *>(text);
    std::size_t shift = 0;
    unsigned char padded[kRead];
    if (size - at >= kRead) {
        bytes += at;
    } else if (size >= kRead) {
        shift = at - (size - kRead);
        bytes += size - kRead;
    } else {
        std::memset(padded, 0, kRead);
        std::memcpy(padded, bytes + at, size - at);
        bytes = padded;
    }
    return windowStarts(bytes) >> shift;
#else
    return passStartsInScalar(text, at, size);
#endif
}

std::size_t findPassStart(const char *text, std::size_t from, std::size_t size)
{
    for (; from < size; from += kPassStartWindow) {
        if (const std::uint64_t bits = passStartsIn(text, from, size))
            return from + static_cast<std::size_t>(std::countr_zero(bits));
    }
    return size;
}

namespace {

// The breaks among the window's positions before the text's end, a byte at a time.
std::uint64_t breaksInScalar(const char *text, std::size_t at, std::size_t size)
{
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < kPassStartWindow && at + i < size; ++i) {
        if (text[at + i] == '\r' || text[at + i] == '\n')
            bits |= std::uint64_t{1} << i;
    }
    return bits;
}

} // namespace

void textMarksInScalar(const char *text, std::size_t size, std::size_t at, std::size_t words,
                       std::uint64_t *starts, std::uint64_t *breaks)
{
    for (std::size_t k = 0; k < words; ++k, at += kPassStartWindow) {
        if (starts)
            starts[k] = passStartsInScalar(text, at, size);
        breaks[k] = breaksInScalar(text, at, size);
    }
}

void textMarksIn(const char *text, std::size_t size, std::size_t at, std::size_t words,
                 std::uint64_t *starts, std::uint64_t *breaks)
{
#if QUORVEL_PASS_STARTS_SSE2
    // The windows whose positions and the two bytes after them lie in the text.
    constexpr std::size_t kRead = kPassStartWindow + kStartBytes - 1;
    const std::size_t whole = size >= kRead && at <= size - kRead
                                  ? std::min(words, (size - kRead - at) / kPassStartWindow + 1)
                                  : 0;
    const auto *bytes = reinterpret_cast<const unsigned char *>(text) + at;
    if (kHasAvx2 && starts)
        wholeWindowsAvx2<true>(bytes, whole, starts, breaks);
    else if (kHasAvx2)
        wholeWindowsAvx2<false>(bytes, whole, starts, breaks);
    else if (starts)
        wholeWindowsSse2<true>(bytes, whole, starts, breaks);
    else
        wholeWindowsSse2<false>(bytes, whole, starts, breaks);
    at += whole * kPassStartWindow;
    for (std::size_t k = whole; k < words; ++k, at += kPassStartWindow) {
        if (starts)
            starts[k] = passStartsIn(text, at, size);
        breaks[k] = breaksInScalar(text, at, size);
    }
#else
    textMarksInScalar(text, size, at, words, starts, breaks);
#endif
}

} // namespace engine
