#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace engine {

/// ASCII-only lower-casing table: A..Z become a..z, every other byte maps to itself.
inline constexpr std::array<unsigned char, 256> kSearchFold = [] {
    std::array<unsigned char, 256> table{};
    for (int i = 0; i < 256; ++i)
        table[i] = static_cast<unsigned char>(i >= 'A' && i <= 'Z' ? i + ('a' - 'A') : i);
    return table;
}();

/// The search form of one byte: ASCII capitals folded, bytes 128..255 unchanged.
constexpr char searchFold(char c)
{
    return static_cast<char>(kSearchFold[static_cast<unsigned char>(c)]);
}

/// True when `literal`, in search form, stands in `text` from `at` on, the text's ASCII capitals
/// folded; false when fewer bytes remain.
constexpr bool matchesFoldedAt(std::string_view text, std::size_t at, std::string_view literal)
{
    if (at > text.size() || text.size() - at < literal.size())
        return false;
    for (std::size_t i = 0; i < literal.size(); ++i) {
        if (searchFold(text[at + i]) != literal[i])
            return false;
    }
    return true;
}

/// A literal of up to sixteen bytes in search form, compared eight bytes at a time: a byte of
/// the text with bit 5 set is a small letter only when it was a letter, so its letters match
/// either case and every other byte only itself. Gives what matchesFoldedAt() gives.
class FoldedLiteral
{
public:
    static constexpr std::size_t kMost = 16;

    constexpr FoldedLiteral() = default;
    constexpr explicit FoldedLiteral(std::string_view literal) : m_literal(literal)
    {
        if (literal.size() > kMost)
            throw "a folded literal holds at most sixteen bytes";
        for (std::size_t i = 0; i < literal.size(); ++i) {
            const auto c = static_cast<unsigned char>(literal[i]);
            if (c >= 'A' && c <= 'Z')
                throw "a folded literal is in search form";
            const unsigned shift = 8 * (i % 8);
            m_bytes[i / 8] |= std::uint64_t{c} << shift;
            m_mask[i / 8] |= std::uint64_t{0xFF} << shift;
            if (c >= 'a' && c <= 'z')
                m_fold[i / 8] |= std::uint64_t{0x20} << shift;
        }
    }

    std::string_view text() const { return m_literal; }

    /// matchesFoldedAt(text, at, the literal).
    bool matchesAt(std::string_view text, std::size_t at) const
    {
        if (std::endian::native != std::endian::little || at > text.size())
            return matchesFoldedAt(text, at, m_literal);
        const std::size_t left = text.size() - at;
        if (left >= kMost) {
            std::uint64_t words[2];
            std::memcpy(words, text.data() + at, sizeof words);
            return ((words[0] | m_fold[0]) & m_mask[0]) == m_bytes[0] &&
                   ((words[1] | m_fold[1]) & m_mask[1]) == m_bytes[1];
        }
        // A literal of one word, near the text's end.
        if (left >= kWord && m_literal.size() <= kWord) {
            std::uint64_t word;
            std::memcpy(&word, text.data() + at, kWord);
            return ((word | m_fold[0]) & m_mask[0]) == m_bytes[0];
        }
        return matchesFoldedAt(text, at, m_literal);
    }

private:
    static constexpr std::size_t kWord = 8;

    std::string_view m_literal;
    std::uint64_t m_bytes[2] = {};
    std::uint64_t m_mask[2] = {};
    std::uint64_t m_fold[2] = {};
};

/// True for a byte that can go on a tag name: a letter, a digit, '-', '_', ':', '.' or any byte
/// of 128 or more; false for -1 (no character).
constexpr bool isTagNameByte(int c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == ':' || c == '.' || c >= 128;
}

/// True when every byte is at most 32 (the empty text included).
bool isBlank(std::string_view text);

namespace blankwords {

// The blanks are looked for eight bytes at a time, which costs one branch for the few blanks
// most lines begin or end with; a byte at a time where words are not little-endian. Every line
// asks, so the search is inline.
constexpr bool kWords = std::endian::native == std::endian::little;
constexpr std::size_t kWord = sizeof(std::uint64_t);

inline std::uint64_t wordAt(const char *at)
{
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

// Bit 7 of each byte of `word` set where the byte is above 32: one below 128 reaches bit 7
// once 95 is added to it, with no carry into the next byte.
constexpr std::uint64_t aboveBlank(std::uint64_t word)
{
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7F;
    constexpr std::uint64_t kTo128 = 0x5F5F5F5F5F5F5F5F;
    constexpr std::uint64_t kBit7 = 0x8080808080808080;
    return (((word & kLow7) + kTo128) | word) & kBit7;
}

} // namespace blankwords

/// How many bytes of 32 or less `text` begins with (its size when it is blank).
inline std::size_t leadingBlanks(std::string_view text)
{
    using namespace blankwords;
    const char *const bytes = text.data();
    const std::size_t size = text.size();
    if (!kWords || size < kWord) {
        std::size_t at = 0;
        while (at < size && static_cast<unsigned char>(bytes[at]) <= 32)
            ++at;
        return at;
    }
    for (std::size_t at = 0;; at += kWord) {
        // The last word ends where the text does; the bytes it shares with the one before
        // were found blank.
        const std::size_t from = std::min(at, size - kWord);
        if (const std::uint64_t above = aboveBlank(wordAt(bytes + from)))
            return from + static_cast<std::size_t>(std::countr_zero(above)) / 8;
        if (from == size - kWord)
            return size;
    }
}

/// How many bytes of 32 or less `text` ends with (its size when it is blank).
inline std::size_t trailingBlanks(std::string_view text)
{
    using namespace blankwords;
    const char *const bytes = text.data();
    const std::size_t size = text.size();
    if (!kWords || size < kWord) {
        std::size_t end = size;
        while (end > 0 && static_cast<unsigned char>(bytes[end - 1]) <= 32)
            --end;
        return size - end;
    }
    for (std::size_t end = size;; end -= kWord) {
        // The first word begins where the text does; the bytes it shares with the one after
        // were found blank.
        const std::size_t from = end >= kWord ? end - kWord : 0;
        if (const std::uint64_t above = aboveBlank(wordAt(bytes + from)))
            return size - from - kWord + static_cast<std::size_t>(std::countl_zero(above)) / 8;
        if (from == 0)
            return size;
    }
}

/// True when `a` and `b` are equal once ASCII capitals are taken as small letters; bytes from
/// 128 up are compared as they are.
bool equalIgnoringAsciiCase(std::string_view a, std::string_view b);

/// The text with ASCII capitals taken as small letters; same length as the input.
std::string searchForm(std::string_view text);

/// Drops every trailing byte of 32 or less.
void trimRight(std::string &line);

/// Drops every leading byte of 32 or less.
void trimLeft(std::string &line);

} // namespace engine
