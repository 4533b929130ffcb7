#include "textblocks.h"

#include "linebreaks.h"

namespace engine {

std::vector<std::string> splitIntoBlocks(std::string_view bytes)
{
    std::vector<std::string> blocks;
    for (std::size_t start = 0; start < bytes.size();) {
        const LineSpan line = lineAt(bytes, start);
        blocks.emplace_back(line.text);
        start = line.next;
    }
    // The piece after a final break, or the one piece of the empty text.
    if (bytes.empty() || bytes.back() == '\r' || bytes.back() == '\n')
        blocks.emplace_back();
    return blocks;
}

std::string joinBlocks(const std::vector<std::string> &blocks)
{
    std::size_t size = 0;
    for (const std::string &block : blocks)
        size += block.size() + 2;
    std::string text;
    text.reserve(size);
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        if (i > 0)
            text += "\r\n";
        text += blocks[i];
    }
    return text;
}

} // namespace engine
