#pragma once

#include "engine/textencoding.h"

#include <QString>
#include <QStringView>

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

/// A document's bytes as the editor's text in `encoding`; encoding the result gives the bytes
/// back unchanged (see decodeCp1251 and decodeUtf8).
QString decodeText(engine::TextEncoding encoding, std::string_view bytes);

/// The editor's text as bytes in `encoding`; a character that the encoding cannot hold
/// becomes "?".
std::string encodeText(engine::TextEncoding encoding, QStringView text);

/// The number of bytes encodeText gives.
std::size_t encodedLength(engine::TextEncoding encoding, QStringView text);

/// True when `character` (one unit, or a surrogate pair) is held by `encoding` as itself.
bool holdsCharacter(engine::TextEncoding encoding, QStringView character);

/// The encoding's name as the window shows it: "Windows-1251" or "UTF-8".
QString encodingName(engine::TextEncoding encoding);

} // namespace platform
