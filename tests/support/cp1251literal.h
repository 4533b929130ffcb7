#pragma once

#include <cstddef>
#include <string_view>

namespace testsupport {

/// A UTF-8 source literal turned into Windows-1251 bytes at compile time, so the tests'
/// Russian texts can be written legibly in the source. Only ASCII, the basic Cyrillic letters,
/// Ё and ё are accepted; anything else fails to compile.
template <std::size_t N> struct Cp1251Literal
{
    char bytes[N]{};
    std::size_t size = 0;

    consteval Cp1251Literal(const char8_t (&utf8)[N])
    {
        for (std::size_t i = 0; i + 1 < N;) {
            const unsigned lead = utf8[i];
            if (lead < 0x80) {
                bytes[size++] = static_cast<char>(lead);
                ++i;
                continue;
            }
            if ((lead & 0xE0) != 0xC0 || i + 2 >= N)
                throw "only one- and two-byte UTF-8 sequences are supported";
            const unsigned code =
                ((lead & 0x1F) << 6) | (static_cast<unsigned>(utf8[i + 1]) & 0x3F);
            bytes[size++] = static_cast<char>(windows1251(code));
            i += 2;
        }
    }

    static consteval unsigned windows1251(unsigned code)
    {
        if (code >= 0x410 && code <= 0x44F)
            return code - 0x410 + 0xC0;
        if (code == 0x401)
            return 0xA8;
        if (code == 0x451)
            return 0xB8;
        throw "character outside the supported Windows-1251 subset";
    }

    constexpr std::string_view view() const { return {bytes, size}; }
};

namespace literals {
template <Cp1251Literal L> constexpr std::string_view operator""_cp()
{
    return L.view();
}
} // namespace literals

} // namespace testsupport
