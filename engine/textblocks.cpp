#include "textblocks.h"

#include "linebreaks.h"
#include "workpool.h"

#include <algorithm>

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
    if (blocks.empty())
        return text;
    size -= 2;
    // A long text is copied in parts on the pool, each block at its place.
    constexpr std::size_t kPartBytes = std::size_t(1) << 20;
    const std::size_t parts = std::clamp<std::size_t>(
        size / kPartBytes, 1,
        std::min<std::size_t>(WorkPool::shared().helperCount() + 1, blocks.size()));
    text.resize(size);
    std::vector<std::size_t> starts(parts + 1); // each part's first block, and where it goes
    std::vector<std::size_t> places(parts + 1);
    for (std::size_t part = 0, block = 0, at = 0; part <= parts; ++part) {
        const std::size_t first = blocks.size() * part / parts;
        for (; block < first; ++block)
            at += blocks[block].size() + 2;
        starts[part] = first;
        places[part] = at;
    }
    workInPieces(parts, [&](std::size_t part) {
        char *out = text.data() + places[part];
        for (std::size_t i = starts[part]; i < starts[part + 1]; ++i) {
            out = std::copy(blocks[i].begin(), blocks[i].end(), out);
            if (i + 1 < blocks.size())
                *out++ = '\r', *out++ = '\n';
        }
    });
    return text;
}

} // namespace engine
