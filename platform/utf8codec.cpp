/*
 * Converts between UTF-8 bytes and UTF-16 text without losing bytes that are not valid UTF-8. Such
 * bytes, and those of characters that would split a block, are held in the text as escapes, which
 * are low surrogates standing alone, and encoding turns each escape back into its byte.
 * encodeUtf8() and utf8Length() both run on forEachByte(), so the length counted is the length
 * written.
 */
#include "utf8codec.h"

#include "engine/textencoding.h"

namespace platform {

namespace {

constexpr char16_t kEscapeBase = 0xDC00; // byte b (0x80..0xFF) is kept as U+DC00 + b

// Bytes below 0x80 are never escaped, so U+DC41 is no escape and is encoded as "?".
bool isEscape(char16_t unit)
{
    return unit >= kEscapeBase + 0x80 && unit <= kEscapeBase + 0xFF;
}

// Qt's text documents use these characters as paragraph and frame boundaries, so they cannot stand
// inside a block as themselves.
bool splitsABlock(char32_t code)
{
    return code == 0x2029 || code == 0xFDD0 || code == 0xFDD1;
}

bool isPairAt(QStringView text, qsizetype at)
{
    return text[at].isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate();
}

// Calls `byte` for each byte that `text` becomes.
template <typename ByteSink> void forEachByte(QStringView text, ByteSink &&byte)
{
    std::string sequence;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (unit < 0x80) {
            byte(static_cast<char>(unit));
            continue;
        }
        char32_t code = unit;
        // Pairs are tested first and both halves consumed, because a low half can look like an
        // escape: U+1F480 is D83D DC80, and DC80 alone would become byte 0x80.
        if (isPairAt(text, i)) {
            code = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        } else if (isEscape(unit)) {
            byte(static_cast<char>(unit - kEscapeBase));
            continue;
        } else if (QChar::isSurrogate(unit)) {
            byte('?');
            continue;
        }
        sequence.clear();
        engine::appendUtf8(sequence, code);
        for (const char c : sequence)
            byte(c);
    }
}

} // namespace

QString decodeUtf8(std::string_view bytes)
{
    QString text;
    // Enough for the whole result, as no sequence gives more units than it has bytes.
    text.reserve(static_cast<qsizetype>(bytes.size()));
    const auto escape = [&text](std::string_view raw) {
        for (const char c : raw)
            text += QChar(static_cast<char16_t>(kEscapeBase + static_cast<unsigned char>(c)));
    };
    for (std::size_t at = 0; at < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[at]);
        if (lead < 0x80) {
            text += QChar(static_cast<char16_t>(lead));
            ++at;
            continue;
        }
        const std::size_t length = engine::utf8SequenceLength(bytes, at);
        // Only one byte is escaped and reading resumes at the next, so a good character after a
        // bad byte survives: FF 41 becomes U+DCFF and "A".
        if (length == 0) {
            escape(bytes.substr(at, 1));
            ++at;
            continue;
        }
        const char32_t code = engine::utf8CodePoint(bytes, at, length);
        if (splitsABlock(code)) {
            // Each byte of the sequence gets its own escape: U+2029, bytes E2 80 A9, becomes
            // U+DCE2 U+DC80 U+DCA9.
            escape(bytes.substr(at, length));
        } else if (QChar::requiresSurrogates(code)) {
            text += QChar(QChar::highSurrogate(code));
            text += QChar(QChar::lowSurrogate(code));
        } else {
            text += QChar(static_cast<char16_t>(code));
        }
        at += length;
    }
    return text;
}

std::string encodeUtf8(QStringView text)
{
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    forEachByte(text, [&bytes](char c) { bytes += c; });
    return bytes;
}

std::size_t utf8Length(QStringView text)
{
    std::size_t length = 0;
    forEachByte(text, [&length](char) { ++length; });
    return length;
}

// `character` must not be empty, since its first unit is read unchecked.
bool holdsInUtf8(QStringView character)
{
    if (character.size() == 2)
        return isPairAt(character, 0);
    const char16_t unit = character[0].unicode();
    // An escape counts as held because it gives its byte back; any other lone surrogate would
    // become "?".
    return !QChar::isSurrogate(unit) || isEscape(unit);
}

} // namespace platform
