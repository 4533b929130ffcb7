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

// The classes of the '<' and '=' of a window, one by one, from the bytes around them: p[-1] to
// p[kRoughLanes + 2] are read.
struct RoughMasks
{
    std::uint64_t opening = 0, equals = 0, closing = 0, doubled = 0, ya = 0;
};

// The bytes the narrower vectors look at for a window: the window rounded up to whole vectors.
constexpr std::size_t kRoughLanes = 64;

StopMasks refined(const RoughMasks &rough, const unsigned char *p)
{
    constexpr std::uint64_t kLanes = (std::uint64_t{1} << kStopWindow) - 1;
    StopMasks masks;
    masks.closing = rough.closing & kLanes;
    masks.doubled = rough.doubled & kLanes;
    masks.ya = rough.ya & kLanes;
    for (std::uint64_t left = rough.opening & kLanes; left != 0; left &= left - 1) {
        const int i = std::countr_zero(left);
        const std::uint64_t bit = std::uint64_t{1} << i;
        const OpeningClasses classes = openingClassesOf(p[i + 1], p[i + 2], p[i + 3]);
        masks.blockTag |= classes.blockTag ? bit : 0;
        masks.pTag |= classes.pTag ? bit : 0;
        masks.fontTag |= classes.fontTag ? bit : 0;
        masks.markup |= classes.markup ? bit : 0;
    }
    for (std::uint64_t left = rough.equals & kLanes; left != 0; left &= left - 1) {
        const int i = std::countr_zero(left);
        const std::uint64_t bit = std::uint64_t{1} << i;
        const unsigned char before = p[i - 1];
        if (p[i + 1] == '"' && kEndsLayoutName[before])
            masks.quotedValue |= bit;
        if (searchFold(static_cast<char>(before)) == kFaceEnd)
            masks.faceValue |= bit;
    }
    return masks;
}

#if QUORVEL_STOP_SSE2

namespace sse2 {
constexpr std::size_t kLanes = 16;
using Vector = __m128i;
using Mask = __m128i;
inline Vector load(const unsigned char *p, const unsigned char *)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
}
inline Mask is(Vector v, char c)
{
    return _mm_cmpeq_epi8(v, _mm_set1_epi8(c));
}
inline Mask both(Mask a, Mask b)
{
    return _mm_and_si128(a, b);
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
inline Mask is(Vector v, char c)
{
    return _mm256_cmpeq_epi8(v, _mm256_set1_epi8(c));
}
inline Mask both(Mask a, Mask b)
{
    return _mm256_and_si256(a, b);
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
// the three after it, each comparison gives the mask of all of them, and the classes are put
// together from those masks shifted, a bit for each byte: bit j stands for p[j - 1].
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx512f,avx512bw"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx512f,avx512bw")
#endif
namespace avx512 {
inline StopMasks masksOf(const unsigned char *p, const unsigned char *end)
{
    const unsigned char *from = p - 1;
    // The bytes past the end are left out of the load, unread, as zeros.
    const __m512i bytes = end - from >= 64
                              ? _mm512_loadu_si512(from)
                              : _mm512_maskz_loadu_epi8((__mmask64{1} << (end - from)) - 1, from);
    const __m512i folded = _mm512_or_si512(bytes, _mm512_set1_epi8(0x20));
    const auto is = [&](char c) -> std::uint64_t {
        return _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8(c));
    };
    const auto isLetter = [&](char c) -> std::uint64_t {
        return _mm512_cmpeq_epi8_mask(folded, _mm512_set1_epi8(c));
    };
    const std::uint64_t letterS = isLetter('s'), letterT = isLetter('t');
    const std::uint64_t letterP = isLetter('p'), letterE = isLetter('e');
    const std::uint64_t letterC = isLetter('c'), letterR = isLetter('r');
    // A block's name by its first two letters, "sc", "st", "te" or "pr", its first letter at
    // bit j standing for bit j + k's byte.
    const auto blockName = [&](unsigned k) {
        return ((letterS >> k) & ((letterC | letterT) >> (k + 1))) |
               ((letterT >> k) & (letterE >> (k + 1))) | ((letterP >> k) & (letterR >> (k + 1)));
    };
    std::uint64_t nameEnd = 0;
#pragma GCC unroll 16
    for (std::size_t i = 0; i < kLayoutNameEnds.count; ++i)
        nameEnd |= isLetter(kLayoutNameEnds.letters[i]);
    // Bit i of a class stands for p[i]: its byte is bit i + 1, the one before it bit i, those
    // after it bits i + 2 to i + 4.
    const std::uint64_t opening = is('<') >> 1;
    const std::uint64_t equals = is('=') >> 1;
    const std::uint64_t blank = is(' ');
    constexpr std::uint64_t kLanes = (std::uint64_t{1} << kStopWindow) - 1;
    StopMasks masks;
    masks.blockTag = opening & (blockName(2) | ((is('/') >> 2) & blockName(3))) & kLanes;
    masks.pTag = opening & (letterP >> 2) & kLanes;
    masks.fontTag = opening & (isLetter('f') >> 2) & kLanes;
    masks.markup = opening & (is('!') >> 2) & kLanes;
    masks.closing = (is('>') >> 1) & kLanes;
    masks.doubled = (blank >> 1) & blank & kLanes;
    masks.ya = (is(static_cast<char>(0xFF)) >> 1) & kLanes;
    masks.quotedValue = equals & (is('"') >> 2) & nameEnd & kLanes;
    masks.faceValue = equals & isLetter(kFaceEnd) & kLanes;
    return masks;
}
} // namespace avx512
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

// The window in a form that reads whole vectors: from the text itself where the bytes after
// the window are in it, else from a copy padded with zeros, which stop nothing.
template <RoughMasks (*roughMasksOf)(const unsigned char *, const unsigned char *)>
StopMasks wholeVectors(const char *text, std::size_t at, std::size_t size)
{
    constexpr std::size_t kReach = kRoughLanes + 3;
    const auto *bytes = reinterpret_cast<const unsigned char *>(text);
    if (size - at >= kReach)
        return refined(roughMasksOf(bytes + at, bytes + size), bytes + at);
    unsigned char padded[1 + kReach] = {};
    std::memcpy(padded, bytes + at - 1, size - at + 1);
    return refined(roughMasksOf(padded + 1, padded + 1 + kReach), padded + 1);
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
        return avx512::masksOf(reinterpret_cast<const unsigned char *>(text) + at,
                               reinterpret_cast<const unsigned char *>(text) + size);
    case StopForm::Avx2:
        return wholeVectors<avx2::roughMasksOf>(text, at, size);
    case StopForm::Sse2:
        return wholeVectors<sse2::roughMasksOf>(text, at, size);
#endif
    default:
        return stopMasksAtScalar(text, at, size);
    }
}

StopMasks stopMasksAt(const char *text, std::size_t at, std::size_t size)
{
#if QUORVEL_STOP_SSE2
    if (kWidest == StopForm::Avx512) // the widest form without the choice's second call
        return avx512::masksOf(reinterpret_cast<const unsigned char *>(text) + at,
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
