#include "bytetext.h"

#include <algorithm>

namespace engine {

namespace {
bool isBlankByte(char c)
{
    return static_cast<unsigned char>(c) <= 32;
}
} // namespace

bool equalIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return searchFold(x) == searchFold(y); });
}

bool isBlank(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), isBlankByte);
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
    std::size_t end = line.size();
    while (end > 0 && isBlankByte(line[end - 1]))
        --end;
    line.resize(end);
}

void trimLeft(std::string &line)
{
    std::size_t begin = 0;
    while (begin < line.size() && isBlankByte(line[begin]))
        ++begin;
    line.erase(0, begin);
}

} // namespace engine
