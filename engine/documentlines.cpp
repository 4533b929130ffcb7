/*
 * Derives the copied lines, the joined text and the length from blocks() alone.
 */
#include "documentlines.h"

#include "textblocks.h"

namespace engine {

std::vector<std::string> DocumentLines::copyLines() const
{
    std::vector<std::string> lines = blocks();
    if (!lines.empty() && lines.back().empty())
        lines.pop_back();
    return lines;
}

std::string DocumentLines::text() const
{
    return joinBlocks(blocks());
}

std::uint64_t DocumentLines::wholeTextLength() const
{
    std::uint64_t length = 0;
    // A last line without a break counts its 2 as well: "a" gives 3, just as "a" CR LF does.
    for (const std::string &text : copyLines())
        length += text.size() + 2;
    return length;
}

} // namespace engine
