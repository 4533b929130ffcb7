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

// Finds, one after another, the bytes of a line whose search form is one given byte. A letter's
// small and capital forms are each looked for with memchr and their next positions kept, so a
// search from a later position never reads again what an earlier one read: over a whole walk
// the line is read at most once for each form, even when one of them never occurs.
class FoldedCharCursor
{
public:
    FoldedCharCursor(std::string_view line, char folded)
        : m_line(line), m_small(folded),
          m_capital(folded >= 'a' && folded <= 'z' ? static_cast<char>(folded - 'a' + 'A') : 0)
    {}

    /// The first position at or after `from` (never less than the last call's) or npos.
    std::size_t next(std::size_t from)
    {
        const std::size_t small = nextOf(m_small, from, m_nextSmall);
        if (m_capital == 0)
            return small;
        return std::min(small, nextOf(m_capital, from, m_nextCapital));
    }

private:
    static constexpr std::size_t npos = std::string_view::npos;

    // `known` holds the first position of `c` at or after the last search's start (npos when
    // there is none); it is searched again only once `from` has passed it.
    std::size_t nextOf(char c, std::size_t from, std::size_t &known)
    {
        if (known != kUnknown && (known == npos || known >= from))
            return known;
        if (from >= m_line.size())
            return known = npos;
        const void *found = std::memchr(m_line.data() + from, c, m_line.size() - from);
        known = found ? static_cast<std::size_t>(static_cast<const char *>(found) - m_line.data())
                      : npos;
        return known;
    }

    static constexpr std::size_t kUnknown = npos - 1;

    std::string_view m_line;
    char m_small;
    char m_capital; // 0 when the byte is no letter
    std::size_t m_nextSmall = kUnknown;
    std::size_t m_nextCapital = kUnknown;
};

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

std::size_t findFolded(std::string_view line, std::string_view find, std::size_t from)
{
    if (find.empty() || line.size() < find.size())
        return std::string_view::npos;
    const std::size_t lastStart = line.size() - find.size();
    // Candidates are found with memchr; should verifying them cost more than a few times the
    // line's length (a pathological pattern), the search goes on as a linear KMP scan.
    std::size_t budget = 4 * line.size() + 64;
    FoldedCharCursor starts(line.substr(0, lastStart + 1), find.front());
    for (std::size_t pos = from; pos <= lastStart; ++pos) {
        pos = starts.next(pos);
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

std::size_t passWorkBudget(std::size_t lineLength, std::string_view find,
                           std::string_view replacement, std::size_t maxLineSize)
{
    constexpr std::size_t kSlack = 64 * 1024;
    constexpr std::size_t kNoLimit = std::numeric_limits<std::size_t>::max();
    const std::size_t perChange = find.size() + replacement.size();
    if (replacement.size() > find.size() && maxLineSize != kNoLimit) {
        // One change more than fit: the pass then stops for the room rather than the work.
        const std::size_t changes =
            (maxLineSize - std::min(lineLength, maxLineSize)) / (replacement.size() - find.size()) +
            1;
        return changes > kNoLimit / perChange ? kNoLimit : changes * perChange;
    }
    std::size_t budget = perChange * (lineLength + kSlack);
    if (replacement.size() == find.size()) {
        const std::size_t sorted = std::min(lineLength, kSlack);
        budget += 2 * sorted * sorted;
    }
    return budget;
}

std::size_t replaceEveryOccurrence(std::string &line, std::string_view find,
                                   std::string_view replacement)
{
    return replaceEveryOccurrence(line, find, replacement,
                                  PassLimits{passWorkBudget(line.size(), find, replacement)})
        .replacements;
}

PassOutcome replaceEveryOccurrence(std::string &line, std::string_view find,
                                   std::string_view replacement, const PassLimits &limits)
{
    PassOutcome outcome;
    std::size_t next = findFolded(line, find);
    if (next == std::string_view::npos)
        return outcome;

    const std::size_t n = find.size();
    const PrefixFunction fail(find);
    const bool resumeAfterInsert =
        replacement.size() >= n && findFolded(replacement, find) != std::string_view::npos;
    const std::size_t maxReplacements = limits.work / (n + replacement.size());
    std::size_t allowance = maxReplacements;
    // Every change grows the line by the same amount, so its size is known without looking.
    const std::size_t growth = replacement.size() > n ? replacement.size() - n : 0;
    std::size_t size = line.size();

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
    FoldedCharCursor starts(line, find.front());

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
                const std::size_t candidate = starts.next(next);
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
        // Out of work, or before a change that would overgrow the line, the pass stops: the
        // outcome says which.
        outcome.tooLarge =
            allowance > 0 && growth > limits.maxLineSize - std::min(size, limits.maxLineSize);
        outcome.outOfWork = allowance == 0;
        if (outcome.outOfWork || outcome.tooLarge) {
            putAll(std::string(pushedBack.rbegin(), pushedBack.rend()));
            putAll(std::string_view(line).substr(next));
            next = line.size();
            break;
        }
        --allowance;
        size += growth;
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
    outcome.replacements = maxReplacements - allowance;
    return outcome;
}

} // namespace engine
