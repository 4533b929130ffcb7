#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// How a document's bytes stand for characters. The run itself works on bytes and does not
/// care; the editor's view of the text and the replacement table's texts do.
enum class TextEncoding {
    Windows1251,
    Utf8,
};

/// The encoding a user asks for: decided from the bytes, or one given encoding.
enum class EncodingRequest {
    Auto,
    Windows1251,
    Utf8,
};

/// Which step of the choice settled a document's encoding.
enum class EncodingReason {
    Requested,     ///< the user asked for this one
    NotUtf8,       ///< bytes that are not valid UTF-8
    ByteOrderMark, ///< a UTF-8 byte-order mark
    Declaration,   ///< a meta tag declaring charset utf-8
    MultiByteText, ///< valid UTF-8 holding a multi-byte sequence
    AsciiOnly,     ///< nothing said UTF-8 (ASCII only, the empty text)
};

struct EncodingChoice
{
    TextEncoding encoding;
    EncodingReason reason;
};

/// The UTF-8 byte-order mark.
inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

/// How far into a page a charset declaration is looked for.
inline constexpr std::size_t kDeclarationWindow = 4096;

/// The encoding of a document's bytes, in this order:
///  1. bytes that are not valid UTF-8 are Windows-1251, so that no byte is ever lost;
///  2. a UTF-8 byte-order mark means UTF-8;
///  3. a UTF-8 charset declaration in a meta tag that starts in the first 4 KB means UTF-8
///     (see declaresUtf8);
///  4. text holding at least one multi-byte UTF-8 sequence means UTF-8;
///  5. everything else (ASCII only, the empty text) is Windows-1251.
TextEncoding detectEncoding(std::string_view bytes);

/// The encoding that `request` gives for these bytes: detectEncoding for Auto, else the one
/// asked for.
TextEncoding chooseEncoding(std::string_view bytes, EncodingRequest request);

/// chooseEncoding, with the step that settled it.
EncodingChoice chooseEncodingWithReason(std::string_view bytes, EncodingRequest request);

/// True when a meta tag starting in the first kDeclarationWindow bytes declares the charset
/// UTF-8: an attribute `charset=utf-8` (`<meta charset="utf-8">`) or the same inside another
/// attribute's value (`content="text/html; charset=utf-8"`). Letters match in any case,
/// blanks may stand around "=", the value may be quoted with ' or ", and "utf8" counts too.
bool declaresUtf8(std::string_view bytes);

/// A charset that a meta tag names: its label as written and where the label begins.
struct CharsetDeclaration
{
    std::string_view label;
    std::size_t offset;
};

/// Every charset named in a meta tag starting in the first kDeclarationWindow bytes, in the
/// order written, by the rule of declaresUtf8; the label is its whole run of letters, digits,
/// '-' and '_', ending within the window.
std::vector<CharsetDeclaration> charsetDeclarations(std::string_view bytes);

/// The first of charsetDeclarations() that names neither UTF-8 nor Windows-1251 ("cp1251",
/// "x-cp1251"): a page the rules and the table read in an encoding it is not in.
std::optional<CharsetDeclaration> foreignCharsetDeclaration(std::string_view bytes);

/// Length of the well-formed UTF-8 sequence at `at` (1 to 4), or 0 when the bytes there are
/// not one: a stray continuation byte, an overlong form, a surrogate, a value above U+10FFFF
/// or a sequence cut short. Needs `at < bytes.size()`.
std::size_t utf8SequenceLength(std::string_view bytes, std::size_t at);

/// The code point of the well-formed sequence of `length` bytes at `at`.
char32_t utf8CodePoint(std::string_view bytes, std::size_t at, std::size_t length);

/// True when every byte belongs to a well-formed UTF-8 sequence (the empty text included). A
/// text of two pieces or more is checked a piece at a time on the shared pool.
bool isValidUtf8(std::string_view bytes);

/// The bytes of the pieces isValidUtf8 checks on the pool, about.
inline constexpr std::size_t kUtf8CheckPieceBytes = std::size_t{1} << 20;

/// The character of each Windows-1251 byte. 0x98, undefined in the code page, stands for
/// U+0098, so every byte has a character of its own.
extern const std::array<char16_t, 256> kWindows1251Characters;

/// The UTF-8 form of a code point (at most U+10FFFF, no surrogate) appended to `out`.
void appendUtf8(std::string &out, char32_t codePoint);

/// Windows-1251 bytes as the same characters in UTF-8; ASCII stays as it is.
std::string windows1251ToUtf8(std::string_view bytes);

} // namespace engine
