/*
 * Writes the difference between two texts as a unified diff. unifiedDiff cuts both into lines,
 * changesBetween reduces them to an ordered list of changed ranges, and the loop in unifiedDiff
 * groups nearby ranges into hunks that DiffWriter puts into one string. Lines are views into the
 * caller's texts throughout, so nothing is copied until it is written out. Line indexes count from
 * 0 everywhere except in the text rangeText makes.
 */
#include "unifieddiff.h"

#include <dtl/dtl.hpp>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace cli {

namespace {

using Lines = std::vector<std::string_view>;

constexpr std::size_t kContext = 3;

constexpr std::string_view kMetaColor = "\033[1m";
constexpr std::string_view kHunkColor = "\033[36m";
constexpr std::string_view kRemovedColor = "\033[31m";
constexpr std::string_view kAddedColor = "\033[32m";
constexpr std::string_view kResetColor = "\033[m";

// The text's lines, each with its LF; the last one may lack it.
Lines linesOf(std::string_view text)
{
    Lines lines;
    for (std::size_t at = 0; at < text.size();) {
        // Without a further LF, find gives npos and min falls back to the last byte: "a\nb" is cut
        // at 2 and then at 3. An empty text never enters the loop, so size() - 1 cannot wrap.
        const std::size_t end = std::min(text.find('\n', at), text.size() - 1) + 1;
        lines.push_back(text.substr(at, end - at));
        at = end;
    }
    return lines;
}

// Lines [before, before + beforeCount) of the old text became [after, after + afterCount) of
// the new one.
struct Change
{
    std::size_t before = 0;
    std::size_t beforeCount = 0;
    std::size_t after = 0;
    std::size_t afterCount = 0;
};

// The changes between `a` and `b`, in order, with the common lines at both ends set aside first
// so that the search sees only the changed middle.
std::vector<Change> changesBetween(const Lines &a, const Lines &b)
{
    std::size_t prefix = 0;
    while (prefix < a.size() && prefix < b.size() && a[prefix] == b[prefix])
        ++prefix;
    std::size_t suffix = 0;
    // The suffix may use only what the prefix left, or one line would be counted twice: from "x"
    // to "x", "x" the prefix takes 1 line, the suffix 0, and one added line remains.
    while (suffix < a.size() - prefix && suffix < b.size() - prefix &&
           a[a.size() - 1 - suffix] == b[b.size() - 1 - suffix])
        ++suffix;
    const Lines middleA(a.begin() + prefix, a.end() - suffix);
    const Lines middleB(b.begin() + prefix, b.end() - suffix);
    std::vector<Change> changes;
    if (middleA.empty() && middleB.empty())
        return changes;
    // A pure insertion or deletion is a single change already and needs no search.
    if (middleA.empty() || middleB.empty()) {
        changes.push_back({prefix, middleA.size(), prefix, middleB.size()});
        return changes;
    }
    dtl::Diff<std::string_view, Lines> diff(middleA, middleB);
    // Past its bound on the paths it follows, the rest is taken as one change.
    diff.onUnserious();
    diff.compose();
    // Positions within the two middles; adding `prefix` turns them into indexes into the whole
    // texts.
    std::size_t atA = 0;
    std::size_t atB = 0;
    Change open;
    bool opened = false;
    for (const auto &[line, info] : diff.getSes().getSequence()) {
        (void)line;
        if (info.type == dtl::SES_COMMON) {
            if (opened)
                changes.push_back(open);
            opened = false;
            ++atA;
            ++atB;
            continue;
        }
        // Deletions and additions with no common line between them join one change, in whichever
        // order they come. With a prefix of 2, a common line, a deletion and an addition give {3,
        // 1, 3, 1}.
        if (!opened)
            open = {prefix + atA, 0, prefix + atB, 0};
        opened = true;
        if (info.type == dtl::SES_DELETE) {
            ++open.beforeCount;
            ++atA;
        } else {
            ++open.afterCount;
            ++atB;
        }
    }
    if (opened)
        changes.push_back(open);
    return changes;
}

// The a/ or b/ prefix goes inside the quotes. A quoted path needs no tab after it, since the
// closing quote already shows where it ends. Bytes from 128 up are written as they are.
std::string pathHeader(std::string_view prefix, std::string_view path)
{
    const bool quoted = std::any_of(path.begin(), path.end(), [](char c) {
        return c == '"' || c == '\\' || static_cast<unsigned char>(c) < 32 || c == 127;
    });
    if (!quoted) {
        std::string header = std::string(prefix) + std::string(path);
        if (path.find(' ') != std::string_view::npos)
            header += '\t';
        return header;
    }
    std::string header = "\"" + std::string(prefix);
    for (const char c : path) {
        switch (c) {
        case '"':
            header += "\\\"";
            break;
        case '\\':
            header += "\\\\";
            break;
        case '\t':
            header += "\\t";
            break;
        case '\n':
            header += "\\n";
            break;
        default:
            if (static_cast<unsigned char>(c) < 32 || c == 127) {
                // Room for the backslash, three digits and the closing null. The digits are padded
                // to three, as in \001, so that a digit following in the path is not read as part
                // of the escape.
                char octal[5];
                std::snprintf(octal, sizeof octal, "\\%03o", static_cast<unsigned char>(c));
                header += octal;
            } else {
                header += c;
            }
        }
    }
    return header + "\"";
}

// A hunk's range, as "start,count": the first line from 1, or the line before an empty range.
std::string rangeText(std::size_t start, std::size_t count)
{
    // `start` counts from 0: start 4 with 3 lines gives "5,3", with 1 line "5", and with none
    // "4,0", the line before the gap.
    const std::size_t shown = count == 0 ? start : start + 1;
    if (count == 1)
        return std::to_string(shown);
    return std::to_string(shown) + "," + std::to_string(count);
}

class DiffWriter
{
public:
    explicit DiffWriter(bool colored) : m_colored(colored) {}

    void meta(std::string_view color, const std::string &text)
    {
        begin(color);
        m_out += text;
        end(color);
        m_out += '\n';
    }

    // One line of a hunk, its own bytes kept; the LF it lacks at the end of a file is put
    // in with the mark that says so.
    void line(char sign, std::string_view text, std::string_view color)
    {
        begin(color);
        m_out += sign;
        // True when the line has its LF. That LF is left out here and written after the colour
        // reset, so that no colour runs on into the next line.
        const bool broken = text.ends_with('\n');
        m_out += broken ? text.substr(0, text.size() - 1) : text;
        end(color);
        m_out += '\n';
        if (!broken)
            m_out += "\\ No newline at end of file\n";
    }

    std::string &text() { return m_out; }

private:
    void begin(std::string_view color)
    {
        if (m_colored && !color.empty())
            m_out += color;
    }
    void end(std::string_view color)
    {
        if (m_colored && !color.empty())
            m_out += kResetColor;
    }

    const bool m_colored;
    std::string m_out;
};

} // namespace

std::string unifiedDiff(std::string_view before, std::string_view after, std::string_view path,
                        bool colored)
{
    const Lines a = linesOf(before);
    const Lines b = linesOf(after);
    const std::vector<Change> changes = changesBetween(a, b);
    if (changes.empty())
        return std::string();
    DiffWriter out(colored);
    out.meta(kMetaColor, "--- " + pathHeader("a/", path));
    out.meta(kMetaColor, "+++ " + pathHeader("b/", path));
    for (std::size_t first = 0; first < changes.size();) {
        // Changes whose contexts touch share a hunk.
        std::size_t last = first;
        // Up to 6 unchanged lines between two changes are covered by 3 lines of context from each
        // side. With 7, one line would be left out, so a new hunk starts.
        while (last + 1 < changes.size() &&
               changes[last + 1].before - (changes[last].before + changes[last].beforeCount) <=
                   2 * kContext)
            ++last;
        // Fewer than 3 lines may stand above a change near the top. The same lead serves both
        // texts, because the lines just before a change are common to them.
        const std::size_t lead = std::min(kContext, changes[first].before);
        const std::size_t startA = changes[first].before - lead;
        const std::size_t startB = changes[first].after - lead;
        const std::size_t endA =
            std::min(a.size(), changes[last].before + changes[last].beforeCount + kContext);
        // The new text has as many lines of context after the last change as the old one. For 20
        // old lines and the change {10, 1, 10, 2}, the old range is 7 to 14 and the new one 7 to
        // 15, giving "@@ -8,7 +8,8 @@".
        const std::size_t endB = endA - (changes[last].before + changes[last].beforeCount) +
                                 changes[last].after + changes[last].afterCount;
        out.meta(kHunkColor, "@@ -" + rangeText(startA, endA - startA) + " +" +
                                 rangeText(startB, endB - startB) + " @@");
        std::size_t atA = startA;
        for (std::size_t k = first; k <= last; ++k) {
            const Change &change = changes[k];
            for (; atA < change.before; ++atA)
                out.line(' ', a[atA], {});
            for (std::size_t i = 0; i < change.beforeCount; ++i)
                out.line('-', a[change.before + i], kRemovedColor);
            for (std::size_t i = 0; i < change.afterCount; ++i)
                out.line('+', b[change.after + i], kAddedColor);
            // Steps over the removed lines, already written with "-", so that they do not come out
            // again as context.
            atA = change.before + change.beforeCount;
        }
        for (; atA < endA; ++atA)
            out.line(' ', a[atA], {});
        first = last + 1;
    }
    // text() returns a reference, so without the move the whole diff would be copied.
    return std::move(out.text());
}

} // namespace cli
