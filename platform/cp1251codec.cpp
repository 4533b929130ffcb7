/*
 * Converts between UTF-16 text and Windows-1251 bytes by table lookup. Both directions use one set
 * of tables, filled from engine::kWindows1251Characters on first use and only read afterwards.
 */
#include "cp1251codec.h"

#include "engine/textencoding.h"

#include <array>

namespace platform {

namespace {

// A zero in fromUnicode stands for byte 0 as well as for a unit without an entry; mapped tells the
// two apart.
struct Cp1251Tables
{
    std::array<char16_t, 256> toUnicode{};
    std::array<unsigned char, 65536> fromUnicode{};
    std::array<bool, 65536> mapped{};

    Cp1251Tables()
    {
        for (int byte = 0; byte < 256; ++byte) {
            const char16_t unit = engine::kWindows1251Characters[byte];
            toUnicode[byte] = unit;
            fromUnicode[unit] = static_cast<unsigned char>(byte);
            mapped[unit] = true;
        }
    }
};

const Cp1251Tables &tables()
{
    // A local static is built once even when several threads get here first, as the workers of
    // encodeBlocks may.
    static const Cp1251Tables instance;
    return instance;
}

} // namespace

QString decodeCp1251(std::string_view bytes)
{
    const Cp1251Tables &t = tables();
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar *out = text.data();
    for (std::size_t i = 0; i < bytes.size(); ++i)
        out[i] = QChar(t.toUnicode[static_cast<unsigned char>(bytes[i])]);
    return text;
}

char encodeCp1251Char(QChar c)
{
    const Cp1251Tables &t = tables();
    const char16_t unit = c.unicode();
    return t.mapped[unit] ? static_cast<char>(t.fromUnicode[unit]) : '?';
}

std::string encodeCp1251(QStringView text)
{
    const Cp1251Tables &t = tables();
    // Room for one byte per unit, cut to `length` at the end: a letter and a surrogate pair are 3
    // units but leave 2 bytes.
    std::string bytes(static_cast<std::size_t>(text.size()), '\0');
    std::size_t length = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            bytes[length++] = '?';
            ++i;
            continue;
        }
        bytes[length++] = t.mapped[unit] ? static_cast<char>(t.fromUnicode[unit]) : '?';
    }
    bytes.resize(length);
    return bytes;
}

} // namespace platform
