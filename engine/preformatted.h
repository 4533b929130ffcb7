#pragma once

#include <cstddef>
#include <string_view>

namespace engine {

/// The blocks whose text a browser shows as it stands: spaces, line breaks and all.
enum class PreformattedBlock { None, Pre, Textarea };

/// The block whose opening tag begins at text[at] ("<pre" or "<textarea", capitals folded,
/// followed by no further tag-name byte), or None.
PreformattedBlock blockOpensAt(std::string_view text, std::size_t at);

/// True when the closing tag of `block` ("</pre" or "</textarea", likewise) begins at text[at].
bool blockClosesAt(std::string_view text, std::size_t at, PreformattedBlock block);

/// Where the next opening tag of a block begins at or after `from`, with the block in
/// `block`; npos when the text holds none.
std::size_t findBlockOpening(std::string_view text, std::size_t from, PreformattedBlock &block);

/// Where `block`, open at `from`, ends: just after the '>' of its closing tag, or after the
/// closing tag's name when its '>' is not in the text; npos when the text does not close it.
std::size_t findBlockEnd(std::string_view text, std::size_t from, PreformattedBlock block);

} // namespace engine
