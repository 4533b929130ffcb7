/*
 * Carries out the line rules by plain searching and in-place editing, with no state kept to save
 * work. run() drives it: each line that is not blank first gives up what belongs to a tag left
 * open earlier, then goes through applyTagPasses(), scanLine() and trimRight(), and is written
 * back or removed. One ScanState lives through the whole run, so an open tag, script or style
 * reaches into later lines. TextDocument finds its lines anew from the text on each call. Scan
 * positions count from 1, string indexes from 0.
 */
#include "literal_oracle.h"

#include "engine/bytetext.h"
#include "engine/occurrencepass.h"
#include "engine/rules.h"
#include "engine/textblocks.h"
#include "engine/textlimit.h"

#include <limits>
#include <numeric>

namespace oracle {

using engine::Switch;

namespace {

// A byte of 32 or less, one at a time.
bool blankByte(char c)
{
    // Without the cast, bytes from 128 up would be negative where char is signed, and so pass as
    // blank.
    return static_cast<unsigned char>(c) <= 32;
}

// Empty text counts as blank, so a table row with an empty mark or find text is skipped.
bool blank(std::string_view text)
{
    for (char c : text) {
        if (!blankByte(c))
            return false;
    }
    return true;
}

void trimRight(std::string &line)
{
    while (!line.empty() && blankByte(line.back()))
        line.pop_back();
}

} // namespace

// Starting over after each change catches occurrences that the change itself forms: deleting "ab"
// from "aabb" leaves "ab", which goes too. The find text must already be in search form and must
// not be empty. An offset found in the line's search form is used on the line itself, so both must
// match byte for byte.
PassEnd replaceEvery(std::string &line, std::string_view find, std::string_view replacement,
                     std::size_t work, std::size_t maxLineSize)
{
    // If the inserted text holds the find text, a search from the start would find it again each
    // time, so the search goes on behind it.
    const bool resume = engine::searchForm(replacement).find(find) != std::string::npos;
    const std::size_t cost = find.size() + replacement.size();
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = engine::searchForm(line).find(find, resume ? from : 0);
        if (at == std::string::npos)
            return PassEnd::Done;
        // Tested only once an occurrence is found, so a pass that spends its last work on the last
        // occurrence still ends as Done. With "<em>" to "<i>" a change costs 7: work of 20 pays
        // for two and stops at a third.
        if (work < cost)
            return PassEnd::OutOfWork;
        // Only growth is limited; a change that shortens the line or keeps its length goes ahead
        // even when the line is already over the limit.
        if (replacement.size() > find.size() &&
            line.size() - find.size() + replacement.size() > maxLineSize)
            return PassEnd::TooLarge;
        work -= cost;
        line.replace(at, find.size(), replacement);
        from = at + replacement.size();
    }
}

void replaceEvery(std::string &line, std::string_view find, std::string_view replacement)
{
    replaceEvery(line, find, replacement, engine::passWorkBudget(line.size(), find, replacement));
}

void applyTagPasses(std::string &line, const engine::Options &options)
{
    applyTagPasses(line, options, std::numeric_limits<std::size_t>::max());
}

// Each pass sees what the earlier ones left, so with StoB on a row looking for "<strong>" finds
// none. When a row stops early, the later rows and passes are not run and the line stays half
// done.
std::size_t applyTagPasses(std::string &line, const engine::Options &options,
                           std::size_t maxLineSize, bool *outOfWork)
{
    auto pass = [&](Switch flag, std::string_view find, std::string_view replacement) {
        if (options.isOn(flag))
            replaceEvery(line, find, replacement);
    };
    pass(Switch::StoB, "<strong>", "<b>");
    pass(Switch::StoB, "</strong>", "</b>");
    pass(Switch::EMtoI, "<em>", "<i>");
    pass(Switch::EMtoI, "</em>", "</i>");
    pass(Switch::BQtoUL, "<blockquote>", "<ul>");
    pass(Switch::BQtoUL, "</blockquote>", "</ul>");
    for (std::size_t i = 0; i < options.rows.size(); ++i) {
        const engine::ReplacementRow &row = options.rows[i];
        if (blank(row.mark) || blank(row.find))
            continue;
        const std::string replacement = blank(row.replacement) ? "" : row.replacement;
        const std::string find = engine::searchForm(row.find);
        const PassEnd end = replaceEvery(
            line, find, replacement,
            engine::passWorkBudget(line.size(), find, replacement, maxLineSize), maxLineSize);
        if (end != PassEnd::Done) {
            if (outOfWork)
                *outOfWork = end == PassEnd::OutOfWork;
            return i;
        }
    }
    // Runs after the rows but before the passes below, so a space that NBSP makes at the line's
    // start stays.
    if (options.isOn(Switch::BS)) {
        while (!line.empty() && static_cast<unsigned char>(line[0]) <= 32)
            line.erase(0, 1);
    }
    pass(Switch::Pe, "</p>", "");
    pass(Switch::LIe, "</li>", "");
    pass(Switch::NBSP, "&nbsp;", " ");
    pass(Switch::FONT, "</font>", "");
    return kNoRow;
}

namespace {

// The thirteen layout attributes whose quotes go, written out here rather than taken from the
// engine, so that a slip in either list shows.
constexpr std::string_view kQuotedAttributes[] = {
    "topmargin=\"",   "leftmargin=\"", "width=\"",  "height=\"", "align=\"",
    "valign=\"",      "border=\"",     "hspace=\"", "vspace=\"", "cellpadding=\"",
    "cellspacing=\"", "size=\"",       "target=\"",
};

struct Walk
{
    std::string &line;
    engine::ScanState &state;

    long length() const { return static_cast<long>(line.size()); }
    int at(long p) const
    {
        return p >= 1 && p <= length() ? static_cast<unsigned char>(line[p - 1]) : -1;
    }
    bool matches(long p, std::string_view literal) const
    {
        if (p < 1 || p - 1 + static_cast<long>(literal.size()) > length())
            return false;
        for (std::size_t i = 0; i < literal.size(); ++i) {
            if (engine::searchFold(line[p - 1 + i]) != literal[i])
                return false;
        }
        return true;
    }
    // Stepping back lets the caller's ++p land on the byte that moved into the gap. At position 1
    // there is no step back, so that byte is passed over as a tag start: "a<p><p>x" becomes "ax",
    // but "<p><p>x" becomes "<p>x".
    void deleteTag(long &p)
    {
        line.erase(p - 1, findTagEnd(line, p, state));
        if (p > 1)
            --p;
    }
    // The byte before the attribute goes with it, so that <a face="x" b> becomes <a b>. At
    // position 1 there is no such byte and nothing is deleted.
    void deleteFace(long &p)
    {
        const std::size_t n = findAttributeEnd(line, p);
        if (p > 1) {
            line.erase(p - 2, n + 1);
            --p;
        }
    }
    // The closing quote is dropped before a space or '>', and otherwise turns into a space that
    // keeps neighbours apart: width="5"height= becomes width=5 height=. Then p is set so that the
    // caller's ++p lands just before where that quote stood. With no closing quote, only the
    // opening one goes.
    void unquote(long &p, long prefixLength)
    {
        line.erase(p + prefixLength - 2, 1);
        for (long c = p + prefixLength - 1; c <= length(); ++c) {
            if (at(c) != '"')
                continue;
            if (at(c + 1) == ' ' || at(c + 1) == '>')
                line.erase(c - 1, 1);
            else
                line[c - 1] = ' ';
            p = c - 2;
            return;
        }
    }
};

} // namespace

// Returns the tag's length with its '>', 3 for "<p>x" from position 1. Without a '>' the rest of
// the line is taken and pendingTag tells run() to go on in the next line. Quotes are not looked
// at, so a '>' inside a value ends the tag.
std::size_t findTagEnd(const std::string &line, long start, engine::ScanState &state)
{
    state.pendingTag = false;
    const long length = static_cast<long>(line.size());
    for (long i = start + 1; i <= length; ++i) {
        if (line[i - 1] == '>')
            return i - start + 1;
    }
    state.pendingTag = true;
    return length - start + 1;
}

// A space or '>' ends an unquoted value and is not counted; a closing quote is counted. For
// face="a b" c the result is 10.
std::size_t findAttributeEnd(const std::string &line, long start)
{
    bool quoting = false;
    const long length = static_cast<long>(line.size());
    for (long i = start + 1; i <= length; ++i) {
        const char c = line[i - 1];
        if (!quoting && (c == ' ' || c == '>'))
            return i - start;
        if (c == '"') {
            if (quoting)
                return i - start + 1;
            quoting = true;
        }
    }
    return length - start + 1;
}

void scanLine(std::string &line, engine::ScanState &state, const engine::Options &options)
{
    Walk w{line, state};
    long p = 1;
    if (!line.empty()) {
        while (w.at(p) == ' ')
            ++p;
    }
    // The length is read afresh each time because the rules edit the line. No rule starts at the
    // last byte.
    while (p < w.length()) {
        if (w.matches(p, "<script"))
            state.inScript = true;
        // The body begins at the '>' that closes the opening tag, so a byte 255 among the tag's
        // attributes gets no backslash.
        if (w.at(p) == '>' && state.inScript)
            state.inScriptBody = true;
        if (w.matches(p, "</script"))
            state.inScript = state.inScriptBody = false;
        if (w.matches(p, "<style"))
            state.inStyle = true;
        if (w.matches(p, "</style"))
            state.inStyle = false;
        if (options.isOn(Switch::Ja) && w.at(p) == 255 && state.inScriptBody &&
            w.at(p - 1) != '\\') {
            line.insert(static_cast<std::size_t>(p - 1), 1, '\\');
            ++p;
        }
        while (p > 1 && w.at(p) == ' ' && w.at(p - 1) == ' ')
            line.erase(p - 1, 1);
        if (options.isOn(Switch::P) && w.matches(p, "<p"))
            w.deleteTag(p);
        // After the deletion p stands on another byte, so the FACE rule waits for the next step.
        bool skipFace = false;
        if (options.isOn(Switch::FONT) && w.matches(p, "<font")) {
            w.deleteTag(p);
            skipFace = true;
        }
        if (!skipFace && options.isOn(Switch::FACE) && w.matches(p, "face="))
            w.deleteFace(p);
        // Any "<!" counts, and it ends at the first '>', not at "-->".
        if (options.isOn(Switch::Comment) && !state.inScript && !state.inStyle &&
            w.matches(p, "<!"))
            w.deleteTag(p);
        if (options.isOn(Switch::Quot)) {
            for (std::string_view prefix : kQuotedAttributes) {
                if (w.matches(p, prefix)) {
                    w.unquote(p, static_cast<long>(prefix.size()));
                    break;
                }
            }
        }
        ++p;
    }
}

// --- the document as one text ---

int TextDocument::count() const
{
    // A final break ends the last line instead of opening a new one: "a\r\nb" and "a\r\nb\r\n"
    // both have 2 lines. A lone CR or LF is no break.
    if (m_text.empty())
        return 0;
    int breaks = 0;
    for (std::size_t i = 0; i + 1 < m_text.size(); ++i) {
        if (m_text[i] == '\r' && m_text[i + 1] == '\n')
            ++breaks;
    }
    const bool endsWithBreak =
        m_text.size() >= 2 && m_text.compare(m_text.size() - 2, 2, "\r\n") == 0;
    return breaks + 1 - (endsWithBreak ? 1 : 0);
}

// The index must be below count(): past the last break, find() fails and the sum wraps round. The
// callers check this first.
std::pair<std::size_t, std::size_t> TextDocument::span(int index) const
{
    std::size_t start = 0;
    for (int i = 0; i < index; ++i)
        start = m_text.find("\r\n", start) + 2;
    const std::size_t end = m_text.find("\r\n", start);
    return {start, end == std::string::npos ? m_text.size() : end};
}

std::string TextDocument::line(int index) const
{
    if (index < 0 || index >= count())
        return {};
    const auto [start, end] = span(index);
    return m_text.substr(start, end - start);
}

void TextDocument::put(int index, std::string_view text)
{
    if (index < 0 || index >= count())
        return;
    const auto [start, end] = span(index);
    m_text.replace(start, end - start, text);
}

void TextDocument::remove(int index)
{
    if (index < 0 || index >= count())
        return;
    const auto [start, end] = span(index);
    const bool hasBreak = end < m_text.size();
    m_text.erase(start, end - start + (hasBreak ? 2 : 0));
}

void TextDocument::replaceAll(std::vector<std::string> lines)
{
    m_text.clear();
    for (const std::string &text : lines)
        m_text += text + "\r\n";
}

// Unlike count(), this keeps the piece after a final break: "a\r\n" gives "a" and "", and an empty
// text gives one empty block.
std::vector<std::string> TextDocument::blocks() const
{
    std::vector<std::string> result;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = m_text.find("\r\n", start);
        if (end == std::string::npos) {
            result.push_back(m_text.substr(start));
            return result;
        }
        result.push_back(m_text.substr(start, end - start));
        start = end + 2;
    }
}

void TextDocument::setBlocks(std::vector<std::string> blocks)
{
    m_text = engine::joinBlocks(blocks);
}

// --- the run ---

RunResult run(engine::DocumentLines &document, const engine::Options &options)
{
    RunResult result;
    const bool live = options.isOn(Switch::Scroll);
    const bool removeBlank = options.isOn(Switch::ES);
    std::vector<std::string> copy = document.copyLines();
    long index = 0;
    result.before = static_cast<long long>(document.wholeTextLength());
    const std::uint64_t limit = engine::textSizeLimit(std::accumulate(
        copy.begin(), copy.end(), std::uint64_t{0},
        [](std::uint64_t sum, const std::string &line) { return sum + line.size(); }));
    // The input line that the current index has reached: lines removed or joined count too.
    std::int64_t sourceLine = 0;
    engine::ScanState state;
    // Copy and document lose the same index, so with Scroll on their line numbers stay in step.
    auto removeLine = [&](long i) {
        copy.erase(copy.begin() + i);
        if (live)
            document.remove(static_cast<int>(i));
    };
    while (index < static_cast<long>(copy.size())) {
        result.steps.push_back(std::to_string(copy.size()) + "{" + std::to_string(index) + "}");
        std::string line = copy[index];
        ++sourceLine;
        // Comes before the open tag is looked at, so a blank line inside a tag neither ends it nor
        // is joined.
        if (blank(line)) {
            if (removeBlank)
                removeLine(index);
            else
                ++index;
            continue;
        }
        // The text after the tag's end joins the line before, which then goes through all the
        // rules again: "a<p" and "x>b" become "a", then "ab". If no '>' comes, the rest is empty
        // and the tag stays open. At index 0 there is no line to join, so the rest stands alone.
        if (state.pendingTag) {
            const std::size_t n = findTagEnd(line, 1, state);
            const std::string rest = line.substr(n);
            if (index == 0) {
                copy[0] = rest;
                if (live)
                    document.put(0, rest);
            } else {
                removeLine(index);
                --index;
                copy[index] += rest;
                if (live)
                    document.put(static_cast<int>(index),
                                 document.line(static_cast<int>(index)) + rest);
            }
            line = copy[index];
        }
        std::size_t around = 0;
        for (long i = 0; i < static_cast<long>(copy.size()); ++i)
            around += i == index ? 0 : copy[i].size();
        // Room is what the other lines, as they now stand, leave of the limit; at 0, any row
        // change that lengthens the line fails.
        const std::size_t room = around < limit ? limit - around : 0;
        bool outOfWork = false;
        const std::size_t row = applyTagPasses(line, options, room, &outOfWork);
        // Rows are reported counting from 1. With Scroll on, the document already holds the edits
        // of earlier lines when this throws; otherwise it is still untouched.
        if (row != kNoRow && outOfWork)
            throw engine::PassOutOfWorkError(sourceLine, static_cast<std::int64_t>(row) + 1);
        if (row != kNoRow)
            throw engine::TextTooLargeError(sourceLine, static_cast<std::int64_t>(row) + 1, limit);
        scanLine(line, state, options);
        trimRight(line);
        copy[index] = line;
        if (live)
            document.put(static_cast<int>(index), line);
        // After a removal the next line has moved to this index, so the index stays.
        if (line.empty() && removeBlank)
            removeLine(index);
        else
            ++index;
    }
    if (!live) {
        document.replaceAll(copy);
        document.put(0, document.line(0));
    }
    result.after = static_cast<long long>(document.wholeTextLength());
    return result;
}

} // namespace oracle
