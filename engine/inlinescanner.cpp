#include "inlinescanner.h"

#include "linecursor.h"
#include "options.h"
#include "rules.h"
#include "runrules.h"
#include "scanstate.h"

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

// Bytes that a visit's checks can start with at all; a finer test follows in mayFireAt().
constexpr std::array<bool, 256> kMayStartCheck = [] {
    std::array<bool, 256> table{};
    for (unsigned char c : {'<', '>', ' ', 'f', 'F'})
        table[c] = true;
    table[kLetterYa] = true;
    for (std::string_view prefix : kQuotedAttributePrefixes) {
        table[static_cast<unsigned char>(prefix.front())] = true;
        table[static_cast<unsigned char>(prefix.front() - 'a' + 'A')] = true;
    }
    return table;
}();

struct ScanSwitches
{
    bool p, font, face, comment, quot, ja;

    // False when no check of a visit at tail[i] can fire: the checks all start with '<',
    // '>' inside a script, a space after a space, ya in a script body, "fa" or the first two
    // letters of a layout attribute. `previous` is the character before tail[i].
    bool mayFireAt(std::string_view tail, std::size_t i, int previous, const ScanState &state) const
    {
        const char c = tail[i];
        switch (c) {
        case '<':
            return true;
        case '>':
            return state.inScript;
        case ' ':
            return previous == ' ';
        case static_cast<char>(kLetterYa):
            return ja && state.inScriptBody;
        default:
            break;
        }
        const char first = searchFold(c);
        const char second = searchFold(tail[i + 1]);
        if (face && first == 'f' && second == 'a')
            return true;
        return quot && second >= 'a' && second <= 'z' &&
               (kAttributeSecondLetters[static_cast<unsigned char>(first)] & letterBit(second));
    }

    explicit ScanSwitches(const RunRules &rules)
        : p(rules.isOn(Switch::P)), font(rules.isOn(Switch::FONT)), face(rules.isOn(Switch::FACE)),
          comment(rules.isOn(Switch::Comment)), quot(rules.isOn(Switch::Quot)),
          ja(rules.isOn(Switch::Ja))
    {}
};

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
        const std::string_view tail = cursor.tail();
        std::size_t quiet = 0;
        while (quiet + 1 < tail.size()) {
            if (kMayStartCheck[static_cast<unsigned char>(tail[quiet])]) {
                const int previous =
                    quiet > 0 ? static_cast<unsigned char>(tail[quiet - 1]) : cursor.at(-1);
                if (on.mayFireAt(tail, quiet, previous, state))
                    break;
            }
            ++quiet;
        }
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
