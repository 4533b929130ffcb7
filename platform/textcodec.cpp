/*
 * Passes each operation to the codec of the given encoding: Utf8 goes to the UTF-8 functions, any
 * other value is treated as Windows-1251. encodedLength() has to count by the same rules as
 * encodeText() writes.
 */
#include "textcodec.h"

#include "cp1251codec.h"
#include "utf8codec.h"

namespace platform {

QString decodeText(engine::TextEncoding encoding, std::string_view bytes)
{
    if (encoding == engine::TextEncoding::Utf8)
        return decodeUtf8(bytes);
    return decodeCp1251(bytes);
}

std::string encodeText(engine::TextEncoding encoding, QStringView text)
{
    if (encoding == engine::TextEncoding::Utf8)
        return encodeUtf8(text);
    return encodeCp1251(text);
}

std::size_t encodedLength(engine::TextEncoding encoding, QStringView text)
{
    if (encoding == engine::TextEncoding::Utf8)
        return utf8Length(text);
    // One byte per character; a surrogate pair becomes one "?".
    std::size_t length = static_cast<std::size_t>(text.size());
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        // Only a high half directly followed by a low one is a pair; a lone half keeps its own
        // byte.
        if (text[i].isHighSurrogate() && text[i + 1].isLowSurrogate()) {
            --length;
            ++i;
        }
    }
    return length;
}

bool holdsCharacter(engine::TextEncoding encoding, QStringView character)
{
    if (encoding == engine::TextEncoding::Utf8)
        return holdsInUtf8(character);
    // encodeCp1251Char gives '?' for a real question mark and for a failure alike, so the question
    // mark is accepted first. A surrogate pair has two units and is not held.
    return character.size() == 1 && (character[0] == u'?' || encodeCp1251Char(character[0]) != '?');
}

QString encodingName(engine::TextEncoding encoding)
{
    if (encoding == engine::TextEncoding::Utf8)
        return QStringLiteral("UTF-8");
    return QStringLiteral("Windows-1251");
}

} // namespace platform
