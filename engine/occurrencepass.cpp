#include "occurrencepass.h"

#include "bytetext.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace engine {

namespace {

// The KMP failure function of a pattern, kept on the stack for the short patterns of the
// built-in passes.
class PrefixFunction
{
public:
    explicit PrefixFunction(std::string_view pattern) : m_pattern(pattern)
    {
        if (pattern.size() > m_small.size())
            m_large.resize(pattern.size());
        std::size_t *fail = data();
        fail[0] = 0;
        for (std::size_t i = 1, k = 0; i < pattern.size(); ++i) {
            while (k > 0 && pattern[i] != pattern[k])
                k = fail[k - 1];
            if (pattern[i] == pattern[k])
                ++k;
            fail[i] = k;
        }
    }

    /// The state after one more character, from the state `matched` (< pattern length).
    std::size_t step(std::size_t matched, char c) const
    {
        const std::size_t *fail = data();
        while (matched > 0 && m_pattern[matched] != c)
            matched = fail[matched - 1];
        return m_pattern[matched] == c ? matched + 1 : 0;
    }

private:
    std::size_t *data() { return m_large.empty() ? m_small.data() : m_large.data(); }
    const std::size_t *data() const { return m_large.empty() ? m_small.data() : m_large.data(); }

    std::string_view m_pattern;
    std::array<std::size_t, 32> m_small;
    std::vector<std::size_t> m_large;
};

bool isAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z');
}

bool equalsFolded(const char *text, std::string_view find)
{
    for (std::size_t i = 0; i < find.size(); ++i) {
        if (searchFold(text[i]) != find[i])
            return false;
    }
    return true;
}

std::size_t findFoldedKmp(std::string_view line, std::string_view find, std::size_t from)
{
    const PrefixFunction fail(find);
    std::size_t state = 0;
    for (std::size_t i = from; i < line.size(); ++i) {
        state = fail.step(state, searchFold(line[i]));
        if (state == find.size())
            return i + 1 - find.size();
    }
    return std::string_view::npos;
}

} // namespace

std::size_t findFoldedChar(std::string_view line, char folded, std::size_t from)
{
    if (from >= line.size())
        return std::string_view::npos;
    const char *const begin = line.data();
    const std::size_t length = line.size() - from;
    const void *lower = std::memchr(begin + from, folded, length);
    if (!isAsciiLetter(folded))
        return lower ? static_cast<std::size_t>(static_cast<const char *>(lower) - begin)
                     : std::string_view::npos;
    // A letter's capital is searched as well, no further than the small letter found.
    const char capital = static_cast<char>(folded - 'a' + 'A');
    const std::size_t limit =
        lower ? static_cast<std::size_t>(static_cast<const char *>(lower) - begin) - from : length;
    const void *upper = std::memchr(begin + from, capital, limit);
    if (upper)
        return static_cast<std::size_t>(static_cast<const char *>(upper) - begin);
    return lower ? from + limit : std::string_view::npos;
}

std::size_t findFolded(std::string_view line, std::string_view find, std::size_t from)
{
    if (find.empty() || line.size() < find.size())
        return std::string_view::npos;
    const std::size_t lastStart = line.size() - find.size();
    // Candidates are found with memchr; should verifying them cost more than a few times the
    // line's length (a pathological pattern), the search goes on as a linear KMP scan.
    std::size_t budget = 4 * line.size() + 64;
    for (std::size_t pos = from; pos <= lastStart; ++pos) {
        pos = findFoldedChar(line.substr(0, lastStart + 1), find.front(), pos);
        if (pos == std::string_view::npos)
            return pos;
        if (equalsFolded(line.data() + pos, find))
            return pos;
        if (find.size() > budget)
            return findFoldedKmp(line, find, pos + 1);
        budget -= find.size();
    }
    return std::string_view::npos;
}

std::size_t replaceEveryOccurrence(std::string &line, std::string_view find,
                                   std::string_view replacement)
{
    return replaceEveryOccurrence(line, find, replacement, line.size() + kReplacementAllowance);
}

std::size_t replaceEveryOccurrence(std::string &line, std::string_view find,
                                   std::string_view replacement, std::size_t maxReplacements)
{
    std::size_t next = findFolded(line, find);
    if (next == std::string_view::npos)
        return 0;

    const std::size_t n = find.size();
    const PrefixFunction fail(find);
    const bool resumeAfterInsert =
        replacement.size() >= n && findFolded(replacement, find) != std::string_view::npos;
    std::size_t allowance = maxReplacements;

    // A stack machine over the line: the output never holds an occurrence, so the first one
    // that completes at its end is the first one of the whole line. A replacement goes back
    // on the input, where it is matched again together with the text that follows it.
    //
    // A replacement no longer than the find text never lets the output overtake the input
    // still to be read, so the output is then written over the line itself.
    const bool inPlace = replacement.size() <= n;
    std::string grown;
    if (!inPlace) {
        grown.reserve(line.size() + line.size() / 4);
        grown.assign(line, 0, next);
    }
    std::string &out = inPlace ? line : grown;
    std::size_t written = next;
    std::string pushedBack;  // input that precedes line[next], in reverse order
    std::size_t barrier = 0; // no occurrence may begin before this position of the output

    auto put = [&](char c) {
        if (inPlace)
            out[written] = c;
        else
            out.push_back(c);
        ++written;
    };
    auto putAll = [&](std::string_view text) {
        if (inPlace)
            std::memmove(&out[written], text.data(), text.size());
        else
            out.append(text);
        written += text.size();
    };

    // The KMP state after the output is the longest suffix of it that begins `find`; it lies
    // within the last n - 1 characters, and after the barrier.
    auto stateAfterOutput = [&] {
        std::size_t state = 0;
        const std::size_t from = std::max(barrier, written > n - 1 ? written - (n - 1) : 0);
        for (std::size_t i = from; i < written; ++i)
            state = fail.step(state, searchFold(out[i]));
        return state;
    };
    std::size_t state = stateAfterOutput();

    for (;;) {
        char c;
        if (!pushedBack.empty()) {
            c = pushedBack.back();
            pushedBack.pop_back();
        } else {
            if (state == 0) {
                // Nothing is half matched: copy up to the next possible start in one go.
                const std::size_t candidate = findFoldedChar(line, find.front(), next);
                const std::size_t stop =
                    candidate == std::string_view::npos ? line.size() : candidate;
                putAll(std::string_view(line).substr(next, stop - next));
                next = stop;
            }
            if (next == line.size())
                break;
            c = line[next++];
        }
        put(c);
        state = fail.step(state, searchFold(c));
        if (state < n)
            continue;
        if (allowance == 0) {
            putAll(std::string(pushedBack.rbegin(), pushedBack.rend()));
            putAll(std::string_view(line).substr(next));
            next = line.size();
            break;
        }
        --allowance;
        written -= n;
        if (!inPlace)
            out.resize(written);
        if (resumeAfterInsert) {
            putAll(replacement);
            barrier = written;
            state = 0;
        } else {
            pushedBack.append(replacement.rbegin(), replacement.rend());
            state = stateAfterOutput();
        }
    }
    if (inPlace)
        line.resize(written);
    else
        line = std::move(grown);
    return maxReplacements - allowance;
}

} // namespace engine
