#include "textencoding.h"

#include "bytetext.h"
#include "occurrencepass.h"
#include "workpool.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <simdjson.h>

namespace engine {

namespace {

bool isLabelByte(char c)
{
    const char folded = searchFold(c);
    return (folded >= 'a' && folded <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

std::size_t skipBlanks(std::string_view text, std::size_t at)
{
    while (at < text.size() && static_cast<unsigned char>(text[at]) <= 32)
        ++at;
    return at;
}

// The label that begins at `at`: its run of label bytes.
std::size_t labelEnd(std::string_view text, std::size_t at)
{
    while (at < text.size() && isLabelByte(text[at]))
        ++at;
    return at;
}

// Each `charset`, blanks, "=", blanks, an optional quote and a label, anywhere in the tag's
// text (an attribute of its own, or inside another attribute's value), whose label ends by
// `limit`: `found` gets the label and its place in `tag`.
template <typename Found>
void forEachTagCharset(std::string_view tag, std::size_t limit, Found found)
{
    constexpr std::string_view kName = "charset";
    for (std::size_t at = findFolded(tag, kName); at != std::string_view::npos;
         at = findFolded(tag, kName, at + 1)) {
        if (at > 0 && isLabelByte(tag[at - 1]))
            continue;
        std::size_t value = skipBlanks(tag, at + kName.size());
        if (value == tag.size() || tag[value] != '=')
            continue;
        value = skipBlanks(tag, value + 1);
        if (value < tag.size() && (tag[value] == '"' || tag[value] == '\''))
            ++value;
        const std::size_t end = labelEnd(tag, value);
        if (end > value && end <= limit)
            found(tag.substr(value, end - value), value);
    }
}

bool isOneOf(std::string_view label, std::initializer_list<std::string_view> names)
{
    return std::any_of(names.begin(), names.end(), [label](std::string_view name) {
        return equalIgnoringAsciiCase(label, name);
    });
}

bool isUtf8Label(std::string_view label)
{
    return isOneOf(label, {"utf-8", "utf8"});
}

// The length of the run of ASCII bytes at `at`, looked at eight bytes at a time: pages are
// mostly ASCII, and every page is checked on open.
std::size_t asciiRunAt(std::string_view bytes, std::size_t at)
{
    constexpr std::uint64_t kHighBits = 0x8080808080808080u;
    const std::size_t start = at;
    for (std::uint64_t word; bytes.size() - at >= sizeof word; at += sizeof word) {
        std::memcpy(&word, bytes.data() + at, sizeof word);
        if ((word & kHighBits) != 0)
            break;
    }
    while (at < bytes.size() && static_cast<unsigned char>(bytes[at]) < 0x80)
        ++at;
    return at - start;
}

} // namespace

std::vector<CharsetDeclaration> charsetDeclarations(std::string_view bytes)
{
    constexpr std::string_view kMeta = "<meta";
    std::vector<CharsetDeclaration> declarations;
    const std::string_view head = bytes.substr(0, kDeclarationWindow);
    for (std::size_t at = findFolded(head, kMeta); at != std::string_view::npos;
         at = findFolded(head, kMeta, at + 1)) {
        const std::size_t nameEnd = at + kMeta.size();
        // "<metadata" and the like are other tags.
        if (nameEnd < bytes.size() && static_cast<unsigned char>(bytes[nameEnd]) > 32 &&
            bytes[nameEnd] != '/' && bytes[nameEnd] != '>')
            continue;
        // The tag as far as its '>', and one byte past the window at most: enough to see
        // whether a label that ends with the window goes on after it.
        const std::size_t tagEnd = std::min(bytes.find('>', nameEnd), head.size() + 1);
        const std::string_view tag = bytes.substr(nameEnd, tagEnd - nameEnd);
        forEachTagCharset(tag, head.size() - std::min(nameEnd, head.size()),
                          [&](std::string_view label, std::size_t offset) {
                              declarations.push_back({label, nameEnd + offset});
                          });
    }
    return declarations;
}

bool declaresUtf8(std::string_view bytes)
{
    const std::vector<CharsetDeclaration> declarations = charsetDeclarations(bytes);
    return std::any_of(declarations.begin(), declarations.end(),
                       [](const CharsetDeclaration &d) { return isUtf8Label(d.label); });
}

std::optional<CharsetDeclaration> foreignCharsetDeclaration(std::string_view bytes)
{
    for (const CharsetDeclaration &d : charsetDeclarations(bytes)) {
        if (!isUtf8Label(d.label) && !isOneOf(d.label, {"windows-1251", "cp1251", "x-cp1251"}))
            return d;
    }
    return std::nullopt;
}

TextEncoding detectEncoding(std::string_view bytes)
{
    return chooseEncodingWithReason(bytes, EncodingRequest::Auto).encoding;
}

TextEncoding chooseEncoding(std::string_view bytes, EncodingRequest request)
{
    return chooseEncodingWithReason(bytes, request).encoding;
}

EncodingChoice chooseEncodingWithReason(std::string_view bytes, EncodingRequest request)
{
    switch (request) {
    case EncodingRequest::Windows1251:
        return {TextEncoding::Windows1251, EncodingReason::Requested};
    case EncodingRequest::Utf8:
        return {TextEncoding::Utf8, EncodingReason::Requested};
    case EncodingRequest::Auto:
        break;
    }
    if (!isValidUtf8(bytes))
        return {TextEncoding::Windows1251, EncodingReason::NotUtf8};
    if (bytes.starts_with(kUtf8ByteOrderMark))
        return {TextEncoding::Utf8, EncodingReason::ByteOrderMark};
    if (declaresUtf8(bytes))
        return {TextEncoding::Utf8, EncodingReason::Declaration};
    // Valid UTF-8 with any byte from 0x80 holds a multi-byte sequence.
    if (asciiRunAt(bytes, 0) < bytes.size())
        return {TextEncoding::Utf8, EncodingReason::MultiByteText};
    return {TextEncoding::Windows1251, EncodingReason::AsciiOnly};
}

std::size_t utf8SequenceLength(std::string_view bytes, std::size_t at)
{
    const auto lead = static_cast<unsigned char>(bytes[at]);
    if (lead < 0x80)
        return 1;
    if (lead < 0xC2 || lead > 0xF4)
        return 0; // a continuation byte, an overlong form of ASCII, or past U+10FFFF
    const std::size_t length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // The second byte's range excludes overlong forms, surrogates and values past U+10FFFF.
    unsigned low = 0x80;
    unsigned high = 0xBF;
    if (lead == 0xE0)
        low = 0xA0;
    else if (lead == 0xED)
        high = 0x9F;
    else if (lead == 0xF0)
        low = 0x90;
    else if (lead == 0xF4)
        high = 0x8F;
    if (bytes.size() - at < length)
        return 0;
    const auto second = static_cast<unsigned char>(bytes[at + 1]);
    if (second < low || second > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if ((static_cast<unsigned char>(bytes[at + i]) & 0xC0) != 0x80)
            return 0;
    }
    return length;
}

char32_t utf8CodePoint(std::string_view bytes, std::size_t at, std::size_t length)
{
    static constexpr unsigned char kLeadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t code = static_cast<unsigned char>(bytes[at]) & kLeadMask[length];
    for (std::size_t i = 1; i < length; ++i)
        code = (code << 6) | (static_cast<unsigned char>(bytes[at + i]) & 0x3F);
    return code;
}

bool isValidUtf8(std::string_view bytes)
{
    // A vector check, many bytes a step; the same rule as utf8SequenceLength().
    const auto check = [](std::string_view piece) {
        return simdjson::validate_utf8(piece.data(), piece.size());
    };
    if (bytes.size() < 2 * kUtf8CheckPieceBytes)
        return check(bytes);
    // A large text in pieces on the pool. Each piece begins at a byte that is no continuation
    // byte: no sequence goes on over it, so the text is valid exactly when every piece is.
    // Where the three bytes before a cut continue too, the four in a row are no UTF-8, and the
    // piece that begins among them is found invalid.
    const std::size_t count = bytes.size() / kUtf8CheckPieceBytes;
    const auto cutAt = [&](std::size_t index) {
        if (index == count)
            return bytes.size();
        std::size_t at = index * kUtf8CheckPieceBytes;
        for (int back = 0;
             at > 0 && back < 3 && (static_cast<unsigned char>(bytes[at]) & 0xC0) == 0x80; ++back)
            --at;
        return at;
    };
    std::atomic<bool> valid{true};
    workInPieces(count, [&](std::size_t index) {
        if (!valid.load(std::memory_order_relaxed))
            return;
        const std::size_t begin = cutAt(index);
        if (!check(bytes.substr(begin, cutAt(index + 1) - begin)))
            valid.store(false, std::memory_order_relaxed);
    });
    return valid.load();
}

// clang-format off
constexpr std::array<char16_t, 256> kWindows1251Characters = [] {
    std::array<char16_t, 256> table{};
    for (int byte = 0; byte < 0x80; ++byte)
        table[byte] = static_cast<char16_t>(byte);
    constexpr char16_t kHighHalf[64] = {
        0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, // 80
        0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F, // 88
        0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
        0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, // 98
        0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, // A0
        0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, // A8
        0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, // B0
        0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, // B8
    };
    for (int byte = 0x80; byte < 0xC0; ++byte)
        table[byte] = kHighHalf[byte - 0x80];
    // 0xC0..0xFF: А..я in alphabetical order.
    for (int byte = 0xC0; byte < 0x100; ++byte)
        table[byte] = static_cast<char16_t>(0x0410 + byte - 0xC0);
    return table;
}();
// clang-format on

void appendUtf8(std::string &out, char32_t codePoint)
{
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

std::string windows1251ToUtf8(std::string_view bytes)
{
    std::string utf8;
    utf8.reserve(bytes.size());
    for (const char c : bytes)
        appendUtf8(utf8, kWindows1251Characters[static_cast<unsigned char>(c)]);
    return utf8;
}

} // namespace engine
