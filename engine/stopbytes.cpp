#include "stopbytes.h"

#include "bytetext.h"
#include "cpufeatures.h"
#include "rules.h"

#if QUORVEL_VECTOR_SCAN && defined(__SSE2__)
#define QUORVEL_STOP_SSE2 1
#include <immintrin.h>
#endif

#include <array>
#include <bit>
#include <cstring>

namespace engine {

namespace {

// The letters that end the layout attributes' names, each once.
struct Letters
{
    std::array<char, kQuotedAttributePrefixes.size()> letters{};
    std::size_t count = 0;
};

constexpr Letters kLayoutNameEnds = [] {
    Letters ends;
    for (std::string_view prefix : kQuotedAttributePrefixes) {
        const char last = prefix[prefix.size() - 3]; // before '=' and '"'
        bool known = false;
        for (std::size_t i = 0; i < ends.count; ++i)
            known = known || ends.letters[i] == last;
        if (!known)
            ends.letters[ends.count++] = last;
    }
    return ends;
}();

constexpr char kFaceEnd = 'e'; // "face"

constexpr std::array<bool, 256> kEndsLayoutName = [] {
    std::array<bool, 256> table{};
    for (std::size_t i = 0; i < kLayoutNameEnds.count; ++i) {
        const auto c = static_cast<unsigned char>(kLayoutNameEnds.letters[i]);
        table[c] = table[c - ('a' - 'A')] = true;
    }
    return table;
}();

#if QUORVEL_STOP_SSE2

// A byte mask's bytes: one 64-byte vector, or several narrower ones.
constexpr std::size_t kByteMaskLanes = 64;

// The bytes that tell a window's classes, each a mask of the sixty-four bytes from the one before
// the window: bit j stands for p[j - 1].
struct ByteMasks
{
    std::uint64_t opening = 0, closing = 0, equals = 0, blank = 0, ya = 0, quote = 0, bang = 0,
                  slash = 0;
    // Letters, capitals folded.
    std::uint64_t s = 0, t = 0, p = 0, e = 0, c = 0, r = 0, f = 0, nameEnd = 0;
};

// A window's classes put together from the masks of its bytes, shifted: bit i of a class stands
// for p[i], its byte being bit i + 1 of a byte mask, the one before it bit i and those after it
// bits i + 2 to i + 4.
[[gnu::always_inline]] inline StopMasks classesOf(const ByteMasks &m)
{
    // A block's name by its first two letters, "sc", "st", "te" or "pr", the first at bit i + k.
    const auto blockName = [&m](unsigned k) {
        return ((m.s >> k) & ((m.c | m.t) >> (k + 1))) | ((m.t >> k) & (m.e >> (k + 1))) |
               ((m.p >> k) & (m.r >> (k + 1)));
    };
    constexpr std::uint64_t kLanes = (std::uint64_t{1} << kStopWindow) - 1;
    const std::uint64_t opening = (m.opening >> 1) & kLanes;
    const std::uint64_t equals = (m.equals >> 1) & kLanes;
    StopMasks masks;
    masks.blockTag = opening & (blockName(2) | ((m.slash >> 2) & blockName(3)));
    masks.pTag = opening & (m.p >> 2);
    masks.fontTag = opening & (m.f >> 2);
    masks.markup = opening & (m.bang >> 2);
    masks.closing = (m.closing >> 1) & kLanes;
    masks.doubled = (m.blank >> 1) & m.blank & kLanes;
    masks.ya = (m.ya >> 1) & kLanes;
    masks.quotedValue = equals & (m.quote >> 2) & m.nameEnd;
    static_assert(kFaceEnd == 'e', "the letter that ends \"face\" is among those masked");
    masks.faceValue = equals & m.e;
    return masks;
}

namespace sse2 {
constexpr std::size_t kLanes = 16;
using Vector = __m128i;
using Mask = __m128i;
inline Vector load(const unsigned char *p, const unsigned char *)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
}
inline Vector folded(Vector v)
{
    return _mm_or_si128(v, _mm_set1_epi8(0x20));
}
inline Mask is(Vector v, char c)
{
    return _mm_cmpeq_epi8(v, _mm_set1_epi8(c));
}
inline Mask either(Mask a, Mask b)
{
    return _mm_or_si128(a, b);
}
inline std::uint64_t bits(Mask m)
{
    return static_cast<std::uint16_t>(_mm_movemask_epi8(m));
}
#include "stopmaskslanes.h"
} // namespace sse2

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif
namespace avx2 {
constexpr std::size_t kLanes = 32;
using Vector = __m256i;
using Mask = __m256i;
inline Vector load(const unsigned char *p, const unsigned char *)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
}
inline Vector folded(Vector v)
{
    return _mm256_or_si256(v, _mm256_set1_epi8(0x20));
}
inline Mask is(Vector v, char c)
{
    return _mm256_cmpeq_epi8(v, _mm256_set1_epi8(c));
}
inline Mask either(Mask a, Mask b)
{
    return _mm256_or_si256(a, b);
}
inline std::uint64_t bits(Mask m)
{
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(m));
}
#include "stopmaskslanes.h"
} // namespace avx2
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

// AVX-512 with its byte instructions: one vector holds the window with the byte before it and
// the three after it, and a comparison gives the mask of all of them.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx512f,avx512bw"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx512f,avx512bw")
#endif
namespace avx512 {
constexpr std::size_t kLanes = 64;
using Vector = __m512i;
using Mask = __mmask64;
// The bytes past the end are left out of the load, unread, as zeros.
inline Vector load(const unsigned char *p, const unsigned char *end)
{
    if (end - p >= 64)
        return _mm512_loadu_si512(p);
    return _mm512_maskz_loadu_epi8((__mmask64{1} << (end - p)) - 1, p);
}
inline Vector folded(Vector v)
{
    return _mm512_or_si512(v, _mm512_set1_epi8(0x20));
}
inline Mask is(Vector v, char c)
{
    return _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(c));
}
inline Mask either(Mask a, Mask b)
{
    return a | b;
}
inline std::uint64_t bits(Mask m)
{
    return m;
}
#include "stopmaskslanes.h"
} // namespace avx512
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

// The window in a form that reads whole vectors: from the text itself where the sixty-four bytes
// from the one before the window are in it, else from a copy padded with zeros, which stop
// nothing. `form` takes the bytes from the one before the window and where they end.
template <typename Form>
auto wholeVectors(const char *text, std::size_t at, std::size_t size, Form form)
{
    const auto *from = reinterpret_cast<const unsigned char *>(text) + at - 1;
    if (size - at + 1 >= kByteMaskLanes)
        return form(from, from + kByteMaskLanes);
    unsigned char padded[kByteMaskLanes] = {};
    std::memcpy(padded, from, size - at + 1);
    return form(padded, padded + (size - at + 1));
}

#endif

const StopForm kWidest = [] {
#if QUORVEL_STOP_SSE2
    if (processorHasAvx512())
        return StopForm::Avx512;
    return processorHasAvx2() ? StopForm::Avx2 : StopForm::Sse2;
#else
    return StopForm::Scalar;
#endif
}();

} // namespace

StopMasks stopClassesOf(const char *text, std::size_t at, std::size_t size)
{
    const auto byteAt = [&](std::size_t i) {
        return i < size ? static_cast<unsigned char>(text[i]) : static_cast<unsigned char>(0);
    };
    const unsigned char c = byteAt(at);
    const unsigned char before = byteAt(at - 1);
    const unsigned char after = byteAt(at + 1);
    StopMasks classes;
    if (c == '<') {
        const OpeningClasses opening = openingClassesOf(after, byteAt(at + 2), byteAt(at + 3));
        classes.blockTag = opening.blockTag;
        classes.pTag = opening.pTag;
        classes.fontTag = opening.fontTag;
        classes.markup = opening.markup;
    }
    classes.closing = c == '>';
    classes.doubled = c == ' ' && before == ' ';
    classes.ya = c == 0xFF;
    classes.quotedValue = c == '=' && after == '"' && kEndsLayoutName[before];
    classes.faceValue = c == '=' && searchFold(static_cast<char>(before)) == kFaceEnd;
    return classes;
}

StopMasks stopMasksAtScalar(const char *text, std::size_t at, std::size_t size)
{
    StopMasks masks;
    for (std::size_t i = 0; i < kStopWindow && at + i < size; ++i) {
        const StopMasks one = stopClassesOf(text, at + i, size);
        masks.blockTag |= one.blockTag << i;
        masks.pTag |= one.pTag << i;
        masks.fontTag |= one.fontTag << i;
        masks.markup |= one.markup << i;
        masks.closing |= one.closing << i;
        masks.doubled |= one.doubled << i;
        masks.ya |= one.ya << i;
        masks.quotedValue |= one.quotedValue << i;
        masks.faceValue |= one.faceValue << i;
    }
    return masks;
}

bool stopFormRuns(StopForm form)
{
    switch (form) {
    case StopForm::Scalar:
        return true;
    case StopForm::Sse2:
        return kWidest != StopForm::Scalar;
    case StopForm::Avx2:
        return kWidest == StopForm::Avx2 || kWidest == StopForm::Avx512;
    case StopForm::Avx512:
        return kWidest == StopForm::Avx512;
    }
    return false;
}

StopMasks stopMasksIn(StopForm form, const char *text, std::size_t at, std::size_t size)
{
    switch (form) {
#if QUORVEL_STOP_SSE2
    case StopForm::Avx512:
        return avx512::masksOf(reinterpret_cast<const unsigned char *>(text) + at - 1,
                               reinterpret_cast<const unsigned char *>(text) + size);
    case StopForm::Avx2:
        return wholeVectors(text, at, size, avx2::masksOf);
    case StopForm::Sse2:
        return wholeVectors(text, at, size, sse2::masksOf);
#endif
    default:
        return stopMasksAtScalar(text, at, size);
    }
}

std::uint64_t windowStopsIn(StopForm form, const char *text, std::size_t at, std::size_t size,
                            const StopChoice &choice)
{
    switch (form) {
#if QUORVEL_STOP_SSE2
    case StopForm::Avx512:
        return avx512::stopsOf(reinterpret_cast<const unsigned char *>(text) + at - 1,
                               reinterpret_cast<const unsigned char *>(text) + size, choice);
    case StopForm::Avx2:
        return wholeVectors(text, at, size,
                            [&](const unsigned char *from, const unsigned char *end) {
                                return avx2::stopsOf(from, end, choice);
                            });
    case StopForm::Sse2:
        return wholeVectors(text, at, size,
                            [&](const unsigned char *from, const unsigned char *end) {
                                return sse2::stopsOf(from, end, choice);
                            });
#endif
    default:
        return choose(stopMasksAtScalar(text, at, size), choice);
    }
}

std::uint64_t windowStopsAt(const char *text, std::size_t at, std::size_t size,
                            const StopChoice &choice)
{
#if QUORVEL_STOP_SSE2
    // The widest forms without the choice's second call.
    if (kWidest == StopForm::Avx512)
        return avx512::stopsOf(reinterpret_cast<const unsigned char *>(text) + at - 1,
                               reinterpret_cast<const unsigned char *>(text) + size, choice);
    if (kWidest == StopForm::Avx2)
        return wholeVectors(text, at, size,
                            [&](const unsigned char *from, const unsigned char *end) {
                                return avx2::stopsOf(from, end, choice);
                            });
#endif
    return windowStopsIn(kWidest, text, at, size, choice);
}

StopMasks stopMasksAt(const char *text, std::size_t at, std::size_t size)
{
#if QUORVEL_STOP_SSE2
    if (kWidest == StopForm::Avx512) // the widest form without the choice's second call
        return avx512::masksOf(reinterpret_cast<const unsigned char *>(text) + at - 1,
                               reinterpret_cast<const unsigned char *>(text) + size);
#endif
    return stopMasksIn(kWidest, text, at, size);
}

bool stopSearchIsVectorized()
{
#if QUORVEL_STOP_SSE2
    return true;
#else
    return false;
#endif
}

} // namespace engine
