#include "passstarts.h"

#include "bytetext.h"
#include "cpufeatures.h"
#include "rules.h"
#include "stopbytes.h"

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
        if (find.substr(0, kPassStartBytes) == opening)
            return true;
    }
    return find.size() > kPassStartBytes && find.substr(0, 2) == "</" &&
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

// The beginnings of the passes' texts as byte classes told by a byte's two halves, for a lookup
// of sixteen entries each: bit k of first[b], second[b] and third[b] set for every byte b that
// may stand first, second and third in beginning k, which a byte is of when the table of its low
// half and that of its high half both have the bit. A beginning holds one first and one second
// byte and third bytes that share their high half, a capital and its small letter alike, so each
// of its classes is told by its two halves apart.
struct Halves
{
    std::array<unsigned char, 16> low{};
    std::array<unsigned char, 16> high{};

    // `c` (in search form) in the class `bit`, and its capital when it is a small letter.
    constexpr void add(unsigned char bit, char c)
    {
        const auto byte = static_cast<unsigned char>(c);
        // The vector lookups give a byte with bit 7 set no class, whatever the tables hold.
        if (byte >= 0x80)
            throw "a byte of a class has bit 7 set";
        low[byte & 15] |= bit;
        high[byte >> 4] |= bit;
        if (byte >= 'a' && byte <= 'z')
            high[(byte - 0x20) >> 4] |= bit;
    }
};

struct StartHalves
{
    Halves first, second, third;
};

constexpr unsigned char kBreakClass = 0x80;

constexpr StartHalves kStartHalves = [] {
    StartHalves halves;
    struct Beginning
    {
        char first, second;
        unsigned thirdHigh;
    };
    std::array<Beginning, 7> beginnings{}; // bit 7 is the breaks'

    std::size_t count = 0;
    for (const TagPass &pass : kTagPasses) {
        const Beginning beginning{
            pass.find[0], pass.find[1],
            static_cast<unsigned>(static_cast<unsigned char>(pass.find[2]) >> 4)};
        std::size_t k = 0;
        while (k < count && (beginnings[k].first != beginning.first ||
                             beginnings[k].second != beginning.second ||
                             beginnings[k].thirdHigh != beginning.thirdHigh))
            ++k;
        if (k == count) {
            if (count == beginnings.size())
                throw "more beginnings of pass texts than a byte has bits beside the breaks'";
            beginnings[count++] = beginning;
        }
        const auto bit = static_cast<unsigned char>(1u << k);
        halves.first.add(bit, beginning.first);
        halves.second.add(bit, beginning.second);
        halves.third.add(bit, pass.find[2]);
    }
    // CR and LF share their high half and no other byte has both halves of theirs: the first
    // byte's bit 7, which a vector's sign bits give at once.
    halves.first.add(kBreakClass, '\r');
    halves.first.add(kBreakClass, '\n');
    return halves;
}();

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

// The tables of one byte of the beginnings, in both halves of a vector.
struct HalvesAvx2
{
    __m256i low, high;
};

__attribute__((target("avx2"), always_inline)) inline HalvesAvx2 loadHalves(const Halves &halves)
{
    return {_mm256_broadcastsi128_si256(
                _mm_loadu_si128(reinterpret_cast<const __m128i *>(halves.low.data()))),
            _mm256_broadcastsi128_si256(
                _mm_loadu_si128(reinterpret_cast<const __m128i *>(halves.high.data())))};
}

struct StartsAvx2
{
    HalvesAvx2 first, second, third;
};

__attribute__((target("avx2"), always_inline)) inline StartsAvx2 loadStarts()
{
    return {loadHalves(kStartHalves.first), loadHalves(kStartHalves.second),
            loadHalves(kStartHalves.third)};
}

// The classes of the thirty-two bytes from `at`: the lookups of their low and high halves.
// The low half's lookup takes the byte whole: the lookup gives no class to a byte with bit 7
// set, nor has any high half of 8 or more one.
__attribute__((target("avx2"), always_inline)) inline __m256i classesAvx2(const unsigned char *at,
                                                                          const HalvesAvx2 &halves)
{
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(at));
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    const __m256i low = _mm256_shuffle_epi8(halves.low, bytes);
    const __m256i high =
        _mm256_shuffle_epi8(halves.high, _mm256_and_si256(_mm256_srli_epi16(bytes, 4), nibble));
    return _mm256_and_si256(low, high);
}

// The second and third bytes' tables never hold the breaks' bit: the classes the three bytes
// share are then below it.
constexpr bool breaksFirstAlone()
{
    for (std::size_t i = 0; i < 16; ++i) {
        if ((kStartHalves.second.low[i] | kStartHalves.second.high[i] | kStartHalves.third.low[i] |
             kStartHalves.third.high[i]) &
            kBreakClass)
            return false;
    }
    return true;
}
static_assert(breaksFirstAlone());

// Bit 7 of each byte of `shared` (classes below the breaks' bit) that is not zero: a
// saturating add of 127 reaches it from any class and from no other byte.
__attribute__((target("avx2"), always_inline)) inline unsigned anyClassAvx2(__m256i shared)
{
    return static_cast<unsigned>(
        _mm256_movemask_epi8(_mm256_adds_epu8(shared, _mm256_set1_epi8(kBreakClass - 1))));
}

// The same thirty-two positions at a time, on processors that have AVX2: a beginning stands
// where the classes of the three bytes share a bit.
__attribute__((target("avx2"), always_inline)) inline unsigned
passStartsAtAvx2(const unsigned char *at, const StartsAvx2 &starts)
{
    const __m256i shared = _mm256_and_si256(
        _mm256_and_si256(classesAvx2(at, starts.first), classesAvx2(at + 1, starts.second)),
        classesAvx2(at + 2, starts.third));
    return anyClassAvx2(shared);
}

// The beginnings among thirty-two positions, and the line breaks there: the first byte's
// classes hold both.
struct MarksAvx2
{
    unsigned starts, breaks;
};

__attribute__((target("avx2"), always_inline)) inline MarksAvx2
marksAtAvx2(const unsigned char *at, const StartsAvx2 &tables)
{
    const __m256i first = classesAvx2(at, tables.first);
    const __m256i shared =
        _mm256_and_si256(_mm256_and_si256(first, classesAvx2(at + 1, tables.second)),
                         classesAvx2(at + 2, tables.third));
    return {anyClassAvx2(shared), static_cast<unsigned>(_mm256_movemask_epi8(first))};
}

// A window's sixty-four positions in two steps of thirty-two.
__attribute__((target("avx2"))) std::uint64_t windowStartsAvx2(const unsigned char *at)
{
    const StartsAvx2 starts = loadStarts();
    return std::uint64_t{passStartsAtAvx2(at, starts)} |
           std::uint64_t{passStartsAtAvx2(at + 32, starts)} << 32;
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
        _mm256_movemask_epi8(_mm256_or_si256(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('\r')),
                                             _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('\n')))));
}

// Whole windows, each with the two bytes after it in the text: the loops hold their constants
// across windows. Without `starts`, the breaks alone.
template <bool kStarts>
__attribute__((target("avx2"))) void wholeWindowsAvx2(const unsigned char *at, std::size_t words,
                                                      std::uint64_t *starts, std::uint64_t *breaks)
{
    const StartsAvx2 tables = loadStarts();
    for (std::size_t k = 0; k < words; ++k, at += kPassStartWindow) {
        if constexpr (kStarts) {
            const MarksAvx2 low = marksAtAvx2(at, tables);
            const MarksAvx2 high = marksAtAvx2(at + 32, tables);
            starts[k] = std::uint64_t{low.starts} | std::uint64_t{high.starts} << 32;
            breaks[k] = std::uint64_t{low.breaks} | std::uint64_t{high.breaks} << 32;
        } else {
            breaks[k] = std::uint64_t{breaksAtAvx2(at)} | std::uint64_t{breaksAtAvx2(at + 32)}
                                                              << 32;
        }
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

// The same sixty-four positions at once, on processors that have AVX-512 with its byte
// instructions: the three lookups meet in one logic instruction, and the masks come whole.
struct HalvesAvx512
{
    __m512i low, high;
};

// A table of sixteen bytes in each of a vector's four lanes, as the lookup reads it.
constexpr std::array<unsigned char, 64> inEveryLane(const std::array<unsigned char, 16> &table)
{
    std::array<unsigned char, 64> lanes{};
    for (std::size_t i = 0; i < lanes.size(); ++i)
        lanes[i] = table[i % table.size()];
    return lanes;
}

struct LanesOfHalves
{
    std::array<unsigned char, 64> low, high;
};

constexpr std::array<LanesOfHalves, 3> kStartLanes = {{
    {inEveryLane(kStartHalves.first.low), inEveryLane(kStartHalves.first.high)},
    {inEveryLane(kStartHalves.second.low), inEveryLane(kStartHalves.second.high)},
    {inEveryLane(kStartHalves.third.low), inEveryLane(kStartHalves.third.high)},
}};

__attribute__((target("avx512f,avx512bw"), always_inline)) inline HalvesAvx512
loadHalvesAvx512(const LanesOfHalves &lanes)
{
    return {_mm512_loadu_si512(lanes.low.data()), _mm512_loadu_si512(lanes.high.data())};
}

__attribute__((target("avx512f,avx512bw"), always_inline)) inline __m512i
classesAvx512(const unsigned char *at, const HalvesAvx512 &halves)
{
    const __m512i bytes = _mm512_loadu_si512(at);
    const __m512i nibble = _mm512_set1_epi8(0x0F);
    const __m512i low = _mm512_shuffle_epi8(halves.low, bytes); // as classesAvx2()'s
    const __m512i high =
        _mm512_shuffle_epi8(halves.high, _mm512_and_si512(_mm512_srli_epi16(bytes, 4), nibble));
    return _mm512_and_si512(low, high);
}

template <bool kStarts>
__attribute__((target("avx512f,avx512bw"))) void
wholeWindowsAvx512(const unsigned char *at, std::size_t words, std::uint64_t *starts,
                   std::uint64_t *breaks)
{
    const HalvesAvx512 first = loadHalvesAvx512(kStartLanes[0]);
    const HalvesAvx512 second = loadHalvesAvx512(kStartLanes[1]);
    const HalvesAvx512 third = loadHalvesAvx512(kStartLanes[2]);
    for (std::size_t k = 0; k < words; ++k, at += kPassStartWindow) {
        if constexpr (kStarts) {
            constexpr int kAllThree = 0x80; // a & b & c
            const __m512i firstClasses = classesAvx512(at, first);
            const __m512i shared =
                _mm512_ternarylogic_epi64(firstClasses, classesAvx512(at + 1, second),
                                          classesAvx512(at + 2, third), kAllThree);
            starts[k] = _mm512_test_epi8_mask(shared, shared);
            breaks[k] = _mm512_movepi8_mask(firstClasses);
        } else {
            const __m512i bytes = _mm512_loadu_si512(at);
            breaks[k] = _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8('\r')) |
                        _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8('\n'));
        }
    }
}

const bool kHasAvx2 = processorHasAvx2();

// The widest form of the marks' walk that runs here.
const StopForm kWidestMarks = processorHasAvx512() ? StopForm::Avx512
                              : kHasAvx2           ? StopForm::Avx2
                                                   : StopForm::Sse2;

// The whole windows from `at` in the given form, which is a vector one.
void wholeWindows(StopForm form, const unsigned char *at, std::size_t words, std::uint64_t *starts,
                  std::uint64_t *breaks)
{
    switch (form) {
    case StopForm::Avx512:
        if (starts)
            return wholeWindowsAvx512<true>(at, words, starts, breaks);
        return wholeWindowsAvx512<false>(at, words, starts, breaks);
    case StopForm::Avx2:
        if (starts)
            return wholeWindowsAvx2<true>(at, words, starts, breaks);
        return wholeWindowsAvx2<false>(at, words, starts, breaks);
    case StopForm::Sse2:
    case StopForm::Scalar:
        break;
    }
    if (starts)
        return wholeWindowsSse2<true>(at, words, starts, breaks);
    return wholeWindowsSse2<false>(at, words, starts, breaks);
}

#endif

} // namespace

std::size_t findPassStartScalar(const char *text, std::size_t from, std::size_t size)
{
    for (std::size_t i = from; i + kPassStartBytes <= size; ++i) {
        if ((text[i] == '<' || text[i] == '&') && isPassStart(text + i))
            return i;
    }
    return size;
}

std::uint64_t passStartsInScalar(const char *text, std::size_t at, std::size_t size)
{
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < kPassStartWindow && at + i + kPassStartBytes <= size; ++i) {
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
    constexpr std::size_t kRead = kPassStartWindow + kPassStartBytes - 1;
    if (at + kPassStartBytes > size)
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
    textMarksInForm(kWidestMarks, text, size, at, words, starts, breaks);
#else
    textMarksInScalar(text, size, at, words, starts, breaks);
#endif
}

void textMarksInForm(StopForm form, const char *text, std::size_t size, std::size_t at,
                     std::size_t words, std::uint64_t *starts, std::uint64_t *breaks)
{
#if QUORVEL_PASS_STARTS_SSE2
    if (form == StopForm::Scalar)
        return textMarksInScalar(text, size, at, words, starts, breaks);
    // The windows whose positions and the two bytes after them lie in the text.
    constexpr std::size_t kRead = kPassStartWindow + kPassStartBytes - 1;
    const std::size_t whole = size >= kRead && at <= size - kRead
                                  ? std::min(words, (size - kRead - at) / kPassStartWindow + 1)
                                  : 0;
    wholeWindows(form, reinterpret_cast<const unsigned char *>(text) + at, whole, starts, breaks);
    at += whole * kPassStartWindow;
    for (std::size_t k = whole; k < words; ++k, at += kPassStartWindow) {
        if (starts)
            starts[k] = passStartsIn(text, at, size);
        breaks[k] = breaksInScalar(text, at, size);
    }
#else
    (void)form;
    textMarksInScalar(text, size, at, words, starts, breaks);
#endif
}

} // namespace engine
