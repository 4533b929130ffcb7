#pragma once

#include <QString>
#include <QStringView>

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

/// UTF-8 bytes as the editor's text, every byte kept: a well-formed sequence becomes its
/// character, and each byte that is not part of one becomes U+DC80 + (byte - 0x80), a lone
/// surrogate that no text read from UTF-8 can hold. The characters that would split an editor
/// block (U+2029 and the noncharacters U+FDD0 and U+FDD1, which the text document takes for
/// paragraph and frame breaks) are kept as their bytes in the same way, so a line stays one
/// block. encodeUtf8(decodeUtf8(bytes)) == bytes for all bytes.
QString decodeUtf8(std::string_view bytes);

/// The editor's text as UTF-8: U+DC80..U+DCFF standing alone become their bytes again; any
/// other surrogate that stands alone becomes "?".
std::string encodeUtf8(QStringView text);

/// The number of bytes encodeUtf8 gives for `text`.
std::size_t utf8Length(QStringView text);

/// True when `character` (one unit, or a surrogate pair) becomes its own bytes in
/// encodeUtf8, rather than "?".
bool holdsInUtf8(QStringView character);

} // namespace platform
