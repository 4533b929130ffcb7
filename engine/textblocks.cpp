#include "textblocks.h"

namespace engine {

std::vector<std::string> splitIntoBlocks(std::string_view bytes)
{
    std::vector<std::string> blocks;
    std::size_t start = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c != '\r' && c != '\n')
            continue;
        blocks.emplace_back(bytes.substr(start, i - start));
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    blocks.emplace_back(bytes.substr(start));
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
