#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// The pieces of the bytes between line breaks, as lineAt() finds them: CR LF, a lone CR and a
/// lone LF each end one piece, and every other byte (NUL included) is kept. Text ending with a
/// break gives an empty last piece; the empty text gives one empty piece.
std::vector<std::string> splitIntoBlocks(std::string_view bytes);

/// The blocks joined with CR LF, nothing before the first or after the last.
std::string joinBlocks(const std::vector<std::string> &blocks);

} // namespace engine
