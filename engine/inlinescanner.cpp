#include "inlinescanner.h"

#include "hazard.h"
#include "linecursor.h"
#include "options.h"
#include "preformatted.h"
#include "rules.h"
#include "runrules.h"
#include "scanstate.h"
#include "stopbytes.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>

namespace engine {

namespace {

constexpr int kLetterYa = 255; // Windows-1251 small letter ya

// Indices into a table of names: the names that share a letter.
struct NameList
{
    std::array<unsigned char, 4> names{};
    unsigned char count = 0;

    constexpr void add(std::size_t index) { insert(count, index); }

    constexpr void insert(std::size_t place, std::size_t index)
    {
        if (count == names.size())
            throw "more names share a letter than a list holds";
        for (std::size_t i = count; i > place; --i)
            names[i] = names[i - 1];
        names[place] = static_cast<unsigned char>(index);
        ++count;
    }
};

// The layout attributes' prefixes by their first letter.
constexpr std::array<NameList, 256> kPrefixesByFirstLetter = [] {
    std::array<NameList, 256> table{};
    for (std::size_t i = 0; i < kQuotedAttributePrefixes.size(); ++i)
        table[static_cast<unsigned char>(kQuotedAttributePrefixes[i][0])].add(i);
    return table;
}();

// The layout attributes' prefixes, to be compared eight bytes at a time.
constexpr std::array<FoldedLiteral, kQuotedAttributePrefixes.size()> kQuotedAttributeLiterals = [] {
    std::array<FoldedLiteral, kQuotedAttributePrefixes.size()> literals{};
    for (std::size_t i = 0; i < literals.size(); ++i)
        literals[i] = FoldedLiteral(kQuotedAttributePrefixes[i]);
    return literals;
}();

// The names that end at an '=' and can make a visit at their first letter change something:
// the layout attributes', then "face".
constexpr std::size_t kFaceName = kQuotedAttributePrefixes.size();
constexpr std::array<std::string_view, kFaceName + 1> kAttributeNames = [] {
    std::array<std::string_view, kFaceName + 1> names{};
    for (std::size_t i = 0; i < kFaceName; ++i)
        names[i] = kQuotedAttributePrefixes[i].substr(0, kQuotedAttributePrefixes[i].size() - 2);
    names[kFaceName] = "face";
    return names;
}();

// How many bytes before an '=' hold the names that end there.
constexpr std::size_t kEndingBytes = 16;

// Those names by their last letter, to be tried in turn, the shortest first (the common ones, as
// "align" and "size", are short) save where a name ends another one ("align", "valign"): both
// may end at one '=', where the longer one starts first and goes before.
constexpr std::array<NameList, 256> kNamesByLastLetter = [] {
    std::array<NameList, 256> table{};
    for (std::size_t length = 1; length <= kEndingBytes; ++length) {
        for (std::size_t i = 0; i < kAttributeNames.size(); ++i) {
            const std::string_view name = kAttributeNames[i];
            if (name.size() != length)
                continue;
            NameList &list = table[static_cast<unsigned char>(name.back())];
            std::size_t place = 0;
            while (place < list.count && !name.ends_with(kAttributeNames[list.names[place]]))
                ++place;
            list.insert(place, i);
        }
    }
    return table;
}();

// The texts a visit looks for at p, compared a word at a time.
constexpr FoldedLiteral kScriptOpening("<script");
constexpr FoldedLiteral kScriptClosing("</script");
constexpr FoldedLiteral kStyleOpening("<style");
constexpr FoldedLiteral kStyleClosing("</style");
constexpr FoldedLiteral kPOpening("<p");
constexpr FoldedLiteral kFontOpening("<font");
constexpr FoldedLiteral kFaceAttribute("face=");
constexpr FoldedLiteral kMarkupOpening("<!");
constexpr FoldedLiteral kCommentOpening("<!--");

// Each of those names as it stands in the sixteen bytes before its '=', read as two
// little-endian words, and the mask of its places there.
struct NameEnding
{
    std::uint64_t letters[2] = {};
    std::uint64_t mask[2] = {};
};

constexpr std::array<NameEnding, kAttributeNames.size()> kNameEndings = [] {
    std::array<NameEnding, kAttributeNames.size()> endings{};
    for (std::size_t i = 0; i < kAttributeNames.size(); ++i) {
        const std::string_view name = kAttributeNames[i];
        if (name.size() > kEndingBytes)
            throw "a name is longer than its ending";
        for (std::size_t k = 0; k < name.size(); ++k) {
            const std::size_t place = kEndingBytes - name.size() + k;
            endings[i].letters[place / 8] |= std::uint64_t{static_cast<unsigned char>(name[k])}
                                             << (8 * (place % 8));
            endings[i].mask[place / 8] |= std::uint64_t{0xFF} << (8 * (place % 8));
        }
    }
    return endings;
}();

// True when the name `index` ends right before tail[equals], its capitals folded, and fewer than
// sixteen bytes of the same buffer lie before the '=' (`before` of them before tail[0]). The names
// are letters only, and a byte with bit 5 set is a small letter only when it was a letter.
bool nameEndsAt(std::string_view tail, std::size_t before, std::size_t equals, std::size_t index)
{
    const std::string_view name = kAttributeNames[index];
    if (name.size() > equals)
        return false;
    constexpr std::uint64_t kFold = 0x2020202020202020u;
    const NameEnding &ending = kNameEndings[index];
    // Near the buffer's start (attributeEndingAt() compares two words further on): a name of up
    // to eight letters in one word.
    if (std::endian::native == std::endian::little && before + equals >= kEndingBytes / 2 &&
        name.size() <= kEndingBytes / 2) {
        std::uint64_t word;
        std::memcpy(&word, tail.data() + equals - kEndingBytes / 2, kEndingBytes / 2);
        return ((word | kFold) & ending.mask[1]) == ending.letters[1];
    }
    const char *text = tail.data() + equals - name.size();
    for (std::size_t i = name.size(); i-- > 0;) {
        if (searchFold(text[i]) != name[i])
            return false;
    }
    return true;
}

// The name (an index into kAttributeNames) of the face attribute or quoted layout attribute
// whose '=' is tail[equals], or npos. Names are letters only, so the one starting first is the
// one a walk meets first.
std::size_t attributeEndingAt(std::string_view tail, std::size_t before, std::size_t equals,
                              const ScanSwitches &on)
{
    if (equals == 0)
        return std::string_view::npos;
    const NameList &candidates =
        kNamesByLastLetter[static_cast<unsigned char>(searchFold(tail[equals - 1]))];
    // The tail ends the text, whose terminating zero stands past its last byte.
    const bool quoted = on.quot & (tail.data()[equals + 1] == '"');
    if (std::endian::native == std::endian::little && before + equals >= kEndingBytes) {
        // The sixteen bytes before the '=' read once for all the names.
        constexpr std::uint64_t kFold = 0x2020202020202020u;
        std::uint64_t words[2];
        std::memcpy(words, tail.data() + equals - kEndingBytes, kEndingBytes);
        words[0] |= kFold;
        words[1] |= kFold;
        for (std::size_t i = 0; i < candidates.count; ++i) {
            // The letters told in one test; the rest asked of the name that has them.
            const std::size_t name = candidates.names[i];
            const NameEnding &ending = kNameEndings[name];
            const std::uint64_t differ = ((words[0] & ending.mask[0]) ^ ending.letters[0]) |
                                         ((words[1] & ending.mask[1]) ^ ending.letters[1]);
            if (differ == 0 && (name == kFaceName ? on.face : quoted) &&
                kAttributeNames[name].size() <= equals)
                return name;
        }
        return std::string_view::npos;
    }
    for (std::size_t i = 0; i < candidates.count; ++i) {
        const std::size_t name = candidates.names[i];
        if ((name == kFaceName ? on.face : quoted) && nameEndsAt(tail, before, equals, name))
            return name;
    }
    return std::string_view::npos;
}

// The stops of the window of the line's buffer that the walk is in, kept while the walk stays
// in it, the cursor rewrites nothing ahead of it and the state takes the same classes.
class StopWindow
{
public:
    StopWindow(const RunRules &rules, const ScanState &state) : m_choices(rules.stops)
    {
        follow(state);
    }

    /// The classes that `state` takes; a change of them empties the window.
    void follow(const ScanState &state)
    {
        const StopChoice *choice =
            &m_choices[std::size_t{state.inScript} | std::size_t{state.inScriptBody} << 1];
        if (choice != m_choice) {
            m_choice = choice;
            m_start = kNowhere;
        }
    }

    /// The bits of the stop bytes that may matter from the buffer's place `from` to the
    /// window's end (bit i: the window's start + i); the window moves to `from` when it does
    /// not hold it or was rewritten there.
    std::uint64_t stopsFrom(LineCursor &cursor, std::size_t from)
    {
        // A place before the window counts as far past it.
        if (from - m_start >= kStopWindow || cursor.rewrittenTo() >= from)
            refresh(cursor, from);
        return m_stops & (~std::uint64_t{0} << (from - m_start));
    }

    std::size_t start() const { return m_start; }

private:
    // Such that a window from it holds no place of a buffer.
    static constexpr std::size_t kNowhere = static_cast<std::size_t>(-1) - kStopWindow;

    void refresh(LineCursor &cursor, std::size_t from)
    {
        if (from - m_start < kStopWindow && cursor.rewrittenTo() == from) {
            reread(cursor, from);
            return;
        }
        const char *buffer = cursor.tail().data() - cursor.bufferBefore();
        m_start = from;
        m_stops =
            windowStopsAt(buffer, from, cursor.bufferBefore() + cursor.remaining(), *m_choice);
        cursor.forgetRewrites();
    }

    // Only the byte before `from` changed: the classes that read it, of a blank and of '=', are
    // read again.
    void reread(LineCursor &cursor, std::size_t from)
    {
        const std::string_view tail = cursor.tail();
        const char *buffer = tail.data() - cursor.bufferBefore();
        const std::uint64_t bit = std::uint64_t{1} << (from - m_start);
        if (buffer[from] == ' ') {
            // A blank after an unquoted value, most often: doubled or not.
            m_stops = (m_stops & ~bit) | (buffer[from - 1] == ' ' ? bit : 0);
        } else if (buffer[from] == '=') {
            const StopMasks one =
                stopClassesOf(buffer, from, cursor.bufferBefore() + cursor.remaining());
            m_stops = (m_stops & ~bit) | (choose(one, *m_choice) ? bit : 0);
        }
        cursor.forgetRewrites();
    }

    const std::array<StopChoice, 4> &m_choices;
    const StopChoice *m_choice = nullptr;
    std::size_t m_start = kNowhere;
    std::uint64_t m_stops = 0;
};

// Where the walk stops next: the offset in the cursor's tail of the first character at which a
// visit can change anything, and the attribute that begins there when it was found from its '='.
struct NextStop
{
    std::size_t offset;
    std::size_t attribute = std::string_view::npos; ///< an index into kAttributeNames
};

// The next stop: '<' that may begin a tag that a check looks at, '>' inside a script, a blank
// after a blank, ya in a script body, or the first letter of an attribute that a check deletes
// or unquotes (found from its '='). The last character when there is none, as that one is never
// visited.
[[gnu::always_inline]] inline NextStop quietStretch(LineCursor &cursor, StopWindow &window,
                                                    const ScanState &state, const ScanSwitches &on)
{
    const std::string_view tail = cursor.tail();
    const std::size_t last = tail.size() - 1;
    const unsigned char first = static_cast<unsigned char>(tail[0]);
    const std::size_t base = cursor.bufferBefore();
    const std::size_t size = base + tail.size();
    if (first == '<') {
        // Told by the bytes after it, as in the window.
        const auto byteAt = [&](std::size_t i) {
            return i < tail.size() ? static_cast<unsigned char>(tail[i]) : 0;
        };
        const OpeningClasses classes = openingClassesOf(byteAt(1), byteAt(2), byteAt(3));
        if (classes.blockTag || (on.p && classes.pTag) || (on.font && classes.fontTag) ||
            (on.comment && classes.markup))
            return {0};
    } else if ((first == '>' && state.inScript) || (first == ' ' && cursor.at(-1) == ' ') ||
               (first == kLetterYa && on.ja && state.inScriptBody)) {
        return {0};
    }
    for (std::size_t from = base + 1; from < size;) {
        const std::uint64_t stops = window.stopsFrom(cursor, from);
        if (stops == 0) {
            from = window.start() + kStopWindow;
            continue;
        }
        const std::size_t at =
            window.start() + static_cast<std::size_t>(std::countr_zero(stops)) - base;
        if (tail[at] != '=')
            return {std::min(at, last)};
        const std::size_t attribute = attributeEndingAt(tail, cursor.textBefore(), at, on);
        if (attribute != std::string_view::npos)
            return {at - kAttributeNames[attribute].size(), attribute};
        from = base + at + 1;
    }
    return {last};
}

// Where a visit notes the hazards of the rules that act, and whether a quoted string of a
// script is open at p: the quotes are counted over the line's rewritten text from where the
// script's code begins on the line (its start, or past the script tag's '>'), as far as the
// walk has come.
class VisitLog
{
public:
    VisitLog(LineHazards *hazards, const ScanState &state, LineTally *tally)
        : m_hazards(hazards), m_tally(tally), m_bodyFrom(state.inScript ? 0 : kNoBody)
    {}

    // What `act` did to the line's length, counted for `rule` when it changed it.
    template <typename Act> void measure(Rule rule, const LineCursor &cursor, Act act)
    {
        const std::size_t before = cursor.length();
        act();
        if (cursor.length() != before)
            count(rule,
                  static_cast<std::int64_t>(before) - static_cast<std::int64_t>(cursor.length()));
    }

    void count(Rule rule, std::int64_t bytes)
    {
        if (m_tally)
            m_tally->note(rule, bytes);
    }

    /// A hazard at p + `ahead`, where nothing was inserted between.
    void note(HazardKind kind, const LineCursor &cursor, std::size_t ahead = 0)
    {
        if (m_hazards != nullptr)
            m_hazards->push_back({kind, cursor.sourceOffset() + ahead + 1});
    }

    bool inScriptBody() const { return m_bodyFrom != kNoBody; }

    void scriptEnds() { m_bodyFrom = kNoBody; }

    void scriptBodyStartsAfter(const LineCursor &cursor)
    {
        m_bodyFrom = cursor.headSize() + 1;
        m_scannedTo = m_bodyFrom;
        m_open = 0;
        m_escaped = false;
    }

    bool inScriptString(LineCursor &cursor)
    {
        const std::string_view head = cursor.head();
        if (m_bodyFrom == kNoBody || head.size() < m_bodyFrom)
            return false;
        if (head.size() < m_scannedTo) { // the walk stepped back: count again
            m_scannedTo = m_bodyFrom;
            m_open = 0;
            m_escaped = false;
        }
        for (; m_scannedTo < head.size(); ++m_scannedTo) {
            const char c = head[m_scannedTo];
            if (m_escaped)
                m_escaped = false;
            else if (m_open != 0 && c == '\\')
                m_escaped = true;
            else if (m_open != 0 && c == m_open)
                m_open = 0;
            else if (m_open == 0 && (c == '"' || c == '\'' || c == '`'))
                m_open = c;
        }
        return m_open != 0;
    }

private:
    static constexpr std::size_t kNoBody = static_cast<std::size_t>(-1);

    LineHazards *m_hazards;
    LineTally *m_tally;
    std::size_t m_bodyFrom;
    std::size_t m_scannedTo = 0;
    char m_open = 0;
    bool m_escaped = false;
};

// True when a tag name ends right after the `length` characters at p: "<p" of "<p>" but not of
// "<pre>".
bool nameEndsAfter(const LineCursor &cursor, std::size_t length)
{
    return !isTagNameByte(cursor.at(static_cast<std::ptrdiff_t>(length)));
}

// A preformatted block opens or closes at the '<' at p, outside scripts and styles.
void trackPreformatted(LineCursor &cursor, ScanState &state)
{
    if (state.inScript || state.inStyle)
        return;
    const std::string_view tail = cursor.tail();
    if (tail[1] != '/') {
        switch (blockOpensAt(tail, 0)) {
        case PreformattedBlock::Pre:
            state.inPre = true;
            return;
        case PreformattedBlock::Textarea:
            state.inTextarea = true;
            return;
        case PreformattedBlock::None:
            return;
        }
    }
    if (blockClosesAt(tail, 0, PreformattedBlock::Pre))
        state.inPre = false;
    else if (blockClosesAt(tail, 0, PreformattedBlock::Textarea))
        state.inTextarea = false;
}

// The "<!" markup at p that the comment rule would delete, as a hazard, if it is one.
std::optional<HazardKind> commentHazard(const LineCursor &cursor)
{
    if (cursor.matches("<!doctype"))
        return HazardKind::Doctype;
    if (cursor.matches("<!--[if") || cursor.matches("<![if") || cursor.matches("<![endif"))
        return HazardKind::ConditionalComment;
    if (cursor.matches("<!--#"))
        return HazardKind::ServerInclude;
    if (!cursor.matches(kCommentOpening))
        return std::nullopt;
    // The deletion ends at the first '>'; unless that one closes the comment, the rest of the
    // comment stays as text.
    const std::string_view tail = cursor.tail();
    const std::size_t close = tail.find('>', 1);
    if (close == std::string_view::npos)
        return std::nullopt;
    if (close >= 3 && tail.substr(close - 2, 2) == "--" && tail.substr(0, close + 1) != "<!-->")
        return std::nullopt;
    return HazardKind::CommentTextLeft;
}

// "face=" at p is an attribute when a blank stands before it inside a tag that opened on this
// line, outside its quoted values.
bool faceIsAttribute(LineCursor &cursor)
{
    const int before = cursor.at(-1);
    if (before != ' ' && before != '\t')
        return false;
    const std::string_view head = cursor.head();
    const std::size_t boundary = head.find_last_of("<>");
    if (boundary == std::string_view::npos || head[boundary] != '<')
        return false;
    std::size_t quotes = 0;
    for (std::size_t i = boundary; i < head.size(); ++i)
        quotes += head[i] == '"';
    return quotes % 2 == 0;
}

// What each byte is to the reading of a quoted value: the bytes that a value left without its
// quotes cannot hold break it; the closing quote ends the reading, and so does the zero that
// stands past the text's end, which is asked whether it is that one.
enum ValueByte : unsigned char { Plain = 0, Breaks = 1, EndsReading = 2 };

constexpr std::array<unsigned char, 256> kValueBytes = [] {
    std::array<unsigned char, 256> table{};
    for (const char c : std::string_view(" \t\r\n\f\v>'=`"))
        table[static_cast<unsigned char>(c)] = Breaks;
    table['"'] = table[0] = EndsReading;
    return table;
}();

// A quoted value from p + `from` on: where its closing quote lies (as an offset from the
// value's first byte; npos when the line holds none), and whether it would mean something else
// without its quotes: empty, unclosed on the line, or holding a blank, '>', a quote, '=' or a
// backtick.
struct QuotedValue
{
    std::size_t closing;
    bool needsQuotes;
};

[[gnu::always_inline]] inline QuotedValue readQuotedValue(const LineCursor &cursor,
                                                          std::size_t from)
{
    // The tail ends the text, whose terminating zero stands past its last byte.
    const std::string_view value = cursor.tail().substr(from);
    const char *const bytes = value.data();
    unsigned breaks = 0;
    for (std::size_t i = 0;; ++i) {
        const unsigned kind = kValueBytes[static_cast<unsigned char>(bytes[i])];
        if (kind != EndsReading) {
            breaks |= kind;
            continue;
        }
        if (bytes[i] == '"')
            return {i, i == 0 || breaks != 0};
        if (i == value.size())
            return {std::string_view::npos, true};
    }
}

// Tag deletion: the tag goes through its '>' (or the line's end); p then steps back onto the
// character before it, unless p is the first position.
void deleteTag(LineCursor &cursor, ScanState &state)
{
    cursor.erase(findTagEnd(cursor.tail(), 1, state));
    if (cursor.position() > 1)
        cursor.back();
}

// Face attribute deletion: the attribute goes together with the character before it; at the
// first position nothing can be deleted.
void deleteFaceAttribute(LineCursor &cursor)
{
    if (cursor.position() == 1)
        return;
    const std::size_t length = findAttributeEnd(cursor.tail(), 1);
    cursor.eraseBefore();
    cursor.erase(length);
}

// Unquoting of the value whose prefix begins at p + `ahead`: the prefix's quote goes; the closing
// quote goes too before a space or '>', and otherwise becomes a space. The walk resumes at the
// value's last character.
[[gnu::always_inline]] inline void unquoteValue(LineCursor &cursor, std::size_t ahead,
                                                std::size_t prefixLength, std::size_t closing)
{
    cursor.advanceBy(ahead + prefixLength - 1);
    cursor.erase(1);
    if (closing == std::string_view::npos) {
        cursor.backBy(prefixLength - 1);
        return;
    }
    const int after = cursor.at(static_cast<std::ptrdiff_t>(closing) + 1);
    if (closing >= 2)
        cursor.advanceBy(closing - 2);
    else
        cursor.backBy(2 - closing);
    if (after == ' ' || after == '>')
        cursor.eraseAt(2);
    else
        cursor.set(2, ' ');
}

void trackBlocks(LineCursor &cursor, ScanState &state, VisitLog &log)
{
    if (cursor.at(0) == '>') {
        if (state.inScript) {
            state.inScriptBody = true;
            if (!log.inScriptBody())
                log.scriptBodyStartsAfter(cursor);
        }
        return;
    }
    if (cursor.at(0) != '<' || cursor.remaining() < 2)
        return;
    // The tags told apart by the byte after '<': most of a page's ("<td", "<a") are none.
    switch (searchFold(static_cast<char>(cursor.at(1)))) {
    case 'p':
    case 't':
        trackPreformatted(cursor, state);
        return;
    case 's':
        if (cursor.matches(kScriptOpening))
            state.inScript = true;
        else if (cursor.matches(kStyleOpening))
            state.inStyle = true;
        return;
    case '/':
        trackPreformatted(cursor, state);
        if (cursor.matches(kScriptClosing)) {
            state.inScript = state.inScriptBody = false;
            log.scriptEnds();
        } else if (cursor.matches(kStyleClosing)) {
            state.inStyle = false;
        }
        return;
    default:
        return;
    }
}

// The value of the layout attribute `prefix` (an index into kQuotedAttributePrefixes), which
// stands at p + `ahead`, loses its quotes, unless it needs them and protections hold it; p comes
// to the attribute either way, in one move with the unquoting's own.
[[gnu::always_inline]] inline void unquoteLayoutValue(LineCursor &cursor, std::size_t ahead,
                                                      std::size_t prefix, const ScanSwitches &on,
                                                      VisitLog &log)
{
    const std::size_t prefixLength = kQuotedAttributePrefixes[prefix].size();
    const QuotedValue value = readQuotedValue(cursor, ahead + prefixLength);
    if (value.needsQuotes) {
        log.note(HazardKind::ValueNeedsQuotes, cursor, ahead);
        if (on.protect) {
            cursor.advanceBy(ahead);
            return;
        }
    }
    unquoteValue(cursor, ahead, prefixLength, value.closing);
}

// The same for the layout attribute that stands at p, if one does. A walk finds most of them from
// their '=' and unquotes them at once; it comes here when a check before leaves p at one.
[[gnu::noinline]] void unquoteLayoutAttribute(LineCursor &cursor, const ScanSwitches &on,
                                              VisitLog &log)
{
    const int first = cursor.at(0);
    if (first < 0)
        return;
    const NameList &candidates =
        kPrefixesByFirstLetter[static_cast<unsigned char>(searchFold(static_cast<char>(first)))];
    for (std::size_t i = 0; i < candidates.count; ++i) {
        if (cursor.matches(kQuotedAttributeLiterals[candidates.names[i]])) {
            unquoteLayoutValue(cursor, 0, candidates.names[i], on, log);
            return;
        }
    }
}

// The run of spaces at p shrinks to its first space, unless a protected text holds it.
void collapseSpaces(LineCursor &cursor, const ScanState &state, const ScanSwitches &on,
                    VisitLog &log)
{
    if (cursor.position() <= 1 || cursor.at(0) != ' ' || cursor.at(-1) != ' ')
        return;
    // A kept run is noted once, at its second space.
    const bool runStarts = cursor.at(-2) != ' ';
    if (inPreformattedBlock(state)) {
        if (runStarts)
            log.note(HazardKind::PreformattedSpaces, cursor);
        if (on.protect)
            return;
    } else if (state.inScript && log.inScriptString(cursor)) {
        if (runStarts)
            log.note(HazardKind::ScriptStringSpaces, cursor);
        if (on.protect)
            return;
    }
    const std::size_t before = cursor.length();
    while (cursor.position() > 1 && cursor.at(0) == ' ' && cursor.at(-1) == ' ')
        cursor.erase(1);
    log.count(Rule::SpaceCollapse, static_cast<std::int64_t>(before - cursor.length()));
}

// The checks of a visit, in their order, each run only where the byte at p can begin what it
// looks for; a check that rewrites at p leaves a new byte there for the checks after it.
void visit(LineCursor &cursor, ScanState &state, const ScanSwitches &on, VisitLog &log)
{
    int c = cursor.at(0);
    if (c == '<' || c == '>')
        trackBlocks(cursor, state, log);

    if (c == kLetterYa) {
        // An escape goes before p, which keeps its ya: no later check starts at a ya.
        if (on.ja && state.inScriptBody && cursor.at(-1) != '\\')
            log.measure(Rule::YaEscape, cursor, [&] { cursor.insertBefore('\\'); });
        return;
    }

    if (c == ' ') {
        collapseSpaces(cursor, state, on, log);
        c = cursor.at(0);
    }

    if (c == '<' && on.p && cursor.matches(kPOpening)) {
        const bool isP = nameEndsAfter(cursor, 2);
        if (!isP)
            log.note(HazardKind::TagNotP, cursor);
        if (isP || !on.protect) {
            log.measure(Rule::PTag, cursor, [&] { deleteTag(cursor, state); });
            c = cursor.at(0);
        }
    }
    bool fontDeleted = false;
    if (c == '<' && on.font && cursor.matches(kFontOpening)) {
        log.measure(Rule::FontTag, cursor, [&] { deleteTag(cursor, state); });
        fontDeleted = true;
        c = cursor.at(0);
    }
    if (!fontDeleted && (c | 0x20) == 'f' && on.face && cursor.matches(kFaceAttribute) &&
        cursor.position() > 1) {
        const bool isAttribute = faceIsAttribute(cursor);
        if (!isAttribute)
            log.note(HazardKind::FaceOutsideTag, cursor);
        if (isAttribute || !on.protect) {
            log.measure(Rule::FaceAttribute, cursor, [&] { deleteFaceAttribute(cursor); });
            c = cursor.at(0);
        }
    }
    if (c == '<' && on.comment && !state.inScript && !state.inStyle &&
        cursor.matches(kMarkupOpening)) {
        const std::optional<HazardKind> hazard = commentHazard(cursor);
        if (hazard)
            log.note(*hazard, cursor);
        const bool kept = on.protect && hazard && *hazard != HazardKind::CommentTextLeft;
        if (!kept) {
            const bool comment = !hazard && cursor.matches(kCommentOpening);
            log.measure(Rule::Comment, cursor, [&] { deleteTag(cursor, state); });
            // Whether the deletion that goes on at the next line leaves comment text is seen
            // there.
            state.pendingComment = comment && state.pendingTag;
            c = cursor.at(0);
        }
    }
    if (on.quot && c >= 0 && kPrefixesByFirstLetter[kSearchFold[c]].count != 0)
        log.measure(Rule::Unquote, cursor, [&] { unquoteLayoutAttribute(cursor, on, log); });
}

} // namespace

std::size_t findTagEnd(std::string_view line, std::size_t start, ScanState &state)
{
    state.pendingTag = false;
    state.pendingComment = false;
    const std::size_t close = start < line.size() ? line.find('>', start) : std::string_view::npos;
    if (close != std::string_view::npos)
        return close + 2 - start;
    state.pendingTag = true;
    return line.size() + 1 - start;
}

std::size_t findAttributeEnd(std::string_view line, std::size_t start)
{
    bool quoting = false;
    for (std::size_t i = start; i < line.size(); ++i) {
        const char c = line[i];
        const std::size_t position = i + 1;
        if (!quoting && (c == ' ' || c == '>'))
            return position - start;
        if (c == '"') {
            if (quoting)
                return position - start + 1;
            quoting = true;
        }
    }
    return line.size() + 1 - start;
}

void scanLine(std::string &text, std::size_t start, ScanState &state, const RunRules &rules,
              LineHazards *hazards, bool lineStart, LineTally *tally)
{
    const ScanSwitches on = rules.scan;
    VisitLog log(hazards, state, tally);
    LineCursor cursor(text, start);
    StopWindow window(rules, state);
    if (lineStart) {
        const std::string_view line = cursor.tail();
        std::size_t spaces = 0;
        while (spaces < line.size() && line[spaces] == ' ')
            ++spaces;
        cursor.advanceBy(spaces);
    }
    while (cursor.remaining() > 1) {
        // A visit at a byte that no rule can start with changes nothing: such runs are passed
        // in one step, and the byte that ends one is visited at once (the last character is
        // never visited).
        const NextStop stop = quietStretch(cursor, window, state, on);
        if (stop.attribute < kFaceName) {
            // A layout attribute, its name, '=' and '"' read from the '=': at its first letter
            // only the unquoting can act.
            log.measure(Rule::Unquote, cursor,
                        [&] { unquoteLayoutValue(cursor, stop.offset, stop.attribute, on, log); });
        } else {
            if (stop.offset > 0) {
                cursor.advanceBy(stop.offset);
                if (cursor.remaining() <= 1)
                    break;
            }
            visit(cursor, state, on, log);
            window.follow(state);
        }
        if (cursor.remaining() == 0)
            break;
        cursor.advance();
    }
    cursor.finish();
}

} // namespace engine
