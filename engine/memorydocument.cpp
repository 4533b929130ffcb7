/*
 * Holds a text as a list of blocks and edits it as numbered lines. The line operations check their
 * index against count(), which leaves out an empty last block, and then reach the text through
 * block() or bring the gap to the place of the change with moveGapTo(). Although const, text()
 * moves blocks between the two mutable vectors, so it ends references from block() and must not
 * run beside another reader.
 */
#include "memorydocument.h"

#include "textblocks.h"

#include <algorithm>
#include <utility>

namespace engine {

MemoryDocument::MemoryDocument(std::vector<std::string> blocks)
{
    setBlocks(std::move(blocks));
}

MemoryDocument MemoryDocument::fromText(std::string_view bytes)
{
    return MemoryDocument(splitIntoBlocks(bytes));
}

int MemoryDocument::blockCount() const
{
    return static_cast<int>(m_before.size() + m_after.size());
}

// Moves one block per step. The index must lie in 0 to blockCount(), or a loop would take back()
// of an empty vector.
void MemoryDocument::moveGapTo(int index) const
{
    while (static_cast<int>(m_before.size()) > index) {
        m_after.push_back(std::move(m_before.back()));
        m_before.pop_back();
    }
    while (static_cast<int>(m_before.size()) < index) {
        m_before.push_back(std::move(m_after.back()));
        m_after.pop_back();
    }
}

const std::string &MemoryDocument::block(int index) const
{
    if (index < static_cast<int>(m_before.size()))
        return m_before[static_cast<std::size_t>(index)];
    // With m_before {a, b} and m_after {d, c}, index 3 gives 2 - 1 - (3 - 2) = 0, which is d.
    return m_after[m_after.size() - 1 -
                   static_cast<std::size_t>(index - static_cast<int>(m_before.size()))];
}

std::string &MemoryDocument::block(int index)
{
    return const_cast<std::string &>(std::as_const(*this).block(index));
}

bool MemoryDocument::lastBlockEmpty() const
{
    return block(blockCount() - 1).empty();
}

int MemoryDocument::count() const
{
    // Blocks {"a", ""} make one line, {"a", "b"} two, and a single empty block none.
    return blockCount() - (lastBlockEmpty() ? 1 : 0);
}

std::string MemoryDocument::line(int index) const
{
    if (index < 0 || index >= count())
        return {};
    return block(index);
}

void MemoryDocument::put(int index, std::string_view text)
{
    if (index < 0 || index >= count())
        return;
    // As in the editor, a CR LF in the text ends a line: the rest goes on as new lines.
    std::size_t lineBreak = text.find("\r\n");
    if (lineBreak == std::string_view::npos) {
        block(index).assign(text);
        return;
    }
    // With the gap just past the line, it is m_before.back(), and the new lines are appended after
    // it without shifting later blocks.
    moveGapTo(index + 1);
    m_before.back().assign(text.substr(0, lineBreak));
    while (lineBreak != std::string_view::npos) {
        const std::size_t start = lineBreak + 2;
        lineBreak = text.find("\r\n", start);
        m_before.emplace_back(text.substr(start, lineBreak == std::string_view::npos
                                                     ? std::string_view::npos
                                                     : lineBreak - start));
    }
}

void MemoryDocument::remove(int index)
{
    if (index < 0 || index >= count())
        return;
    if (index + 1 == blockCount()) {
        // The last line has no break after it: its text goes, the break before it stays.
        block(index).clear();
        return;
    }
    // The line is now m_after.back(); the check above ensures that another block remains.
    moveGapTo(index);
    m_after.pop_back();
}

void MemoryDocument::replaceAll(std::vector<std::string> lines)
{
    // The added empty block is the one count() leaves out, so an empty last line given here still
    // counts.
    lines.emplace_back();
    setBlocks(std::move(lines));
}

std::vector<std::string> MemoryDocument::copyLines() const
{
    std::vector<std::string> lines;
    lines.reserve(static_cast<std::size_t>(count()));
    for (int i = 0; i < count(); ++i)
        lines.push_back(block(i));
    return lines;
}

std::vector<std::string> MemoryDocument::blocks() const
{
    std::vector<std::string> all(m_before);
    all.insert(all.end(), m_after.rbegin(), m_after.rend());
    return all;
}

void MemoryDocument::setBlocks(std::vector<std::string> blocks)
{
    // lastBlockEmpty() reads block blockCount() - 1, so one block must exist.
    if (blocks.empty())
        blocks.emplace_back();
    std::reverse(blocks.begin(), blocks.end());
    m_before.clear();
    m_after = std::move(blocks);
}

std::uint64_t MemoryDocument::wholeTextLength() const
{
    std::uint64_t length = 0;
    const int lines = count();
    for (int i = 0; i < lines; ++i)
        length += block(i).size() + 2;
    return length;
}

std::string MemoryDocument::text() const
{
    // With the gap at the end every block stands in order in m_before.
    moveGapTo(blockCount());
    return joinBlocks(m_before);
}

} // namespace engine
