#include "textlimit.h"

#include <string>

namespace engine {

RunStoppedError::RunStoppedError(std::int64_t line, std::int64_t row, const std::string &what)
    : std::runtime_error("line " + std::to_string(line) + ", table row " + std::to_string(row) +
                         " " + what),
      m_line(line), m_row(row)
{}

TextTooLargeError::TextTooLargeError(std::int64_t line, std::int64_t row, std::uint64_t limit)
    : RunStoppedError(line, row,
                      "would make the text larger than " + std::to_string(limit) + " bytes"),
      m_limit(limit)
{}

PassOutOfWorkError::PassOutOfWorkError(std::int64_t line, std::int64_t row)
    : RunStoppedError(line, row, "does not end within its work budget")
{}

} // namespace engine
