#include "textlimit.h"

#include <string>

namespace engine {

TextTooLargeError::TextTooLargeError(std::int64_t line, std::int64_t row, std::uint64_t limit)
    : std::runtime_error("line " + std::to_string(line) + ", table row " + std::to_string(row) +
                         " would make the text larger than " + std::to_string(limit) + " bytes"),
      m_line(line), m_row(row), m_limit(limit)
{}

} // namespace engine
