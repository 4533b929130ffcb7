#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace engine {

/// The most bytes that a run lets the lines of a document of `inputBytes` grow to: 64 times
/// their size plus 64 MB. No realistic table comes near it; one whose rows feed on their own
/// output (a line joined again and again, or a row that keeps re-forming its find text)
/// reaches it within seconds instead of exhausting memory.
constexpr std::uint64_t textSizeLimit(std::uint64_t inputBytes)
{
    return 64 * inputBytes + (std::uint64_t{64} << 20);
}

/// A run stopped at a row of the replacement table, on a line it could not finish. The
/// document is left as it was before the run in working-copy mode, and as far as the run got
/// in live mode.
class RunStoppedError : public std::runtime_error
{
public:
    /// `line` and `row` count from 1: the document's line the run was working on and the
    /// table's data row.
    RunStoppedError(std::int64_t line, std::int64_t row, const std::string &what);

    std::int64_t line() const { return m_line; }
    std::int64_t row() const { return m_row; }

private:
    std::int64_t m_line;
    std::int64_t m_row;
};

/// A run stopped because a row of the replacement table would have made the document's text
/// larger than textSizeLimit().
class TextTooLargeError : public RunStoppedError
{
public:
    TextTooLargeError(std::int64_t line, std::int64_t row, std::uint64_t limit);

    std::uint64_t limit() const { return m_limit; }

private:
    std::uint64_t m_limit;
};

/// A run stopped because a row of the replacement table ran out of its work budget
/// (passWorkBudget()) on a line before it ended: it keeps changing the line without making
/// it longer, as a row that sorts a long line does.
class PassOutOfWorkError : public RunStoppedError
{
public:
    PassOutOfWorkError(std::int64_t line, std::int64_t row);
};

} // namespace engine
