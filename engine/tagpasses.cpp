#include "tagpasses.h"

#include "bytetext.h"
#include "occurrencepass.h"
#include "options.h"
#include "passstarts.h"
#include "rules.h"
#include "runrules.h"
#include "textmarks.h"

#if QUORVEL_VECTOR_SCAN && defined(__SSE2__)
#define QUORVEL_OPEN_BEFORE_SSE2 1
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

namespace {

using PassMask = unsigned;

// The built-in passes by the characters that tell them apart, as one key: the one after '<'
// for opening tags, 256 and the one after "</" for closing tags, and kEntityKeys and any byte
// for '&'. A key that tells no pass holds kNoPass, whose bit no set of passes has.
struct PassKeys
{
    static constexpr std::size_t kClosingKeys = 256;
    static constexpr std::size_t kEntityKeys = 512;
    static constexpr signed char kNoPass = 31;
    std::array<signed char, 2 * kEntityKeys> passes{};

    constexpr PassKeys()
    {
        passes.fill(kNoPass);
        for (std::size_t i = 0; i < kTagPasses.size(); ++i) {
            const std::string_view find = kTagPasses[i].find;
            // A pass's text holds its opening byte at its start alone: the places where texts
            // may begin are then never within a text found before them.
            if (find.substr(1).find_first_of("<&") != std::string_view::npos)
                throw "a built-in pass's text holds '<' or '&' past its start";
            if (find[0] == '&') {
                for (std::size_t k = kEntityKeys; k < passes.size(); ++k)
                    setSlot(passes[k], i);
                continue;
            }
            setSlot(find[1] == '/' ? passes[kClosingKeys + static_cast<unsigned char>(find[2])]
                                   : passes[static_cast<unsigned char>(find[1])],
                    i);
        }
    }

    static constexpr void setSlot(signed char &slot, std::size_t pass)
    {
        if (slot != kNoPass)
            throw "two built-in passes share their distinguishing characters";
        slot = static_cast<signed char>(pass);
    }
};
static_assert(kTagPasses.size() < PassKeys::kNoPass);

constexpr PassKeys kPassKeys;

// The `Word` that the bytes from `at` on make, in the machine's order.
template <typename Word> std::uint64_t loadWord(const char *at)
{
    Word word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

// A pass's text (four to sixteen bytes, in search form), compared with the bytes of a line
// as two words that together cover it, overlapping when it is shorter than two: a byte of the
// line with bit 5 set is a small letter only when it was a letter, so letters match either
// case and every other byte only itself. No byte past the text's length is read: pass texts
// often end a line, where FoldedLiteral, which reads sixteen bytes, compares a byte at a time
// (one comparer of this form for both measured 7% more instructions over a page).
class PassText
{
public:
    constexpr PassText() = default;
    constexpr explicit PassText(std::string_view text) : m_text(text)
    {
        if (text.size() < 4 || text.size() > 16)
            throw "a pass's text holds four to sixteen bytes";
        m_word = text.size() >= 8 ? 8 : 4;
        m_last = text.size() - m_word;
        for (std::size_t i = 0; i < m_word; ++i) {
            addByte(m_bytes[0], m_fold[0], i, text[i]);
            addByte(m_bytes[1], m_fold[1], i, text[m_last + i]);
        }
        // The eight-byte form: bytes past a short text's end, and the second word of a text
        // that the first holds whole, set all their bits, so that they match any byte.
        constexpr std::uint64_t kAny = ~std::uint64_t{0};
        m_secondAt = text.size() > 8 ? text.size() - 8 : 0;
        m_wordBytes[0] = m_wordFold[0] = text.size() >= 8 ? 0 : kAny << (8 * text.size());
        m_wordBytes[1] = m_wordFold[1] = text.size() > 8 ? 0 : kAny;
        for (std::size_t i = 0; i < 8; ++i) {
            if (i < text.size())
                addByte(m_wordBytes[0], m_wordFold[0], i, text[i]);
            if (text.size() > 8)
                addByte(m_wordBytes[1], m_wordFold[1], i, text[m_secondAt + i]);
        }
    }

    std::size_t size() const { return m_text.size(); }

    /// True when the text stands in `line` from `at` on, ASCII capitals folded.
    bool matchesAt(std::string_view line, std::size_t at) const
    {
        if (line.size() - at < m_text.size())
            return false;
        if constexpr (std::endian::native != std::endian::little)
            return matchesFoldedAt(line, at, m_text);
        const char *const text = line.data() + at;
        if (m_word == 8)
            return (loadWord<std::uint64_t>(text) | m_fold[0]) == m_bytes[0] &&
                   (loadWord<std::uint64_t>(text + m_last) | m_fold[1]) == m_bytes[1];
        return (loadWord<std::uint32_t>(text) | m_fold[0]) == m_bytes[0] &&
               (loadWord<std::uint32_t>(text + m_last) | m_fold[1]) == m_bytes[1];
    }

    /// The same where the eight bytes from `at` may be read, `first` holding them in the
    /// machine's order (little-endian alone): two words compared whatever the text's length.
    bool matchesWordAt(std::uint64_t first, std::string_view line, std::size_t at) const
    {
        if (line.size() - at < m_text.size())
            return false;
        const std::uint64_t second = loadWord<std::uint64_t>(line.data() + at + m_secondAt);
        return ((first | m_wordFold[0]) == m_wordBytes[0]) &
               ((second | m_wordFold[1]) == m_wordBytes[1]);
    }

private:
    static constexpr void addByte(std::uint64_t &bytes, std::uint64_t &fold, std::size_t i, char c)
    {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 'A' && byte <= 'Z')
            throw "a pass's text is in search form";
        bytes |= std::uint64_t{byte} << (8 * i);
        if (byte >= 'a' && byte <= 'z')
            fold |= std::uint64_t{0x20} << (8 * i);
    }

    std::string_view m_text;
    std::size_t m_word = 8; // bytes in each of the two words
    std::size_t m_last = 0; // where the second word begins
    std::uint64_t m_bytes[2] = {};
    std::uint64_t m_fold[2] = {};
    std::size_t m_secondAt = 0; // the eight-byte form's second word
    std::uint64_t m_wordBytes[2] = {};
    std::uint64_t m_wordFold[2] = {};
};

constexpr std::array<PassText, kTagPasses.size()> kPassTexts = [] {
    std::array<PassText, kTagPasses.size()> texts{};
    for (std::size_t i = 0; i < kTagPasses.size(); ++i)
        texts[i] = PassText(kTagPasses[i].find);
    return texts;
}();

// Each built-in pass's replacement in a block of eight bytes, its bytes first: written as a
// block, with what follows written from its length on, it costs the same copy whatever its
// length.
constexpr std::size_t kReplacementBlock = 8;
constexpr std::array<std::array<char, kReplacementBlock>, kTagPasses.size()> kReplacementBlocks =
    [] {
        std::array<std::array<char, kReplacementBlock>, kTagPasses.size()> blocks{};
        for (std::size_t i = 0; i < kTagPasses.size(); ++i) {
            const std::string_view replacement =
                kTagPasses[i].replacement ? kTagPasses[i].replacement : "";
            if (replacement.size() > kReplacementBlock)
                throw "a built-in replacement is longer than its block";
            for (std::size_t k = 0; k < replacement.size(); ++k)
                blocks[i][k] = replacement[k];
        }
        return blocks;
    }();

// The length of each built-in pass's replacement, 0 for a deletion.
constexpr std::array<std::size_t, kTagPasses.size()> kReplacementSizes = [] {
    std::array<std::size_t, kTagPasses.size()> sizes{};
    for (std::size_t i = 0; i < kTagPasses.size(); ++i)
        sizes[i] =
            kTagPasses[i].replacement ? std::string_view(kTagPasses[i].replacement).size() : 0;
    return sizes;
}();

// The built-in pass whose text could begin at line[at] ('<' or '&', where a pass's text may
// begin: two more bytes of the line follow), or PassKeys::kNoPass. The passes' texts mix on a
// line, so the key is put together without a branch on its bytes: of '<' and '&', bit 1 is set
// in '&' alone.
int candidatePass(std::string_view line, std::size_t at)
{
    static_assert(('&' & 2) != 0 && ('<' & 2) == 0);
    const char *const text = line.data() + at;
    const auto first = static_cast<unsigned char>(text[0]);
    const auto second = static_cast<unsigned char>(searchFold(text[1]));
    const auto third = static_cast<unsigned char>(searchFold(text[2]));
    const std::size_t closing = second == '/';
    const std::size_t tag = (closing * PassKeys::kClosingKeys) | (closing ? third : second);
    return kPassKeys.passes[(std::size_t{first} & 2) << 8 | tag];
}

// The same told from `word`, the eight bytes from the place in the machine's order
// (little-endian alone), by the low five bits of the second and third bytes, which are a
// letter's whatever its case: one lookup, no byte folded. A key of bytes that begin no pass
// may name one, whose text then does not match. The table is large but only the few lines
// that hold the passes' keys are read often.
// A pass told, with the lengths of its text and its replacement: read with it in one step,
// they need no second lookup before the line's next bytes can be placed.
struct KeyedPass
{
    signed char pass = PassKeys::kNoPass;
    unsigned char find = 0;
    unsigned char replacement = 0;
};

constexpr KeyedPass keyedPass(std::size_t pass)
{
    return {static_cast<signed char>(pass),
            static_cast<unsigned char>(kTagPasses[pass].find.size()),
            static_cast<unsigned char>(kReplacementSizes[pass])};
}

constexpr std::array<KeyedPass, kTagPasses.size()> kKeyedPasses = [] {
    std::array<KeyedPass, kTagPasses.size()> keyed{};
    for (std::size_t i = 0; i < kTagPasses.size(); ++i)
        keyed[i] = keyedPass(i);
    return keyed;
}();

struct WordKeys
{
    static constexpr std::uint64_t kLowBits = 0x1F1F;
    std::array<KeyedPass, kLowBits + 1> passes{};

    static constexpr std::size_t keyOf(std::uint64_t word) { return word >> 8 & kLowBits; }

    constexpr WordKeys()
    {
        for (std::size_t i = 0; i < kTagPasses.size(); ++i) {
            const std::string_view find = kTagPasses[i].find;
            const std::uint64_t word = std::uint64_t{static_cast<unsigned char>(find[1])} << 8 |
                                       std::uint64_t{static_cast<unsigned char>(find[2])} << 16;
            KeyedPass &slot = passes[keyOf(word)];
            if (slot.pass != PassKeys::kNoPass)
                throw "two built-in passes share the low bits of their second and third bytes";
            slot = keyedPass(i);
        }
    }
};

constexpr WordKeys kWordKeys;

KeyedPass candidatePassOf(std::uint64_t word)
{
    return kWordKeys.passes[WordKeys::keyOf(word)];
}

// True when `pass` (a pass or PassKeys::kNoPass) is among `passes`.
constexpr bool inPasses(PassMask passes, int pass)
{
    return (passes >> pass) & 1u;
}

// The built-in passes [from, to).
constexpr PassMask passRange(std::size_t from, std::size_t to)
{
    return ((PassMask{1} << to) - 1) & ~((PassMask{1} << from) - 1);
}

// The places of a line where a built-in pass's text may begin, in order, each window of them
// read once. A window, once read, stays right for the places from where the walk has come
// to: a walk that rewrites the line in place rewrites only what lies before.
class PassStartWalk
{
public:
    /// A walk over `line`, which asks `marks` when they are given and hold it.
    explicit PassStartWalk(std::string_view line, TextMarks *marks = nullptr) : m_line(line)
    {
        if (marks == nullptr)
            return;
        const std::string_view text = marks->text();
        const std::less<const char *> before;
        if (!before(line.data(), text.data()) &&
            !before(text.data() + text.size(), line.data() + line.size())) {
            m_marks = marks;
            m_offset = static_cast<std::size_t>(line.data() - text.data());
        }
    }

    /// The bytes from the line's start that may be read: those of the marks' text, which holds
    /// the line and what follows it, when they are asked.
    std::size_t readable() const
    {
        return m_marks ? m_marks->text().size() - m_offset : m_line.size();
    }

    /// The places among the kPassStartWindow from `from` (< the line's length) on: bit i for
    /// from + i. Those whose three bytes run past the line's end (inLine()) may stand for the
    /// bytes after it: the walks stop at the first of them rather than mask each window.
    std::uint64_t window(std::size_t from) const
    {
        return m_marks ? m_marks->passStarts(m_offset + from)
                       : passStartsIn(m_line.data(), from, m_line.size());
    }

    /// Whether the three bytes from `at`, a place of a window, lie within the line.
    bool inLine(std::size_t at) const { return at + kPassStartBytes <= m_line.size(); }

    /// The first place at or after `from`, or the line's length.
    std::size_t next(std::size_t from)
    {
        for (;;) {
            if (from < m_window || from - m_window >= kPassStartWindow) {
                if (from >= m_line.size())
                    return m_line.size();
                m_window = from;
                m_bits = window(from);
            }
            if (const std::uint64_t bits = m_bits >> (from - m_window)) {
                const std::size_t at = from + static_cast<std::size_t>(std::countr_zero(bits));
                return inLine(at) ? at : m_line.size();
            }
            from = m_window + kPassStartWindow;
        }
    }

private:
    std::string_view m_line;
    TextMarks *m_marks = nullptr;
    std::size_t m_offset = 0;                            // of the line in the marks' text
    std::size_t m_window = static_cast<std::size_t>(-1); // where the window read begins
    std::uint64_t m_bits = 0;
};

// Bit 7 of each byte of `word` that is `c`, and no other bit: a byte that is not reaches bit
// 7 once its low seven bits get 127 added, or has it already, with no carry into the next.
constexpr std::uint64_t bytesEqual(std::uint64_t word, char c)
{
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7F;
    const std::uint64_t x = word ^ (0x0101010101010101 * static_cast<unsigned char>(c));
    return ~(((x & kLow7) + kLow7) | x) & ~kLow7;
}

// Bit 7 of each byte of `word` that is '<' or '&', and of each that is '>' or ';'.
struct OpenAndClose
{
    constexpr explicit OpenAndClose(std::uint64_t word)
        : open(bytesEqual(word, '<') | bytesEqual(word, '&')),
          close(bytesEqual(word, '>') | bytesEqual(word, ';'))
    {}
    std::uint64_t open;
    std::uint64_t close;
};

// True when a '<' or '&' stands within the few bytes before `at` with no '>' or ';' after it:
// text that could begin a pass's text, which a deletion at `at` would join to what follows.
bool openBefore(std::string_view line, std::size_t at)
{
    constexpr std::size_t kLongestOpening = 12; // "</blockquote" less one byte
#if QUORVEL_OPEN_BEFORE_SSE2
    // The sixteen bytes before `at` in one vector, a bit for each in two masks: of two disjoint
    // sets of bits, the one that holds the highest is the larger, so the nearest of the four
    // bytes decides by one comparison.
    if (at >= 16) {
        const __m128i bytes =
            _mm_loadu_si128(reinterpret_cast<const __m128i *>(line.data() + at - 16));
        const auto is = [&](char c) { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)); };
        constexpr unsigned kInReach = 0xFFFFu << (16 - kLongestOpening) & 0xFFFFu;
        const auto open = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(is('<'), is('&'))));
        const auto close = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(is('>'), is(';'))));
        return (open & kInReach) > (close & kInReach);
    }
#endif
    if constexpr (std::endian::native == std::endian::little) {
        // Most deletions follow text: the sixteen bytes before `at` are looked at as two
        // words, without a branch for each byte. Of two disjoint sets of bits, the one that
        // holds the highest is the larger: the nearest of the four bytes decides by one
        // comparison of the two words' bits together, the nearer word's above.
        if (at >= 2 * sizeof(std::uint64_t)) {
            const char *const before = line.data() + at - 2 * sizeof(std::uint64_t);
            // Of the farther word, the bytes within reach.
            constexpr std::uint64_t kInReach = ~std::uint64_t{0}
                                               << 8 * (2 * sizeof(std::uint64_t) - kLongestOpening);
            const OpenAndClose near(loadWord<std::uint64_t>(before + sizeof(std::uint64_t)));
            const OpenAndClose far(loadWord<std::uint64_t>(before) & kInReach);
            __extension__ typedef unsigned __int128 Both;
            return (Both{near.open} << 64 | far.open) > (Both{near.close} << 64 | far.close);
        }
    }
    const std::size_t from = at > kLongestOpening ? at - kLongestOpening : 0;
    for (std::size_t i = at; i > from; --i) {
        const char c = line[i - 1];
        if (c == '>' || c == ';')
            return false;
        if (c == '<' || c == '&')
            return true;
    }
    return false;
}

// The first text of one of the `passes` at or after `from`, its pass in `pass`; or the line's
// length.
std::size_t nextOccurrence(std::string_view line, std::size_t from, PassMask passes, int &pass,
                           PassStartWalk &starts)
{
    for (std::size_t at = starts.next(from); at < line.size(); at = starts.next(at + 1)) {
        pass = candidatePass(line, at);
        if (inPasses(passes, pass) && kPassTexts[pass].matchesAt(line, at))
            return at;
    }
    return line.size();
}

// The bytes that each built-in pass takes off a line where it acts.
constexpr std::array<std::int64_t, kTagPasses.size()> kRemovedBytes = [] {
    std::array<std::int64_t, kTagPasses.size()> removed{};
    for (std::size_t i = 0; i < kTagPasses.size(); ++i)
        removed[i] = static_cast<std::int64_t>(kTagPasses[i].find.size() - kReplacementSizes[i]);
    return removed;
}();

constexpr std::int64_t removedBy(std::size_t pass)
{
    return kRemovedBytes[pass];
}

// Takes back from `tally` what it was told of the texts of the `passes` that `starts` finds in
// `source` before `end`: a walk given up for the passes one by one tells them again.
[[gnu::noinline]] void takeBackBefore(std::string_view source, std::size_t end, PassMask passes,
                                      PassStartWalk starts, LineTally *tally)
{
    if (!tally)
        return;
    int pass = -1;
    for (std::size_t at = nextOccurrence(source, 0, passes, pass, starts); at < end;
         at = nextOccurrence(source, at + kTagPasses[pass].find.size(), passes, pass, starts)) {
        RuleFigure &figure = tally->record().rules[static_cast<std::size_t>(pass)];
        figure.bytes -= removedBy(static_cast<std::size_t>(pass));
        --figure.count;
    }
}

// Copies `count` bytes to a place apart from them. Most copies between a line's pass texts are
// short: they are done here, in two moves of a fixed size that may overlap, without a call.
[[gnu::always_inline]] inline void copyBetweenTexts(char *to, const char *from, std::size_t count)
{
    const auto both = [&]<std::size_t kSize>() {
        char first[kSize], last[kSize];
        std::memcpy(first, from, kSize);
        std::memcpy(last, from + count - kSize, kSize);
        std::memcpy(to, first, kSize);
        std::memcpy(to + count - kSize, last, kSize);
    };
    if (count > 32)
        std::memcpy(to, from, count);
    else if (count >= 16)
        both.template operator()<16>();
    else if (count >= 8)
        both.template operator()<8>();
    else if (count >= 4)
        both.template operator()<4>();
    else
        for (std::size_t i = 0; i < count; ++i)
            to[i] = from[i];
}

// The `count` bytes from `from` copied to `to`, apart from them, where `readable` bytes from
// `from` may be read and kShortGap bytes past `to` written. Most texts follow the one before
// closely, and most lines' ends the last one: while the bytes may be read, a short gap goes
// as one move of a fixed size, whatever its length, the bytes written past it written over
// later or cut off.
constexpr std::size_t kShortGap = 32;
[[gnu::always_inline]] inline void copyGap(char *to, const char *from, std::size_t count,
                                           std::size_t readable)
{
    if (count <= kShortGap && readable >= kShortGap)
        std::memcpy(to, from, kShortGap);
    else
        copyBetweenTexts(to, from, count);
}

// Room past a result's last byte for the writes past it: a replacement's block or a short
// move, from as far as a text's length before the place the room was made to.
constexpr std::size_t kRoomPast = kShortGap + 16;

// Lines of up to this many bytes are given the room for their result in one step; a longer
// one is given it this many of its bytes ahead at a time, so that the pages of a fresh buffer
// are touched only as the result reaches them, once.
constexpr std::size_t kRoomStep = 64 * 1024;

// Room in `line` from `base` on for the result of a long source of `sourceSize` bytes as far as
// the returned place past `at`, where its first `copied` bytes made the first `written` of the
// result. No replacement is longer than its text: the bytes left to that place and kRoomPast
// hold it.
[[gnu::noinline]] std::size_t makeRoomAhead(std::string &line, std::size_t base,
                                            std::size_t sourceSize, std::size_t at,
                                            std::size_t written, std::size_t copied)
{
    line.reserve(base + sourceSize + kRoomPast);
    const std::size_t end = std::min(sourceSize, at + kRoomStep);
    line.resize(base + written + (end - copied) + kRoomPast);
    return end;
}

// Runs the `passes` of one group, in their order, on `source`, the result appended to `line`,
// copying each byte once: the texts are replaced in one walk over the places where they may
// begin, each compared as it is met. That gives what running them one after another gives as
// long as no change forms a pass's text with the text around it: no replacement can (each is
// a blank or begins with '<' and is no beginning of a pass's text), no two texts overlap, and
// a deletion can only where text that could begin a pass's text stands right before it; for
// such a line false comes back, `line` as it was or with any bytes appended. `kStepped` for a
// source longer than kRoomStep.
template <bool kStepped>
bool copyReplacingInOneWalk(std::string_view source, std::string &line, PassMask passes,
                            PassStartWalk &starts, LineTally *tally)
{
    // The next text from the window read on, its pass in `pass`; or the source's size.
    const std::size_t readable = starts.readable();
    // Whether the eight bytes from every place where a text may begin within the line can be
    // read: its three bytes lie in the line.
    const bool wordsReadable = readable - source.size() >= 8 - kPassStartBytes;
    std::size_t window = 0;
    std::uint64_t bits = source.empty() ? 0 : starts.window(0);
    const auto nextText = [&](KeyedPass & found) __attribute__((always_inline))
    {
        for (;;) {
            while (bits == 0) {
                window += kPassStartWindow;
                if (window >= source.size())
                    return source.size();
                bits = starts.window(window);
            }
            const std::size_t at = window + static_cast<std::size_t>(std::countr_zero(bits));
            if (!starts.inLine(at))
                return source.size();
            bits &= bits - 1;
            if (std::endian::native == std::endian::little && wordsReadable) {
                const std::uint64_t word = loadWord<std::uint64_t>(source.data() + at);
                found = candidatePassOf(word);
                if (inPasses(passes, found.pass) &&
                    kPassTexts[static_cast<std::size_t>(found.pass)].matchesWordAt(word, source,
                                                                                   at))
                    return at;
                continue;
            }
            const int pass = candidatePass(source, at);
            if (inPasses(passes, pass) &&
                kPassTexts[static_cast<std::size_t>(pass)].matchesAt(source, at)) {
                found = kKeyedPasses[static_cast<std::size_t>(pass)];
                return at;
            }
        }
    };
    KeyedPass found;
    std::size_t at = nextText(found);
    if (at == source.size()) {
        line.append(source);
        return true;
    }
    const char *const bytes = source.data();
    const std::size_t base = line.size();
    // The line is written through a pointer into the room made for it. The first text is found
    // before the line grows, so that a line without one is one copy.
    std::size_t roomEnd = 0; // stepped: the texts found before this have room
    std::size_t written = 0;
    std::size_t copied = 0; // the source's bytes before this are in `line`
    if constexpr (kStepped) {
        roomEnd = makeRoomAhead(line, base, source.size(), at, 0, 0);
    } else if (readable - source.size() >= kRoomPast) {
        // The room is made of the line's bytes and those after it in one copy: the bytes
        // before the first text, most often the line's longest gap, are then in place.
        line.append(bytes, source.size() + kRoomPast);
        written = copied = at;
    } else {
        line.resize(base + source.size() + kRoomPast);
    }
    char *out = line.data() + base;
    do {
        const auto index = static_cast<std::size_t>(found.pass);
        const std::size_t size = found.replacement;
        if (size == 0 && openBefore(source, at)) [[unlikely]] {
            takeBackBefore(source, at, passes, starts, tally);
            return false;
        }
        if constexpr (kStepped) {
            if (at >= roomEnd) {
                roomEnd = makeRoomAhead(line, base, source.size(), at, written, copied);
                out = line.data() + base;
            }
        }
        copyGap(out + written, bytes + copied, at - copied, readable - copied);
        written += at - copied;
        std::memcpy(out + written, kReplacementBlocks[index].data(), kReplacementBlock);
        written += size;
        // Told as it is found: most lines hold few texts, of as many passes.
        if (tally)
            tally->note(static_cast<Rule>(index), removedBy(index));
        copied = at + found.find;
        at = nextText(found);
    } while (at < source.size());
    const std::size_t rest = source.size() - copied;
    if constexpr (kStepped) {
        line.resize(base + written + rest);
        out = line.data() + base;
        copyBetweenTexts(out + written, bytes + copied, rest);
    } else {
        copyGap(out + written, bytes + copied, rest, readable - copied);
    }
    line.resize(base + written + rest);
    return true;
}

// The same walk on `line` itself, which is left as it was when false comes back. No
// replacement is longer than its text, so the line is rewritten in place.
bool replaceInOneWalk(std::string &line, PassMask passes, LineTally *tally)
{
    // The texts are all found before anything is rewritten, and kept here as the distance
    // from the end of the one before and the pass, four bytes each, up to a bound; a line
    // with more is walked on from the last one kept while it is rewritten.
    constexpr std::size_t kMostKept = 256 * 1024;
    constexpr std::size_t kPassBits = 4;
    constexpr std::size_t kFarthest = std::size_t{1} << (32 - kPassBits);
    static_assert(kTagPasses.size() <= (1u << kPassBits));
    thread_local std::vector<std::uint32_t> kept;
    kept.clear();
    bool keptAll = true;
    std::size_t end = 0; // of the text before
    int pass = -1;
    PassStartWalk starts(line);
    for (std::size_t at = nextOccurrence(line, 0, passes, pass, starts); at < line.size();
         at = nextOccurrence(line, end, passes, pass, starts)) {
        if (kTagPasses[pass].replacement == nullptr && openBefore(line, at))
            return false;
        keptAll = keptAll && kept.size() < kMostKept && at - end < kFarthest;
        if (keptAll)
            kept.push_back(static_cast<std::uint32_t>((at - end) << kPassBits | pass));
        end = at + kTagPasses[pass].find.size();
    }
    if (kept.empty())
        return keptAll;
    char *const text = line.data();
    std::size_t at = kept[0] >> kPassBits;
    pass = static_cast<int>(kept[0] & ((1u << kPassBits) - 1));
    std::size_t written = at;
    for (std::size_t next = 1; at < line.size(); ++next) {
        const TagPass &tag = kTagPasses[pass];
        const std::size_t size = kReplacementSizes[static_cast<std::size_t>(pass)];
        if (size != 0)
            std::memcpy(text + written, tag.replacement, size);
        written += size;
        if (tally)
            tally->note(static_cast<Rule>(pass), static_cast<std::int64_t>(tag.find.size() - size));
        const std::size_t copied = at + tag.find.size();
        if (next < kept.size()) {
            at = copied + (kept[next] >> kPassBits);
            pass = static_cast<int>(kept[next] & ((1u << kPassBits) - 1));
        } else {
            at = keptAll ? line.size() : nextOccurrence(line, copied, passes, pass, starts);
        }
        std::memmove(text + written, text + copied, at - copied);
        written += at - copied;
    }
    line.resize(written);
    return true;
}

// Each pass searches the line again, in order: a deletion may join text into a pass's text.
void replacePassByPass(std::string &line, PassMask passes, LineTally *tally)
{
    for (; passes != 0; passes &= passes - 1) {
        const auto i = static_cast<std::size_t>(std::countr_zero(passes));
        const TagPass &pass = kTagPasses[i];
        const std::string_view replacement = pass.replacement ? pass.replacement : "";
        const std::size_t count = replaceEveryOccurrence(line, pass.find, replacement);
        if (count > 0 && tally)
            tally->note(static_cast<Rule>(i),
                        static_cast<std::int64_t>(count * (pass.find.size() - replacement.size())),
                        static_cast<std::uint32_t>(count));
    }
}

// The passes one after another on `source` alone, the result appended to the first `base`
// bytes of `line`. Rare, and out of the way of the common walk.
[[gnu::noinline]] void appendPassByPass(std::string_view source, std::string &line,
                                        std::size_t base, PassMask passes, LineTally *tally)
{
    std::string alone(source);
    replacePassByPass(alone, passes, tally);
    line.resize(base);
    line += alone;
}

// Runs the built-in passes [from, to) that are `enabled` on `source`, the result appended to
// `line`. True comes back, so that a caller whose last step it is can end in it.
bool copyRunningBuiltInPasses(std::string_view source, TextMarks *marks, std::string &line,
                              std::size_t from, std::size_t to, PassMask enabled, LineTally *tally)
{
    const PassMask passes = passRange(from, to) & enabled;
    if (passes == 0) {
        line.append(source);
        return true;
    }
    const std::size_t base = line.size();
    PassStartWalk starts(source, marks);
    const bool walked = source.size() <= kRoomStep
                            ? copyReplacingInOneWalk<false>(source, line, passes, starts, tally)
                            : copyReplacingInOneWalk<true>(source, line, passes, starts, tally);
    if (!walked) [[unlikely]]
        appendPassByPass(source, line, base, passes, tally);
    return true;
}

// The same on `line` itself.
void runBuiltInPasses(std::string &line, std::size_t from, std::size_t to, PassMask enabled,
                      LineTally *tally)
{
    const PassMask passes = passRange(from, to) & enabled;
    if (passes != 0 && !replaceInOneWalk(line, passes, tally))
        replacePassByPass(line, passes, tally);
}

// False when a row stopped, for the room or out of work.
bool runReplacementTable(std::string &line, const RunRules &rules, LineRoom &room, LineTally *tally)
{
    for (const RunRules::Row &row : rules.rows) {
        const PassLimits limits{
            passWorkBudget(line.size(), row.find, row.replacement, room.maxSize), room.maxSize};
        const PassOutcome outcome = replaceEveryOccurrence(line, row.find, row.replacement, limits);
        if (tally && outcome.replacements > 0)
            tally->noteRow(row.tableIndex,
                           (static_cast<std::int64_t>(row.find.size()) -
                            static_cast<std::int64_t>(row.replacement.size())) *
                               static_cast<std::int64_t>(outcome.replacements),
                           static_cast<std::uint32_t>(outcome.replacements));
        if (outcome.tooLarge || outcome.outOfWork) {
            room.stoppedRow = row.tableIndex;
            room.outOfWork = outcome.outOfWork;
            return false;
        }
        room.peak = std::max(room.peak, line.size());
    }
    return true;
}

// The leading blanks of a line that begins at `source`, under chkBS: what the left trim drops.
std::size_t leftTrimmed(std::string_view source, const RunRules &rules, bool lineStart)
{
    if (!rules.isOn(Switch::BS) || !lineStart)
        return 0;
    return leadingBlanks(source);
}

// Told without a branch on the trim: whether a line begins with blanks varies line by line,
// and a trim of none adds nothing.
void noteLeftTrim(std::size_t bytes, LineTally *tally)
{
    if (tally)
        tally->note(Rule::LeftTrim, static_cast<std::int64_t>(bytes), bytes != 0);
}

// applyTagPasses() of a line that `line` holds nothing before, with a table; out of the way of
// the common walk, which it would give a larger frame.
[[gnu::noinline]] bool applyWithTable(std::string_view source, std::string &line,
                                      const RunRules &rules, LineRoom &room, bool lineStart,
                                      LineTally *tally, TextMarks *marks)
{
    const PassMask enabled = rules.passMask;
    copyRunningBuiltInPasses(source, marks, line, 0, kTablePassIndex, enabled, tally);
    if (!runReplacementTable(line, rules, room, tally))
        return false;
    const std::size_t trimmed = leftTrimmed(line, rules, lineStart);
    noteLeftTrim(trimmed, tally);
    line.erase(0, trimmed);
    runBuiltInPasses(line, kTablePassIndex, kTagPasses.size(), enabled, tally);
    return true;
}

// applyTagPasses() of a line that follows other text in `line`, with a table: its rows work on
// a line of its own.
[[gnu::noinline]] bool applyTagPassesAfterText(std::string_view source, std::string &line,
                                               const RunRules &rules, LineRoom &room,
                                               bool lineStart, LineTally *tally, TextMarks *marks)
{
    std::string alone;
    const bool done = applyTagPasses(source, alone, rules, room, lineStart, tally, marks);
    line += alone;
    return done;
}

} // namespace

bool applyTagPasses(std::string_view source, std::string &line, const RunRules &rules,
                    LineRoom &room, bool lineStart, LineTally *tally, TextMarks *marks)
{
    if (!rules.rows.empty()) {
        if (!line.empty())
            return applyTagPassesAfterText(source, line, rules, room, lineStart, tally, marks);
        return applyWithTable(source, line, rules, room, lineStart, tally, marks);
    }
    // Without a table the passes after it can go in the same walk as those before: the left
    // trim touches no pass's text, and the replacements before the table form none (each
    // begins with '<' and is no beginning of a pass's text). The trim is then the copy's start.
    const std::size_t trimmed = leftTrimmed(source, rules, lineStart);
    noteLeftTrim(trimmed, tally);
    source.remove_prefix(trimmed);
    return copyRunningBuiltInPasses(source, marks, line, 0, kTagPasses.size(), rules.passMask,
                                    tally);
}

bool applyTagPasses(std::string &line, const RunRules &rules, LineRoom &room, bool lineStart,
                    LineTally *tally)
{
    const std::string source = std::move(line);
    line.clear();
    return applyTagPasses(source, line, rules, room, lineStart, tally);
}

} // namespace engine
