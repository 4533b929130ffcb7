#pragma once

#include <cstdint>
#include <stdexcept>

namespace engine {

/// The most bytes that a run lets the lines of a document of `inputBytes` grow to: 64 times
/// their size plus 64 MB. No realistic table comes near it; one whose rows feed on their own
/// output (a line joined again and again, or a row that keeps re-forming its find text)
/// reaches it within seconds instead of exhausting memory.
constexpr std::uint64_t textSizeLimit(std::uint64_t inputBytes)
{
    return 64 * inputBytes + (std::uint64_t{64} << 20);
}

/// A run stopped because a row of the replacement table would have made the document's text
/// larger than textSizeLimit(). The document is left as it was before the run in
/// working-copy mode, and as far as the run got in live mode.
class TextTooLargeError : public std::runtime_error
{
public:
    /// `line` and `row` count from 1: the document's line the run was working on and the
    /// table's data row.
    TextTooLargeError(std::int64_t line, std::int64_t row, std::uint64_t limit);

    std::int64_t line() const { return m_line; }
    std::int64_t row() const { return m_row; }
    std::uint64_t limit() const { return m_limit; }

private:
    std::int64_t m_line;
    std::int64_t m_row;
    std::uint64_t m_limit;
};

} // namespace engine
