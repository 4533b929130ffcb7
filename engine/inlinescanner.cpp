#include "inlinescanner.h"

#include "linecursor.h"
#include "options.h"
#include "rules.h"
#include "runrules.h"
#include "scanstate.h"
#include "stopbytes.h"

#include <algorithm>
#include <array>

namespace engine {

namespace {

constexpr int kLetterYa = 255; // Windows-1251 small letter ya

constexpr unsigned letterBit(char c)
{
    return 1u << (c - 'a');
}

// For each first letter of a layout attribute, the second letters that can follow it.
constexpr std::array<unsigned, 256> kAttributeSecondLetters = [] {
    std::array<unsigned, 256> table{};
    for (std::string_view prefix : kQuotedAttributePrefixes)
        table[static_cast<unsigned char>(prefix[0])] |= letterBit(prefix[1]);
    return table;
}();

// The last letters of the names that end at an '=' and can make a visit at their first
// letter change something: "face" and the layout attributes.
constexpr std::array<bool, 256> kNameEnds = [] {
    std::array<bool, 256> table{};
    table['e'] = true; // face
    for (std::string_view prefix : kQuotedAttributePrefixes)
        table[static_cast<unsigned char>(prefix[prefix.size() - 3])] = true;
    return table;
}();

struct ScanSwitches
{
    bool p, font, face, comment, quot, ja;

    explicit ScanSwitches(const RunRules &rules)
        : p(rules.isOn(Switch::P)), font(rules.isOn(Switch::FONT)), face(rules.isOn(Switch::FACE)),
          comment(rules.isOn(Switch::Comment)), quot(rules.isOn(Switch::Quot)),
          ja(rules.isOn(Switch::Ja))
    {}
};

// True when the `name` ends right before tail[equals], its capitals folded.
bool nameEndsAt(std::string_view tail, std::size_t equals, std::string_view name)
{
    if (name.size() > equals)
        return false;
    const char *text = tail.data() + equals - name.size();
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (searchFold(text[i]) != name[i])
            return false;
    }
    return true;
}

// The first letter of a face attribute or quoted layout attribute whose '=' is tail[equals],
// or npos. Names are letters only, so the one starting first is the one a walk meets first.
std::size_t attributeStartBefore(std::string_view tail, std::size_t equals, const ScanSwitches &on)
{
    if (equals == 0 || !kNameEnds[static_cast<unsigned char>(searchFold(tail[equals - 1]))])
        return std::string_view::npos;
    std::size_t start = std::string_view::npos;
    if (on.face && nameEndsAt(tail, equals, "face"))
        start = equals - 4;
    if (on.quot && equals + 1 < tail.size() && tail[equals + 1] == '"') {
        for (std::string_view prefix : kQuotedAttributePrefixes) {
            const std::string_view name = prefix.substr(0, prefix.size() - 2);
            if (nameEndsAt(tail, equals, name))
                start = std::min(start, equals - name.size());
        }
    }
    return start;
}

// The offset in `tail` of the first character at which a visit can change anything: '<', '>'
// inside a script, a blank after a blank, ya in a script body, or the first letter of an
// attribute that a check deletes or unquotes (found from its '='). The offset of the last
// character when there is none, as that one is never visited. `previous` is the character
// before tail[0], or -1.
std::size_t quietStretch(std::string_view tail, int previous, const ScanState &state,
                         const ScanSwitches &on)
{
    const std::size_t last = tail.size() - 1;
    const unsigned char first = static_cast<unsigned char>(tail[0]);
    const bool yaMatters = on.ja && state.inScriptBody;
    if (first == '<' || (first == '>' && state.inScript) || (first == ' ' && previous == ' ') ||
        (first == kLetterYa && yaMatters))
        return 0;
    // A byte that cannot stop the walk stands in as another copy of '<'.
    const auto stopIf = [](bool wanted, int c) {
        return static_cast<unsigned char>(wanted ? c : '<');
    };
    const StopBytes stops{{'<', stopIf(on.face || on.quot, '='), stopIf(state.inScript, '>'),
                           stopIf(yaMatters, kLetterYa)},
                          ' '};
    for (std::size_t at = 1; at < tail.size(); ++at) {
        at = findStopByte(tail.data(), at, tail.size(), stops);
        if (at == tail.size())
            break;
        if (tail[at] != '=')
            return std::min(at, last);
        const std::size_t start = attributeStartBefore(tail, at, on);
        if (start != std::string_view::npos)
            return start;
    }
    return last;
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

// Unquoting: the prefix's quote goes; the closing quote goes too before a space or '>', and
// otherwise becomes a space. The walk resumes at the value's last character.
void unquoteValue(LineCursor &cursor, std::size_t prefixLength)
{
    cursor.advanceBy(prefixLength - 1);
    cursor.erase(1);
    const std::size_t closing = cursor.tail().find('"');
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

void trackBlocks(LineCursor &cursor, ScanState &state)
{
    if (cursor.at(0) == '>') {
        if (state.inScript)
            state.inScriptBody = true;
        return;
    }
    if (cursor.at(0) != '<')
        return;
    if (cursor.matches("<script"))
        state.inScript = true;
    if (cursor.matches("</script"))
        state.inScript = state.inScriptBody = false;
    if (cursor.matches("<style"))
        state.inStyle = true;
    if (cursor.matches("</style"))
        state.inStyle = false;
}

void unquoteLayoutAttribute(LineCursor &cursor)
{
    const int first = cursor.at(0);
    if (first < 0)
        return;
    const char folded = searchFold(static_cast<char>(first));
    if (kAttributeSecondLetters[static_cast<unsigned char>(folded)] == 0)
        return;
    for (std::string_view prefix : kQuotedAttributePrefixes) {
        if (prefix.front() == folded && cursor.matches(prefix)) {
            unquoteValue(cursor, prefix.size());
            return;
        }
    }
}

void visit(LineCursor &cursor, ScanState &state, const ScanSwitches &on)
{
    trackBlocks(cursor, state);

    if (on.ja && cursor.at(0) == kLetterYa && state.inScriptBody && cursor.at(-1) != '\\')
        cursor.insertBefore('\\');

    while (cursor.position() > 1 && cursor.at(0) == ' ' && cursor.at(-1) == ' ')
        cursor.erase(1);

    if (on.p && cursor.matches("<p"))
        deleteTag(cursor, state);
    bool fontDeleted = false;
    if (on.font && cursor.matches("<font")) {
        deleteTag(cursor, state);
        fontDeleted = true;
    }
    if (!fontDeleted && on.face && cursor.matches("face="))
        deleteFaceAttribute(cursor);
    if (on.comment && !state.inScript && !state.inStyle && cursor.matches("<!"))
        deleteTag(cursor, state);
    if (on.quot)
        unquoteLayoutAttribute(cursor);
}

} // namespace

std::size_t findTagEnd(std::string_view line, std::size_t start, ScanState &state)
{
    state.pendingTag = false;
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

void scanLine(std::string &line, ScanState &state, const Options &options)
{
    scanLine(line, state, RunRules(options));
}

void scanLine(std::string &line, ScanState &state, const RunRules &rules)
{
    const ScanSwitches on(rules);
    LineCursor cursor(line);
    while (cursor.at(0) == ' ')
        cursor.advance();
    while (cursor.remaining() > 1) {
        // A visit at a byte that no rule can start with changes nothing: pass such runs in
        // one step (the last character is never visited).
        const std::size_t quiet = quietStretch(cursor.tail(), cursor.at(-1), state, on);
        if (quiet > 0) {
            cursor.advanceBy(quiet);
            continue;
        }
        visit(cursor, state, on);
        if (cursor.remaining() == 0)
            break;
        cursor.advance();
    }
    cursor.finish();
}

} // namespace engine
