#pragma once

#include <QString>
#include <QStringView>

#include <string>
#include <string_view>

namespace platform {

/// Windows-1251 bytes as text; every byte 0..255 has a character (0x98, undefined in the code
/// page, maps to U+0098), so encoding the result gives the bytes back unchanged.
QString decodeCp1251(std::string_view bytes);

/// Text as Windows-1251 bytes; a character the code page cannot hold becomes "?" (a
/// surrogate pair counts as one character).
std::string encodeCp1251(QStringView text);

/// Encodes one character; '?' when the code page cannot hold it.
char encodeCp1251Char(QChar c);

} // namespace platform
