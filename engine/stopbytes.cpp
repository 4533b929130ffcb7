#include "stopbytes.h"

#include "bytetext.h"
#include "cpufeatures.h"
#include "rules.h"

#if QUORVEL_VECTOR_SCAN && defined(__SSE2__)
#define QUORVEL_STOP_SSE2 1
#include <immintrin.h>
#endif

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <string_view>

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

// The first two letters of the names of the blocks a walk tracks, folded, as openingClassesOf()
// tells them.
constexpr std::array<std::string_view, 4> kBlockNameStarts = {"sc", "st", "te", "pr"};

// Over the letters and the bytes beside them in the code: no other byte folds onto a letter.
constexpr bool blockNameStartsAgree()
{
    constexpr std::string_view kOthers = "\0/<@[`{\x80\xC0\xFF";
    std::array<unsigned char, 52 + kOthers.size()> bytes{};
    for (std::size_t i = 0; i < 26; ++i) {
        bytes[i] = static_cast<unsigned char>('a' + i);
        bytes[26 + i] = static_cast<unsigned char>('A' + i);
    }
    for (std::size_t i = 0; i < kOthers.size(); ++i)
        bytes[52 + i] = static_cast<unsigned char>(kOthers[i]);
    for (const unsigned char first : bytes) {
        for (const unsigned char second : bytes) {
            bool listed = false;
            for (std::string_view name : kBlockNameStarts)
                listed = listed || (searchFold(static_cast<char>(first)) == name[0] &&
                                    searchFold(static_cast<char>(second)) == name[1]);
            if (first != '/' && listed != openingClassesOf(first, second, 0).blockTag)
                return false;
        }
    }
    return true;
}

static_assert(blockNameStartsAgree(), "the blocks' names differ from those the openings tell");

// The classes of a byte told by its two halves, for lookups of sixteen entries: a byte b is of
// the classes whose bits both low[b & 15] and high[b >> 4] have. A class is told so when it
// holds every byte made of a low and a high half of its bytes, as a small letter and its capital
// together; each table is checked below against the classes it stands for.
struct NibbleClasses
{
    // Each half's sixteen entries once for each 16-byte lane of the widest vector, as the lookups
    // read them.
    static constexpr std::size_t kLanes = 64;
    alignas(kLanes) std::array<unsigned char, kLanes> low{};
    alignas(kLanes) std::array<unsigned char, kLanes> high{};

    constexpr void add(unsigned char bits, unsigned char byte)
    {
        for (std::size_t lane = 0; lane < kLanes; lane += 16) {
            low[lane + (byte & 15)] |= bits;
            high[lane + (byte >> 4)] |= bits;
        }
    }
    // A small letter and its capital.
    constexpr void addLetter(unsigned char bits, char letter)
    {
        add(bits, static_cast<unsigned char>(letter));
        add(bits, static_cast<unsigned char>(letter - ('a' - 'A')));
    }
    // Classes that hold every byte.
    constexpr void addEvery(unsigned char bits)
    {
        for (std::size_t i = 0; i < kLanes; ++i) {
            low[i] |= bits;
            high[i] |= bits;
        }
    }
    constexpr unsigned char of(unsigned char byte) const
    {
        return low[byte & 15] & high[byte >> 4];
    }
};

template <typename Classes> constexpr bool tells(const NibbleClasses &table, Classes classes)
{
    for (unsigned byte = 0; byte < 256; ++byte) {
        if (table.of(static_cast<unsigned char>(byte)) != classes(static_cast<unsigned char>(byte)))
            return false;
    }
    return true;
}

// The classes of the byte a stop is told at, one bit for each class a walk may be told to stop
// at, in the order of StopChoice's masks; a quoted value's twice, after a name's last letter of
// the high half 4 or 6 and of 5 or 7, as the byte before tells each apart.
constexpr unsigned char kPTag = 1, kFontTag = 2, kMarkup = 4, kQuotedAfterLow = 8,
                        kQuotedAfterHigh = 16, kFaceValue = 32, kClosing = 64, kYa = 128;
constexpr unsigned char kQuoted = kQuotedAfterLow | kQuotedAfterHigh;

constexpr NibbleClasses kCurrentClasses = [] {
    NibbleClasses table;
    table.add(kPTag | kFontTag | kMarkup, '<');
    table.add(kQuoted | kFaceValue, '=');
    table.add(kClosing, '>');
    table.add(kYa, 0xFF);
    return table;
}();

static_assert(tells(kCurrentClasses, [](unsigned char c) {
    return static_cast<unsigned char>(c == '<'   ? kPTag | kFontTag | kMarkup
                                      : c == '=' ? kQuoted | kFaceValue
                                      : c == '>' ? kClosing
                                                 : (c == 0xFF ? kYa : 0));
}));

// The byte after: what it tells of the classes above, each at its bit; in the bits of the classes
// it does not tell, the bytes that the openings, the doubled blanks and the closing blocks are
// told by, read at their own places.
constexpr unsigned char kNotToldByAfter = kFaceValue | kClosing | kYa;
constexpr int kOpeningBit = 5, kBlankBit = 6, kSlashBit = 7;
static_assert((kNotToldByAfter >> kOpeningBit & kNotToldByAfter >> kBlankBit &
               kNotToldByAfter >> kSlashBit & 1) != 0);

constexpr NibbleClasses kAfterClasses = [] {
    NibbleClasses table;
    table.addLetter(kPTag, 'p');
    table.addLetter(kFontTag, 'f');
    table.add(kMarkup, '!');
    table.add(kQuoted, '"');
    table.add(1u << kOpeningBit, '<');
    table.add(1u << kBlankBit, ' ');
    table.add(1u << kSlashBit, '/');
    return table;
}();

static_assert(tells(kAfterClasses, [](unsigned char c) {
    const char folded = searchFold(static_cast<char>(c));
    return static_cast<unsigned char>(
        (folded == 'p' ? kPTag : 0) | (folded == 'f' ? kFontTag : 0) | (c == '!' ? kMarkup : 0) |
        (c == '"' ? kQuoted : 0) | (c == '<' ? 1u << kOpeningBit : 0) |
        (c == ' ' ? 1u << kBlankBit : 0) | (c == '/' ? 1u << kSlashBit : 0));
}));

// The byte before: the layout names' last letters, parted by their high halves, and the one of
// "face"; every byte in the bits of the classes it does not tell.
constexpr NibbleClasses kBeforeClasses = [] {
    NibbleClasses table;
    for (std::size_t i = 0; i < kLayoutNameEnds.count; ++i) {
        const char letter = kLayoutNameEnds.letters[i];
        table.addLetter(static_cast<unsigned char>(letter) >> 4 == 6 ? kQuotedAfterLow
                                                                     : kQuotedAfterHigh,
                        letter);
    }
    table.addLetter(kFaceValue, kFaceEnd);
    table.addEvery(static_cast<unsigned char>(~(kQuoted | kFaceValue)));
    return table;
}();

static_assert(tells(kBeforeClasses, [](unsigned char c) {
    const auto folded = static_cast<unsigned char>(searchFold(static_cast<char>(c)));
    return static_cast<unsigned char>(
        ~(kQuoted | kFaceValue) |
        (kEndsLayoutName[c] ? (folded >> 4 == 6 ? kQuotedAfterLow : kQuotedAfterHigh) : 0) |
        (folded == kFaceEnd ? kFaceValue : 0));
}));

// The blocks' names: bit k for the second letter of name k, bit k + 4 for its first. A name
// begins where the high half of a byte's classes meets the low half of the next byte's, moved
// up by four bits in the 16-bit words of a vector: the low half of every other lane takes the
// high half of the lane before, the first letters of the byte whose low half holds its second
// ones, and no letter begins and ends the same name.
constexpr NibbleClasses kNameClasses = [] {
    NibbleClasses table;
    for (std::size_t k = 0; k < kBlockNameStarts.size(); ++k) {
        table.addLetter(static_cast<unsigned char>(1u << k), kBlockNameStarts[k][1]);
        table.addLetter(static_cast<unsigned char>(16u << k), kBlockNameStarts[k][0]);
    }
    return table;
}();

static_assert(tells(kNameClasses, [](unsigned char c) {
    const char folded = searchFold(static_cast<char>(c));
    unsigned bits = 0;
    for (std::size_t k = 0; k < kBlockNameStarts.size(); ++k) {
        bits |= (folded == kBlockNameStarts[k][1] ? 1u << k : 0) |
                (folded == kBlockNameStarts[k][0] ? 16u << k : 0);
    }
    return static_cast<unsigned char>(bits);
}));

constexpr bool noLetterBeginsAndEndsOneName()
{
    for (unsigned byte = 0; byte < 256; ++byte) {
        const unsigned bits = kNameClasses.of(static_cast<unsigned char>(byte));
        if ((bits >> 4 & bits) != 0)
            return false;
    }
    return true;
}

static_assert(noLetterBeginsAndEndsOneName());

// A window's stops as lane masks: bit l stands for the byte l places from the one before the
// window, the window's byte i at lane i + 1.
struct LaneMasks
{
    std::uint64_t chosen = 0; ///< the chosen classes of the current byte's table
    std::uint64_t blockTag = 0;
    std::uint64_t doubled = 0;
};

// The window's bits of lane masks whose lane `first` holds the window's first byte.
constexpr std::uint64_t windowBits(std::uint64_t lanes, unsigned first)
{
    return (lanes >> first) & ((std::uint64_t{1} << kStopWindow) - 1);
}

#if QUORVEL_STOP_SSE2

// SSE2 has no byte lookup: its form compares the bytes with each value that tells a class.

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
// The sixty-four bytes as two vectors: lanes 0 to 31 and 32 to 63.
struct Lanes
{
    __m256i first, second;
};
inline Lanes load(const unsigned char *p, const unsigned char *)
{
    return {_mm256_loadu_si256(reinterpret_cast<const __m256i *>(p)),
            _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + 32))};
}
using Halves = std::array<Lanes, 2>; // low, high
inline Halves halvesOf(const Lanes &v)
{
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    return {Lanes{_mm256_and_si256(v.first, nibble), _mm256_and_si256(v.second, nibble)},
            Lanes{_mm256_and_si256(_mm256_srli_epi16(v.first, 4), nibble),
                  _mm256_and_si256(_mm256_srli_epi16(v.second, 4), nibble)}};
}
inline __m256i tableOf(const std::array<unsigned char, NibbleClasses::kLanes> &half)
{
    return _mm256_load_si256(reinterpret_cast<const __m256i *>(half.data()));
}
inline Lanes lookedUp(const Halves &h, __m256i low, __m256i high)
{
    return {_mm256_and_si256(_mm256_shuffle_epi8(low, h[0].first),
                             _mm256_shuffle_epi8(high, h[1].first)),
            _mm256_and_si256(_mm256_shuffle_epi8(low, h[0].second),
                             _mm256_shuffle_epi8(high, h[1].second))};
}
inline Lanes classesOf(const Halves &h, const NibbleClasses &table)
{
    return lookedUp(h, tableOf(table.low), tableOf(table.high));
}
inline Lanes chosenClassesOf(const Halves &h, const NibbleClasses &table, unsigned bits)
{
    const __m256i low =
        _mm256_and_si256(tableOf(table.low), _mm256_set1_epi8(static_cast<char>(bits)));
    return lookedUp(h, low, tableOf(table.high));
}
inline Lanes next(const Lanes &v)
{
    // Each 16-byte lane moved with the one after it.
    return {_mm256_alignr_epi8(_mm256_permute2x128_si256(v.first, v.second, 0x21), v.first, 1),
            _mm256_alignr_epi8(_mm256_permute2x128_si256(v.second, v.second, 0x81), v.second, 1)};
}
inline Lanes previous(const Lanes &v)
{
    return {_mm256_alignr_epi8(v.first, _mm256_permute2x128_si256(v.first, v.first, 0x08), 15),
            _mm256_alignr_epi8(v.second, _mm256_permute2x128_si256(v.first, v.second, 0x21), 15)};
}
inline Lanes withEither(const Lanes &a, const Lanes &b, unsigned char bits)
{
    const __m256i every = _mm256_set1_epi8(static_cast<char>(bits));
    return {_mm256_and_si256(a.first, _mm256_or_si256(b.first, every)),
            _mm256_and_si256(a.second, _mm256_or_si256(b.second, every))};
}
inline std::uint64_t signsOf(__m256i first, __m256i second)
{
    return std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(first))} |
           std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(second))} << 32;
}
inline std::uint64_t sharedBits(const Lanes &a, const Lanes &b)
{
    const __m256i zero = _mm256_setzero_si256();
    return ~signsOf(_mm256_cmpeq_epi8(_mm256_and_si256(a.first, b.first), zero),
                    _mm256_cmpeq_epi8(_mm256_and_si256(a.second, b.second), zero));
}
template <int kBit> inline std::uint64_t bitOf(const Lanes &v)
{
    if constexpr (kBit == 7)
        return signsOf(v.first, v.second);
    else
        return signsOf(_mm256_slli_epi16(v.first, 7 - kBit), _mm256_slli_epi16(v.second, 7 - kBit));
}
inline Lanes halvesUp(const Lanes &v)
{
    return {_mm256_slli_epi16(v.first, 4), _mm256_slli_epi16(v.second, 4)};
}
// '<' before a block's name, or before '/' and one, put together from the masks of the bytes.
inline std::uint64_t blockTagsOf(const Lanes &after, const Lanes &nextAfter, const Lanes &names)
{
    const std::uint64_t opening = bitOf<kOpeningBit>(after);
    const std::uint64_t slashAfter = bitOf<kSlashBit>(nextAfter);
    const std::uint64_t pairs = sharedBits(names, halvesUp(next(names)));
    return opening & ((pairs >> 1) | (slashAfter & (pairs >> 2)));
}
inline std::uint64_t doubledBlanksOf(const Lanes &after)
{
    const std::uint64_t blank = bitOf<kBlankBit>(after);
    return blank & (blank << 1);
}
inline std::uint64_t stopsAmong(const LaneMasks &m)
{
    return m.chosen | m.blockTag | m.doubled;
}
static_assert(offsetof(StopChoice, fontTag) == 8 && offsetof(StopChoice, markup) == 16 &&
                  offsetof(StopChoice, quotedValue) == 24 &&
                  offsetof(StopChoice, faceValue) == 32 && offsetof(StopChoice, closing) == 40 &&
                  offsetof(StopChoice, ya) == 48,
              "the masks of a choice in the order of the current byte's classes");
// The classes a choice takes, as bits of kCurrentClasses: the sign bits of its masks, which are
// all bits or none, that of a quoted value twice.
inline unsigned chosenClasses(const StopChoice &choice)
{
    const auto *masks = reinterpret_cast<const unsigned char *>(&choice);
    const __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(masks));
    const __m256i last = _mm256_loadu_si256(
        reinterpret_cast<const __m256i *>(masks + offsetof(StopChoice, quotedValue)));
    return static_cast<unsigned>(_mm256_movemask_pd(_mm256_castsi256_pd(first))) |
           static_cast<unsigned>(_mm256_movemask_pd(_mm256_castsi256_pd(last))) << 4;
}
#include "stopclasslanes.h"

// A window of a text shorter than a vector's sixty-four bytes, from a copy padded with zeros:
// apart, so that the usual window keeps none.
template <typename Steps>
[[gnu::noinline]] auto paddedWindowAt(const char *text, std::size_t at, std::size_t size,
                                      Steps steps)
{
    unsigned char padded[2 * kByteMaskLanes] = {};
    std::memcpy(padded, text, size);
    return steps(padded + at - 1, padded + size, 1u);
}

// The sixty-four bytes that hold the window from text[at]: those from the byte before it, or
// near the end those that end at the text's end, the window further on in them and the bytes
// before it telling only the classes of lanes before the window's. `steps` takes the bytes,
// where they end and the window's first lane.
template <typename Steps>
[[gnu::always_inline]] inline auto windowAt(const char *text, std::size_t at, std::size_t size,
                                            Steps steps)
{
    if (size < kByteMaskLanes)
        return paddedWindowAt(text, at, size, steps);
    const auto *bytes = reinterpret_cast<const unsigned char *>(text);
    const unsigned char *from = bytes + at - 1;
    const unsigned char *lanes = std::min(from, bytes + size - kByteMaskLanes);
    return steps(lanes, bytes + size, static_cast<unsigned>(from - lanes) + 1);
}

std::uint64_t stopsAt(const char *text, std::size_t at, std::size_t size, const StopChoice &choice)
{
    return windowAt(
        text, at, size,
        [&](const unsigned char *from, const unsigned char *end, unsigned first)
            __attribute__((always_inline)) { return stopsOf(from, end, first, choice); });
}

StopMasks masksAt(const char *text, std::size_t at, std::size_t size)
{
    return windowAt(text, at, size, masksOf);
}
} // namespace avx2
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

// AVX-512 with its byte instructions: one vector holds the window with the byte before it and
// the three after it, a lookup gives the classes of all of them, and a test the mask of a class.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx512f,avx512bw"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx512f,avx512bw")
#endif
namespace avx512 {
using Lanes = __m512i;
// The bytes past the end are left out of the load, unread, as zeros.
inline Lanes load(const unsigned char *p, const unsigned char *end)
{
    if (end - p >= 64)
        return _mm512_loadu_si512(p);
    return _mm512_maskz_loadu_epi8((__mmask64{1} << (end - p)) - 1, p);
}
struct Halves
{
    __m512i low, high;
};
inline Halves halvesOf(Lanes v)
{
    const __m512i nibble = _mm512_set1_epi8(0x0F);
    return {_mm512_and_si512(v, nibble), _mm512_and_si512(_mm512_srli_epi16(v, 4), nibble)};
}
inline __m512i tableOf(const std::array<unsigned char, NibbleClasses::kLanes> &half)
{
    return _mm512_load_si512(half.data());
}
inline Lanes classesOf(const Halves &h, const NibbleClasses &table)
{
    return _mm512_and_si512(_mm512_shuffle_epi8(tableOf(table.low), h.low),
                            _mm512_shuffle_epi8(tableOf(table.high), h.high));
}
inline Lanes chosenClassesOf(const Halves &h, const NibbleClasses &table, unsigned bits)
{
    constexpr int kAllThree = 0x80; // a & b & c
    return _mm512_ternarylogic_epi32(_mm512_shuffle_epi8(tableOf(table.low), h.low),
                                     _mm512_shuffle_epi8(tableOf(table.high), h.high),
                                     _mm512_set1_epi8(static_cast<char>(bits)), kAllThree);
}
constexpr __mmask16 kEvery = 0xFFFF; // every 32-bit lane, to leave none undefined
// v moved by `k` lanes: lane i holds v's lane i + k, zeros past the end.
template <int k> inline Lanes moved(Lanes v)
{
    return _mm512_alignr_epi8(_mm512_maskz_alignr_epi32(kEvery, _mm512_setzero_si512(), v, 4), v,
                              k);
}
inline Lanes next(Lanes v)
{
    return moved<1>(v);
}
inline Lanes previous(Lanes v)
{
    return _mm512_alignr_epi8(v, _mm512_maskz_alignr_epi32(kEvery, v, _mm512_setzero_si512(), 12),
                              15);
}
inline Lanes withEither(Lanes a, Lanes b, unsigned char bits)
{
    constexpr int kFirstAndEither = 0xE0; // a & (b | c)
    return _mm512_ternarylogic_epi32(a, b, _mm512_set1_epi8(static_cast<char>(bits)),
                                     kFirstAndEither);
}
inline std::uint64_t sharedBits(Lanes a, Lanes b)
{
    return _mm512_test_epi8_mask(a, b);
}
template <int kBit> inline std::uint64_t bitOf(Lanes v)
{
    if constexpr (kBit == 7)
        return _mm512_movepi8_mask(v);
    else
        return _mm512_test_epi8_mask(v, _mm512_set1_epi8(static_cast<char>(1u << kBit)));
}
inline Lanes halvesUp(Lanes v)
{
    return _mm512_slli_epi16(v, 4);
}
// '<' before a block's name, or before '/' and one: tests of the name's letters in the lanes of
// the openings, which keep the masks in the mask registers.
inline std::uint64_t blockTagsOf(Lanes after, Lanes nextAfter, Lanes names)
{
    const __mmask64 opening = bitOf<kOpeningBit>(after);
    const __mmask64 slashed = _kand_mask64(opening, _mm512_movepi8_mask(nextAfter));
    const Lanes second = moved<2>(names);
    return _kor_mask64(_mm512_mask_test_epi8_mask(opening, moved<1>(names), halvesUp(second)),
                       _mm512_mask_test_epi8_mask(slashed, second, halvesUp(moved<3>(names))));
}
inline std::uint64_t doubledBlanksOf(Lanes after)
{
    const __mmask64 blank = bitOf<kBlankBit>(after);
    return _kand_mask64(blank, _kshiftli_mask64(blank, 1));
}
inline std::uint64_t stopsAmong(const LaneMasks &m)
{
    return _kor_mask64(_kor_mask64(m.chosen, m.blockTag), m.doubled);
}
using avx2::chosenClasses;
#include "stopclasslanes.h"

std::uint64_t stopsAt(const char *text, std::size_t at, std::size_t size, const StopChoice &choice)
{
    return stopsOf(reinterpret_cast<const unsigned char *>(text) + at - 1,
                   reinterpret_cast<const unsigned char *>(text) + size, 1, choice);
}

StopMasks masksAt(const char *text, std::size_t at, std::size_t size)
{
    return masksOf(reinterpret_cast<const unsigned char *>(text) + at - 1,
                   reinterpret_cast<const unsigned char *>(text) + size, 1);
}
} // namespace avx512
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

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
        return avx512::masksAt(text, at, size);
    case StopForm::Avx2:
        return avx2::masksAt(text, at, size);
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
        return avx512::stopsAt(text, at, size, choice);
    case StopForm::Avx2:
        return avx2::stopsAt(text, at, size, choice);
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
        return avx512::stopsAt(text, at, size, choice);
    if (kWidest == StopForm::Avx2)
        return avx2::stopsAt(text, at, size, choice);
#endif
    return windowStopsIn(kWidest, text, at, size, choice);
}

StopMasks stopMasksAt(const char *text, std::size_t at, std::size_t size)
{
#if QUORVEL_STOP_SSE2
    if (kWidest == StopForm::Avx512) // the widest form without the choice's second call
        return avx512::masksAt(text, at, size);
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
