#pragma once

#include "documentlines.h"

namespace engine {

/// DocumentLines held in memory, for the command line and the tests.
///
/// The blocks are kept around a movable gap, so the run's walk from the first line to the
/// last, with its removals at the current line, costs constant time per step.
class MemoryDocument : public DocumentLines
{
public:
    MemoryDocument() = default;
    explicit MemoryDocument(std::vector<std::string> blocks);

    /// The document whose text is these bytes, split at CR LF, CR and LF.
    static MemoryDocument fromText(std::string_view bytes);

    int count() const override;
    std::string line(int index) const override;
    void put(int index, std::string_view text) override;
    void remove(int index) override;
    void replaceAll(std::vector<std::string> lines) override;
    std::vector<std::string> copyLines() const override;
    std::vector<std::string> blocks() const override;
    void setBlocks(std::vector<std::string> blocks) override;
    std::uint64_t wholeTextLength() const override;

    std::string text() const override;

private:
    int blockCount() const;
    const std::string &block(int index) const;
    std::string &block(int index);
    void moveGapTo(int index) const;
    bool lastBlockEmpty() const;

    // Blocks [0, gap) live in m_before in order; blocks [gap, end) in m_after in reverse
    // order, so the block at the gap is m_after.back(). There is always at least one block.
    mutable std::vector<std::string> m_before;
    mutable std::vector<std::string> m_after{std::string()};
};

} // namespace engine
