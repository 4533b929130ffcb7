#include "stopbytes.h"

#include "bytetext.h"
#include "cpufeatures.h"
#include "rules.h"

#if QUORVEL_VECTOR_SCAN && defined(__SSE2__)
#define QUORVEL_STOP_SSE2 1
#include <emmintrin.h>
#include <immintrin.h>
#endif

#include <array>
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

bool isFoldedOneOf(unsigned char c, std::string_view letters)
{
    return letters.find(searchFold(static_cast<char>(c))) != std::string_view::npos;
}

#if QUORVEL_STOP_SSE2

// The six masks of the sixteen bytes from p (p[-1] to p[17] are read).
struct Masks16
{
    unsigned opening, closing, doubled, ya, quotedValue, faceValue;
};

Masks16 masksOf16(const unsigned char *p)
{
    const auto load = [](const unsigned char *at) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
    };
    const auto is = [](__m128i v, char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); };
    const __m128i fold = _mm_set1_epi8(0x20);
    const __m128i v = load(p);
    const __m128i before = load(p - 1);
    const __m128i after = load(p + 1);
    const __m128i foldedBefore = _mm_or_si128(before, fold);
    const __m128i foldedAfter = _mm_or_si128(after, fold);
    const __m128i foldedSecond = _mm_or_si128(load(p + 2), fold);
    const __m128i tagAfter = _mm_or_si128(
        _mm_or_si128(_mm_or_si128(is(foldedAfter, 'p'), is(foldedAfter, 'f')),
                     _mm_or_si128(is(foldedAfter, 's'), is(foldedAfter, 't'))),
        _mm_or_si128(is(after, '!'),
                     _mm_and_si128(is(after, '/'), _mm_or_si128(_mm_or_si128(is(foldedSecond, 's'),
                                                                             is(foldedSecond, 'p')),
                                                                is(foldedSecond, 't')))));
    __m128i nameEnd = _mm_setzero_si128();
    for (std::size_t i = 0; i < kLayoutNameEnds.count; ++i)
        nameEnd = _mm_or_si128(nameEnd, is(foldedBefore, kLayoutNameEnds.letters[i]));
    const __m128i equals = is(v, '=');
    const auto bits = [](__m128i m) { return static_cast<unsigned>(_mm_movemask_epi8(m)); };
    return {
        bits(_mm_and_si128(is(v, '<'), tagAfter)),
        bits(is(v, '>')),
        bits(_mm_and_si128(is(v, ' '), is(before, ' '))),
        bits(is(v, static_cast<char>(0xFF))),
        bits(_mm_and_si128(_mm_and_si128(equals, is(after, '"')), nameEnd)),
        bits(_mm_and_si128(equals, is(foldedBefore, kFaceEnd))),
    };
}

StopMasks stopMasksSse2(const unsigned char *p)
{
    StopMasks masks;
    for (unsigned quarter = 0; quarter < 4; ++quarter) {
        const Masks16 m = masksOf16(p + 16 * quarter);
        const unsigned shift = 16 * quarter;
        masks.opening |= std::uint64_t{m.opening} << shift;
        masks.closing |= std::uint64_t{m.closing} << shift;
        masks.doubled |= std::uint64_t{m.doubled} << shift;
        masks.ya |= std::uint64_t{m.ya} << shift;
        masks.quotedValue |= std::uint64_t{m.quotedValue} << shift;
        masks.faceValue |= std::uint64_t{m.faceValue} << shift;
    }
    return masks;
}

#define QUORVEL_AVX2 __attribute__((target("avx2")))

QUORVEL_AVX2 inline __m256i load(const unsigned char *at)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(at));
}

QUORVEL_AVX2 inline __m256i is(__m256i v, char c)
{
    return _mm256_cmpeq_epi8(v, _mm256_set1_epi8(c));
}

QUORVEL_AVX2 inline std::uint64_t bits(__m256i m)
{
    return std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(m))};
}

// The same comparisons thirty-two bytes at a time, on processors that have AVX2.
QUORVEL_AVX2 StopMasks stopMasksAvx2(const unsigned char *p)
{
    const __m256i fold = _mm256_set1_epi8(0x20);
    StopMasks masks;
    for (unsigned half = 0; half < 2; ++half) {
        const unsigned char *at = p + 32 * half;
        const __m256i v = load(at);
        const __m256i before = load(at - 1);
        const __m256i after = load(at + 1);
        const __m256i foldedBefore = _mm256_or_si256(before, fold);
        const __m256i foldedAfter = _mm256_or_si256(after, fold);
        const __m256i foldedSecond = _mm256_or_si256(load(at + 2), fold);
        const __m256i tagAfter = _mm256_or_si256(
            _mm256_or_si256(_mm256_or_si256(is(foldedAfter, 'p'), is(foldedAfter, 'f')),
                            _mm256_or_si256(is(foldedAfter, 's'), is(foldedAfter, 't'))),
            _mm256_or_si256(is(after, '!'),
                            _mm256_and_si256(is(after, '/'),
                                             _mm256_or_si256(_mm256_or_si256(is(foldedSecond, 's'),
                                                                             is(foldedSecond, 'p')),
                                                             is(foldedSecond, 't')))));
        __m256i nameEnd = _mm256_setzero_si256();
        for (std::size_t i = 0; i < kLayoutNameEnds.count; ++i)
            nameEnd = _mm256_or_si256(nameEnd, is(foldedBefore, kLayoutNameEnds.letters[i]));
        const __m256i equals = is(v, '=');
        const unsigned shift = 32 * half;
        masks.opening |= bits(_mm256_and_si256(is(v, '<'), tagAfter)) << shift;
        masks.closing |= bits(is(v, '>')) << shift;
        masks.doubled |= bits(_mm256_and_si256(is(v, ' '), is(before, ' '))) << shift;
        masks.ya |= bits(is(v, static_cast<char>(0xFF))) << shift;
        masks.quotedValue |=
            bits(_mm256_and_si256(_mm256_and_si256(equals, is(after, '"')), nameEnd)) << shift;
        masks.faceValue |= bits(_mm256_and_si256(equals, is(foldedBefore, kFaceEnd))) << shift;
    }
    return masks;
}

#undef QUORVEL_AVX2

#define QUORVEL_AVX512 __attribute__((target("avx512f,avx512bw")))

// The whole window in one step, on processors that have AVX-512 (its byte instructions): each
// comparison gives the window's mask itself, and a load leaves out the bytes past the text's
// end, as zeros, without reading them.
QUORVEL_AVX512 StopMasks stopMasksAvx512(const unsigned char *text, std::size_t at,
                                         std::size_t size)
{
    // The bytes from text[from] on that lie in the text, as a mask of a load's lanes.
    const auto inText = [size](std::size_t from) QUORVEL_AVX512 {
        return size - from >= 64 ? ~__mmask64{0} : (__mmask64{1} << (size - from)) - 1;
    };
    const auto load = [&](std::size_t from) QUORVEL_AVX512 {
        return _mm512_maskz_loadu_epi8(from < size ? inText(from) : 0, text + from);
    };
    const auto is = [](__m512i v, char c)
                        QUORVEL_AVX512 { return _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(c)); };
    const __m512i fold = _mm512_set1_epi8(0x20);
    const __m512i v = load(at);
    const __m512i before = load(at - 1);
    const __m512i after = load(at + 1);
    const __m512i foldedBefore = _mm512_or_si512(before, fold);
    const __m512i foldedAfter = _mm512_or_si512(after, fold);
    const __m512i foldedSecond = _mm512_or_si512(load(at + 2), fold);
    const __mmask64 tagAfter =
        is(foldedAfter, 'p') | is(foldedAfter, 'f') | is(foldedAfter, 's') | is(foldedAfter, 't') |
        is(after, '!') |
        (is(after, '/') & (is(foldedSecond, 's') | is(foldedSecond, 'p') | is(foldedSecond, 't')));
    __mmask64 nameEnd = 0;
    for (std::size_t i = 0; i < kLayoutNameEnds.count; ++i)
        nameEnd |= is(foldedBefore, kLayoutNameEnds.letters[i]);
    const __mmask64 equals = is(v, '=');
    StopMasks masks;
    masks.opening = is(v, '<') & tagAfter;
    masks.closing = is(v, '>');
    masks.doubled = is(v, ' ') & is(before, ' ');
    masks.ya = is(v, static_cast<char>(0xFF));
    masks.quotedValue = equals & is(after, '"') & nameEnd;
    masks.faceValue = equals & is(foldedBefore, kFaceEnd);
    return masks;
}

#undef QUORVEL_AVX512

#endif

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
    classes.opening = c == '<' && (isFoldedOneOf(after, "pfst") || after == '!' ||
                                   (after == '/' && isFoldedOneOf(byteAt(at + 2), "spt")));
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
        masks.opening |= one.opening << i;
        masks.closing |= one.closing << i;
        masks.doubled |= one.doubled << i;
        masks.ya |= one.ya << i;
        masks.quotedValue |= one.quotedValue << i;
        masks.faceValue |= one.faceValue << i;
    }
    return masks;
}

namespace {

#if QUORVEL_STOP_SSE2
// The window in a form that reads whole vectors: from the text itself where the two bytes after
// the window are in it, else from a copy padded with zeros, which stop nothing.
template <StopMasks (*masksOf)(const unsigned char *)>
StopMasks wholeVectors(const char *text, std::size_t at, std::size_t size)
{
    constexpr std::size_t kReach = kStopWindow + 2;
    const auto *bytes = reinterpret_cast<const unsigned char *>(text);
    if (size - at >= kReach)
        return masksOf(bytes + at);
    unsigned char padded[1 + kReach] = {};
    std::memcpy(padded, bytes + at - 1, size - at + 1);
    return masksOf(padded + 1);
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
        return stopMasksAvx512(reinterpret_cast<const unsigned char *>(text), at, size);
    case StopForm::Avx2:
        return wholeVectors<stopMasksAvx2>(text, at, size);
    case StopForm::Sse2:
        return wholeVectors<stopMasksSse2>(text, at, size);
#endif
    default:
        return stopMasksAtScalar(text, at, size);
    }
}

StopMasks stopMasksAt(const char *text, std::size_t at, std::size_t size)
{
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
