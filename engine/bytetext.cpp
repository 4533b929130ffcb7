#include "bytetext.h"

#include <algorithm>

namespace engine {

namespace {
bool isBlankByte(char c)
{
    return static_cast<unsigned char>(c) <= 32;
}
} // namespace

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
