/*
 * Turns a shell pattern into one sub-pattern per path name and tests relative paths against them.
 * The constructor strips a trailing "/", splits the rest at slashes and has checkName refuse
 * malformed names, so the matching code can look up the end of a set or the byte after a "\"
 * without testing again. matches splits the path in the same way, then compares either its last
 * name alone or, through the recursive matchesFrom, the whole list of names. Both routes end in
 * nameMatches, which handles the wildcards within one name and leaves sets to setEnd and inSet.
 */
#include "pathglob.h"

#include "commandline.h"

#include <optional>

namespace cli {

namespace {

char folded(char c, bool caseFold)
{
    return caseFold && c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Where the set opening at `open` ("[") ends: the index of its "]", or nothing when it has none.
std::optional<std::size_t> setEnd(std::string_view pattern, std::size_t open)
{
    std::size_t i = open + 1;
    if (i < pattern.size() && (pattern[i] == '!' || pattern[i] == '^'))
        ++i;
    // In "[]a]" the "]" at index 1 is a member and the set ends at index 3, while "[]" has no end
    // at all.
    if (i < pattern.size() && pattern[i] == ']')
        ++i; // a "]" first stands for itself
    for (; i < pattern.size(); ++i) {
        if (pattern[i] == '\\')
            ++i;
        else if (pattern[i] == ']')
            return i;
    }
    return std::nullopt;
}

// Whether the byte `c` is in the set pattern[open..close].
bool inSet(std::string_view pattern, std::size_t open, std::size_t close, char c, bool caseFold)
{
    std::size_t i = open + 1;
    const bool negated = pattern[i] == '!' || pattern[i] == '^';
    if (negated)
        ++i;
    bool found = false;
    const char wanted = folded(c, caseFold);
    while (i < close) {
        if (pattern[i] == '\\')
            ++i;
        const char low = folded(pattern[i], caseFold);
        char high = low;
        // A "-" makes a range only with a member on both sides: in "[a-]" the set closes at index
        // 3, so the test fails at "a" and the "-" is then taken as a member of its own.
        if (i + 2 < close && pattern[i + 1] == '-') {
            i += 2;
            if (pattern[i] == '\\')
                ++i;
            high = folded(pattern[i], caseFold);
        }
        ++i;
        // Plain char may be signed; compared as unsigned, the bytes from 128 up rank above ASCII,
        // the order checkName uses too.
        const auto byte = [](char b) { return static_cast<unsigned char>(b); };
        if (byte(wanted) >= byte(low) && byte(wanted) <= byte(high))
            found = true;
    }
    // For "[!a-c]" and the byte "b", the range sets `found` and `negated` is true, so the result
    // is false.
    return found != negated;
}

// Throws when a name's pattern cannot be matched.
void checkName(std::string_view whole, std::string_view pattern)
{
    const auto refuse = [&](const char *reason) {
        throw UsageError("invalid pattern '" + std::string(whole) + "': " + reason);
    };
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '\\') {
            if (++i == pattern.size())
                refuse("it ends with a lone \\");
        } else if (pattern[i] == '[') {
            const std::optional<std::size_t> close = setEnd(pattern, i);
            if (!close)
                refuse("a [ without its ]");
            for (std::size_t k = i + 1; k + 2 < *close; ++k) {
                if (pattern[k] == '\\') {
                    ++k;
                    continue;
                }
                if (pattern[k + 1] == '-' && pattern[k + 2] != ']' &&
                    static_cast<unsigned char>(pattern[k]) >
                        static_cast<unsigned char>(pattern[k + 2]))
                    refuse("a range with its ends reversed");
            }
            i = *close;
        }
    }
}

// Empty names are dropped, so "/a//b" gives "a" and "b". The views point into the bytes of `path`,
// which must outlive them.
std::vector<std::string_view> splitNames(std::string_view path)
{
    std::vector<std::string_view> names;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        if (slash != 0)
            names.push_back(path.substr(0, slash));
        if (slash == std::string_view::npos)
            break;
        path.remove_prefix(slash + 1);
    }
    return names;
}

} // namespace

bool nameMatches(std::string_view pattern, std::string_view name, bool caseFold)
{
    // The classic single-star backtracking: on a mismatch, the last "*" takes one byte more.
    std::size_t p = 0;
    std::size_t n = 0;
    std::size_t starP = std::string_view::npos;
    std::size_t starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            // The place to resume from: the pattern after the star, and the first byte of the name
            // the star has not taken. Only the latest star is kept, since giving an earlier one
            // more bytes cannot open a match that the later one could not reach.
            starP = ++p;
            starN = n;
            continue;
        }
        if (p < pattern.size()) {
            const char c = pattern[p];
            if (c == '?') {
                ++p;
                ++n;
                continue;
            }
            if (c == '[') {
                const std::size_t close = *setEnd(pattern, p);
                if (inSet(pattern, p, close, name[n], caseFold)) {
                    p = close + 1;
                    ++n;
                    continue;
                }
            } else {
                const std::size_t literal = c == '\\' ? p + 1 : p;
                if (folded(pattern[literal], caseFold) == folded(name[n], caseFold)) {
                    p = literal + 1;
                    ++n;
                    continue;
                }
            }
        }
        if (starP == std::string_view::npos)
            return false;
        // With "*ab" against "aab", "a" matches, then "b" meets the second "a"; the star takes the
        // first byte, and matching restarts at index 1 and succeeds.
        p = starP;
        n = ++starN;
    }
    // The name is used up, and only stars can match nothing: "a*" matches "a", "a?" does not.
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

PathGlob::PathGlob(std::string_view text, bool caseFold) : m_text(text), m_caseFold(caseFold)
{
    if (text.empty())
        throw UsageError("invalid pattern '': it is empty");
    std::string_view rest = text;
    if (rest.size() > 1 && rest.ends_with('/')) {
        m_foldersOnly = true;
        rest.remove_suffix(1);
    }
    // Tested once the trailing "/" is gone, so "sub/" still applies at any depth, while "/sub"
    // matches at the top only.
    m_wholePath = rest.find('/') != std::string_view::npos;
    // The split comes before the check, so a set cannot hold a "/": "[a/b]" gives "[a", which is
    // refused as unclosed.
    for (const std::string_view name : splitNames(rest)) {
        checkName(text, name);
        m_segments.emplace_back(name);
    }
    if (m_segments.empty())
        throw UsageError("invalid pattern '" + std::string(text) + "': it names no file");
}

bool PathGlob::matches(std::string_view relativePath, bool isFolder) const
{
    if (m_foldersOnly && !isFolder)
        return false;
    std::vector<std::string_view> names = splitNames(relativePath);
    if (names.empty())
        return false;
    if (!m_wholePath)
        return m_segments.size() == 1 && nameMatches(m_segments[0], names.back(), m_caseFold);
    return matchesFrom(0, names, 0);
}

bool PathGlob::matchesFrom(std::size_t segment, const std::vector<std::string_view> &names,
                           std::size_t name) const
{
    for (; segment < m_segments.size(); ++segment, ++name) {
        if (m_segments[segment] == "**") {
            // Any number of names, none included.
            for (std::size_t skipped = name; skipped <= names.size(); ++skipped) {
                if (matchesFrom(segment + 1, names, skipped))
                    return true;
            }
            return false;
        }
        // The size test comes first, so a path shorter than the pattern fails here instead of
        // being read past its end.
        if (name == names.size() || !nameMatches(m_segments[segment], names[name], m_caseFold))
            return false;
    }
    return name == names.size();
}

} // namespace cli
