#include "bytetext.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace engine {

namespace {

bool isBlankByte(char c)
{
    return static_cast<unsigned char>(c) <= 32;
}

// The blanks are looked for eight bytes at a time, which costs one branch for the few blanks
// most lines begin or end with; a byte at a time where words are not little-endian.
constexpr bool kWords = std::endian::native == std::endian::little;
constexpr std::size_t kWord = sizeof(std::uint64_t);

std::uint64_t wordAt(const char *at)
{
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

// Bit 7 of each byte of `word` set where the byte is above 32: one below 128 reaches bit 7
// once 95 is added to it, with no carry into the next byte.
std::uint64_t aboveBlank(std::uint64_t word)
{
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7F;
    constexpr std::uint64_t kTo128 = 0x5F5F5F5F5F5F5F5F;
    constexpr std::uint64_t kBit7 = 0x8080808080808080;
    return (((word & kLow7) + kTo128) | word) & kBit7;
}

} // namespace

bool equalIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return searchFold(x) == searchFold(y); });
}

bool isBlank(std::string_view text)
{
    return leadingBlanks(text) == text.size();
}

std::size_t leadingBlanks(std::string_view text)
{
    const char *const bytes = text.data();
    const std::size_t size = text.size();
    if (!kWords || size < kWord)
        return static_cast<std::size_t>(std::find_if_not(text.begin(), text.end(), isBlankByte) -
                                        text.begin());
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

std::size_t trailingBlanks(std::string_view text)
{
    const char *const bytes = text.data();
    const std::size_t size = text.size();
    if (!kWords || size < kWord)
        return static_cast<std::size_t>(std::find_if_not(text.rbegin(), text.rend(), isBlankByte) -
                                        text.rbegin());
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

std::string searchForm(std::string_view text)
{
    std::string folded(text);
    for (char &c : folded)
        c = searchFold(c);
    return folded;
}

void trimRight(std::string &line)
{
    line.resize(line.size() - trailingBlanks(line));
}

void trimLeft(std::string &line)
{
    line.erase(0, leadingBlanks(line));
}

} // namespace engine
