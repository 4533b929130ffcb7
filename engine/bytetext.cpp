/*
 * Compares, folds and trims whole strings through the header's fold table and blank counters, so
 * bytes from 128 up are neither folded nor taken as blank.
 */
#include "bytetext.h"

#include <algorithm>

namespace engine {

bool equalIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return searchFold(x) == searchFold(y); });
}

bool isBlank(std::string_view text)
{
    return leadingBlanks(text) == text.size();
}

std::string searchForm(std::string_view text)
{
    std::string folded(text);
    for (char &c : folded)
        c = searchFold(c);
    return folded;
}

void trimRight(std::string &line)
{
    // The count is at most the size, so a blank line ends up empty.
    line.resize(line.size() - trailingBlanks(line));
}

void trimLeft(std::string &line)
{
    line.erase(0, leadingBlanks(line));
}

} // namespace engine
