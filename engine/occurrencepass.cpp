#include "occurrencepass.h"

#include "bytetext.h"

#include <cstring>
#include <vector>

namespace engine {

namespace {

std::vector<std::size_t> prefixFunction(std::string_view pattern)
{
    std::vector<std::size_t> fail(pattern.size(), 0);
    for (std::size_t i = 1, k = 0; i < pattern.size(); ++i) {
        while (k > 0 && pattern[i] != pattern[k])
            k = fail[k - 1];
        if (pattern[i] == pattern[k])
            ++k;
        fail[i] = k;
    }
    return fail;
}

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
    const std::vector<std::size_t> fail = prefixFunction(find);
    std::size_t state = 0;
    for (std::size_t i = from; i < line.size(); ++i) {
        const char c = searchFold(line[i]);
        while (state > 0 && find[state] != c)
            state = fail[state - 1];
        if (find[state] == c && ++state == find.size())
            return i + 1 - find.size();
    }
    return std::string_view::npos;
}

} // namespace

std::size_t findFolded(std::string_view line, std::string_view find, std::size_t from)
{
    if (find.empty() || line.size() < find.size())
        return std::string_view::npos;
    const char first = find.front();
    const std::size_t lastStart = line.size() - find.size();
    // Candidates are found with memchr; should verifying them cost more than a few times the
    // line's length (a pathological pattern), the search goes on as a linear KMP scan.
    std::size_t budget = 4 * line.size() + 64;
    std::size_t pos = from;
    while (pos <= lastStart) {
        if (isAsciiLetter(first)) {
            while (pos <= lastStart && searchFold(line[pos]) != first)
                ++pos;
            if (pos > lastStart)
                return std::string_view::npos;
        } else {
            const void *hit = std::memchr(line.data() + pos, first, lastStart - pos + 1);
            if (hit == nullptr)
                return std::string_view::npos;
            pos = static_cast<std::size_t>(static_cast<const char *>(hit) - line.data());
        }
        if (equalsFolded(line.data() + pos, find))
            return pos;
        if (find.size() > budget)
            return findFoldedKmp(line, find, pos + 1);
        budget -= find.size();
        ++pos;
    }
    return std::string_view::npos;
}

void replaceEveryOccurrence(std::string &line, std::string_view find, std::string_view replacement)
{
    replaceEveryOccurrence(line, find, replacement, line.size() + kReplacementAllowance);
}

void replaceEveryOccurrence(std::string &line, std::string_view find, std::string_view replacement,
                            std::size_t maxReplacements)
{
    if (findFolded(line, find) == std::string_view::npos)
        return;

    const std::size_t n = find.size();
    const std::vector<std::size_t> fail = prefixFunction(find);
    const bool resumeAfterInsert = searchForm(replacement).find(find) != std::string::npos;
    std::size_t allowance = maxReplacements;

    // A stack machine over the line: `out` never holds an occurrence, so the first one that
    // completes at its end is the first one of the whole line. A replacement goes back on
    // the input, where it is matched again together with the text that follows it.
    std::string out;
    out.reserve(line.size());
    std::vector<std::size_t> states{0}; // states[k]: KMP state after out[0, k)
    states.reserve(line.size() + 1);
    std::string pushedBack; // input that precedes line[next], in reverse order
    std::size_t next = 0;

    for (;;) {
        char c;
        if (!pushedBack.empty()) {
            c = pushedBack.back();
            pushedBack.pop_back();
        } else if (next < line.size()) {
            c = line[next++];
        } else {
            break;
        }
        out.push_back(c);
        const char folded = searchFold(c);
        std::size_t state = states.back();
        while (state > 0 && find[state] != folded)
            state = fail[state - 1];
        if (find[state] == folded)
            ++state;
        if (state < n) {
            states.push_back(state);
            continue;
        }
        if (allowance == 0) {
            out.append(pushedBack.rbegin(), pushedBack.rend());
            out.append(line, next);
            break;
        }
        --allowance;
        out.resize(out.size() - n);
        states.resize(out.size() + 1);
        if (resumeAfterInsert) {
            // No occurrence may begin inside or before the inserted text.
            out.append(replacement);
            states.resize(out.size() + 1, 0);
        } else {
            pushedBack.append(replacement.rbegin(), replacement.rend());
        }
    }
    line = std::move(out);
}

} // namespace engine
