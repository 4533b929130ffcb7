/*
 * Supplies the table of pages on which the choice between UTF-8 and Windows-1251 is checked, built
 * anew for each call and pairing raw bytes with the encoding expected for them. The entries settle
 * how the signs rank. Malformed UTF-8 gives Windows-1251 whatever is declared, and well-formed
 * text beyond ASCII gives UTF-8 whatever is declared. For pure ASCII a UTF-8 declaration in a meta
 * tag decides, and without one the answer is Windows-1251.
 */
#pragma once

#include "engine/textencoding.h"

#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

/// UTF-8 source text as bytes.
inline std::string utf8(std::u8string_view text)
{
    // The iterator pair converts the text one char8_t at a time; since C++20 a u8 literal cannot
    // initialise a std::string directly.
    return std::string(text.begin(), text.end());
}

/// "Прайс-лист" in Windows-1251.
inline const std::string kPriceListCp1251 = "\xCF\xF0\xE0\xE9\xF1-\xEB\xE8\xF1\xF2";

/// One page and the encoding the decision gives it.
struct EncodingCase
{
    const char *name;
    // Plain literals arrive here as const char *, so a zero byte would cut a case short; none of
    // them holds one.
    std::string bytes;
    engine::TextEncoding expected;
};

/// The encoding decision's cases. Each keeps its encoding when a line break and ASCII text
/// follow it, so a suite may append a line of its own.
inline std::vector<EncodingCase> encodingDecisionCases()
{
    using engine::TextEncoding;
    // Puts blanks in front of the tail so that the whole is exactly size bytes and the tail ends
    // at that offset. The tail must not be longer than size, as the unsigned subtraction would
    // wrap round.
    const auto padded = [](std::size_t size, std::string_view tail) {
        return std::string(size - tail.size(), ' ') + std::string(tail);
    };
    const std::string meta = "<meta charset=\"utf-8\">";
    // The 4 KB cases turn on the length of meta: 22 bytes, its label at offsets 15 to 19. Padded
    // to 4096, the tag ends exactly at the limit. Padded to 4098, it starts at 4076, so the label
    // fills 4091 to 4095 and the closing quote falls outside: still UTF-8. At 4099 the label's
    // last byte lands on 4096 and the declaration no longer counts. In the unquoted case utf-8
    // ends at 4095, yet the 0 after the limit still matters, as it makes the label a longer one.
    return {
        {"nominal: byte-order mark", "\xEF\xBB\xBF<p>x</p>", TextEncoding::Utf8},
        {"nominal: byte-order mark alone", "\xEF\xBB\xBF", TextEncoding::Utf8},
        {"nominal: meta charset quoted", "<html><head>" + meta + "</head>", TextEncoding::Utf8},
        {"nominal: meta charset unquoted, capitals", "<META CHARSET=UTF-8>", TextEncoding::Utf8},
        {"nominal: meta charset single quotes, blanks, self-closing", "<meta  charset = 'Utf-8' />",
         TextEncoding::Utf8},
        {"nominal: charset in a content value",
         "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; Charset=UTF-8\">",
         TextEncoding::Utf8},
        {"nominal: quoted charset inside a content value",
         "<meta http-equiv=Content-Type content='text/html; charset=\"utf8\"'>",
         TextEncoding::Utf8},
        {"nominal: declaration in a later meta tag", "<meta name=x><meta\ncharset=utf-8>",
         TextEncoding::Utf8},
        {"nominal: Cyrillic in UTF-8, no declaration", utf8(u8"<p>Прайс-лист</p>"),
         TextEncoding::Utf8},
        {"nominal: euro and emoji in UTF-8", utf8(u8"5 € 🙂"), TextEncoding::Utf8},
        {"nominal: ASCII only", "<p>price list</p>", TextEncoding::Windows1251},
        {"nominal: empty text", "", TextEncoding::Windows1251},
        {"nominal: Cyrillic in Windows-1251", "<p>" + kPriceListCp1251 + "</p>",
         TextEncoding::Windows1251},
        {"robustness: declaration over Windows-1251 bytes", meta + kPriceListCp1251,
         TextEncoding::Windows1251},
        {"robustness: byte-order mark over Windows-1251 bytes", "\xEF\xBB\xBF" + kPriceListCp1251,
         TextEncoding::Windows1251},
        {"robustness: UTF-8 text declared as Windows-1251",
         "<meta charset=windows-1251>" + utf8(u8"Прайс"), TextEncoding::Utf8},
        {"robustness: another charset declared", "<meta charset=\"windows-1251\">",
         TextEncoding::Windows1251},
        {"robustness: a longer label", "<meta charset=utf-80>", TextEncoding::Windows1251},
        {"robustness: charset outside a meta tag", "<p>charset=utf-8</p>",
         TextEncoding::Windows1251},
        {"robustness: another tag named meta...", "<metadata charset=\"utf-8\">",
         TextEncoding::Windows1251},
        {"robustness: an attribute ending in charset", "<meta data-charset=\"utf-8\">",
         TextEncoding::Windows1251},
        {"robustness: declaration ending at the 4 KB limit", padded(4096, meta),
         TextEncoding::Utf8},
        {"robustness: declaration whose closing quote passes the 4 KB limit", padded(4098, meta),
         TextEncoding::Utf8},
        {"robustness: declaration whose label crosses the 4 KB limit", padded(4099, meta),
         TextEncoding::Windows1251},
        {"robustness: longer label crossing the 4 KB limit",
         padded(4096, "<meta charset=utf-8") + "0>", TextEncoding::Windows1251},
        {"robustness: overlong form", "a\xC0\xAF", TextEncoding::Windows1251},
        {"robustness: encoded surrogate", "a\xED\xA0\x80", TextEncoding::Windows1251},
        {"robustness: past U+10FFFF", "a\xF4\x90\x80\x80", TextEncoding::Windows1251},
        {"robustness: stray continuation byte", utf8(u8"Ж") + "\x80", TextEncoding::Windows1251},
        {"early endings: sequence cut short", utf8(u8"Ж") + "\xD0", TextEncoding::Windows1251},
        {"early endings: declaration without value", "<meta charset=", TextEncoding::Windows1251},
        {"early endings: declaration cut in its label", "<meta charset=\"utf-",
         TextEncoding::Windows1251},
        {"early endings: unfinished meta tag", "<meta charset=utf-8", TextEncoding::Utf8},
    };
}

} // namespace testsupport
