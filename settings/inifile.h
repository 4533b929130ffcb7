#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace settings {

// The INI layout of the settings file, on its raw bytes (Windows-1251, never transcoded):
// - a UTF-8 byte-order mark at the very start is skipped when reading and kept when writing;
// - a line ends at LF; a CR right before that LF belongs to the line end, any other CR is data;
// - a section starts at a line whose first non-blank byte is "[" and that holds a "]"; its name
//   is the text between them without surrounding blanks; it runs up to the next such line;
// - inside a section, a line holding "=" is a key: its name is the text before the first "="
//   without surrounding blanks, its value is every byte after that "=" up to the line end;
// - names compare ignoring the case of ASCII letters only; the first matching section and the
//   first matching key in it are the ones read and written;
// - any other line (blank, comment, text before the first section) is kept but never read.

/// The value of `key` in `section` of the INI text `content`: exactly the bytes after the key's
/// first "=" up to its line end, nothing trimmed, as a view into `content`. Nothing when the
/// section or the key is absent; an empty view when the key is present with an empty value.
std::optional<std::string_view> findIniValue(std::string_view content, std::string_view section,
                                             std::string_view key);

/// True when `content` has a header line of `section` (names compared as above).
bool hasIniSection(std::string_view content, std::string_view section);

/// `content` with `key` in `section` set to `value`, every other byte kept. An existing key's
/// value is replaced in place, keeping the key's spelling and its line end. A missing key is
/// added as "key=value" right after the section's last non-blank line; a missing section is
/// added at the end of the text. Added lines end in CR LF, and a last line without a line end
/// gets CR LF before anything is added after it. `value` must hold no CR or LF.
std::string withIniValue(std::string_view content, std::string_view section, std::string_view key,
                         std::string_view value);

/// Why `content` is not an INI text holding `section`, or nothing when it is: for a settings
/// file that a search found, which may be anything a user left under that name. It is when
/// it holds no NUL byte, has the section, and each of its lines is blank, a comment (first
/// non-blank byte ";" or "#"), a section's header or holds "=". The reason reads on from
/// "it" ("it has no [Quorvel] section", "line 3 is neither a section, a key nor a comment").
std::optional<std::string> iniLayoutFault(std::string_view content, std::string_view section);

} // namespace settings
