#include "engine/bytetext.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>

using namespace engine;

TEST(ByteText, BlankMeansEveryByteAtMost32)
{
    EXPECT_TRUE(isBlank(""));
    EXPECT_TRUE(isBlank(" \t\r\n\x01"));
    EXPECT_TRUE(isBlank(std::string(1, '\0')));
    EXPECT_FALSE(isBlank("  !"));
    EXPECT_FALSE(isBlank(" \x80 "));
    EXPECT_FALSE(isBlank("\xFF"));
}

TEST(ByteText, SearchFormFoldsAsciiCapitalsOnly)
{
    EXPECT_EQ(searchForm("<STRONG>AzZ@[`"), "<strong>azz@[`");
    // Cyrillic capitals (0xC0..0xDF) and every byte from 128 stay as they are.
    const std::string high = "\xC0\xDF\xE0\xFF\x80";
    EXPECT_EQ(searchForm(high), high);
}

TEST(ByteText, EqualIgnoringAsciiCaseFoldsAsciiLettersOnly)
{
    EXPECT_TRUE(equalIgnoringAsciiCase("chkP", "CHKp"));
    EXPECT_TRUE(equalIgnoringAsciiCase("", ""));
    EXPECT_FALSE(equalIgnoringAsciiCase("chkP", "chkPe")) << "a prefix is not equal";
    EXPECT_FALSE(equalIgnoringAsciiCase("@[", "`{")) << "only letters fold";
    // Cyrillic "А" (0xC0) and "а" (0xE0) differ: bytes from 128 are compared as they are.
    EXPECT_FALSE(equalIgnoringAsciiCase("\xC0", "\xE0"));
    EXPECT_TRUE(equalIgnoringAsciiCase("\xC0x", "\xC0X"));
}

TEST(ByteText, TrimsDropBytesAtMost32)
{
    std::string line = " \t\x01x y \t\x1F";
    trimRight(line);
    EXPECT_EQ(line, " \t\x01x y");
    trimLeft(line);
    EXPECT_EQ(line, "x y");
    std::string keepsHigh = "\xA0x\xA0";
    trimRight(keepsHigh);
    trimLeft(keepsHigh);
    EXPECT_EQ(keepsHigh, "\xA0x\xA0");
}

// The comparison a byte at a time, as the rules say it.
bool foldedByteByByte(std::string_view text, std::size_t at, std::string_view literal)
{
    if (at > text.size() || text.size() - at < literal.size())
        return false;
    for (std::size_t i = 0; i < literal.size(); ++i) {
        const char c = text[at + i];
        const char folded = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        if (folded != literal[i])
            return false;
    }
    return true;
}

TEST(FoldedLiteral, AgreesWithTheByteAtATimeComparison)
{
    // Letters in either case, the bytes that differ from a letter by bit 5 alone ('@', '[',
    // '`', '{', 0x0F) and Cyrillic bytes, at every place of texts long and short enough that a
    // comparison runs into the text's end; literals of every length that the word comparisons
    // cover, and one not in search form, which matches nothing.
    static constexpr std::string_view kLiterals[] = {
        "<strong>",
        "</blockquote>",
        "&nbsp;",
        "cellspacing=\"",
        "face=",
        "<!--",
        "a",
        "",
        "<p",
        "</p",
        "<em>",
        "</em>",
        "<font",
        "</font>",
        "<script",
        "<!doctype",
        "topmargin=\"",
        "</textarea",
        "<!--[if",
        "a{",
        "@[",
        "<P",
    };
    static constexpr std::string_view kBytes =
        "<>/&;=\"!-sStTrRoOnNgGbBlLcCkKqQuUeE@[`{\x0F\xC0\xF3 ";
    std::mt19937 random(21);
    for (const std::string_view literal : kLiterals) {
        const bool inSearchForm = literal != "<P";
        const FoldedLiteral folded(inSearchForm ? literal : std::string_view());
        for (int round = 0; round < 400; ++round) {
            std::string text;
            for (std::size_t k = random() % 40; k > 0; --k) {
                if (random() % 4 == 0) {
                    // The literal, or a beginning of it that something else follows.
                    text += random() % 2 == 0 ? literal
                                              : literal.substr(0, random() % (literal.size() + 1));
                    continue;
                }
                text += kBytes[random() % kBytes.size()];
            }
            for (char &c : text) {
                if (random() % 5 == 0 && c >= 'a' && c <= 'z')
                    c = static_cast<char>(c - 'a' + 'A');
            }
            for (std::size_t at = 0; at <= text.size() + 1; ++at) {
                const bool expected = foldedByteByByte(text, at, literal);
                ASSERT_EQ(matchesFoldedAt(text, at, literal), expected)
                    << "[" << text << "] at " << at << " literal " << literal;
                if (inSearchForm) {
                    ASSERT_EQ(folded.matchesAt(text, at), expected)
                        << "[" << text << "] at " << at << " literal " << literal;
                }
            }
        }
    }
}

TEST(ByteText, BlanksAtEitherEndAgreeWithAByteAtATimeCount)
{
    // Eight bytes at a time: every length around a word's, blanks next to the bytes just above
    // 32 and those from 128, wherever a word's boundary falls.
    static constexpr std::string_view kBytes{"\x00\x01\t \x20!\x21\x7F\x80\xA0\xFFx", 12};
    std::mt19937 random(5);
    for (int round = 0; round < 20000; ++round) {
        std::string text(random() % 40, ' ');
        const unsigned density = 1 + random() % 6;
        for (char &c : text) {
            if (random() % density == 0)
                c = kBytes[random() % kBytes.size()];
        }
        std::size_t leading = 0;
        while (leading < text.size() && static_cast<unsigned char>(text[leading]) <= 32)
            ++leading;
        std::size_t trailing = 0;
        while (trailing < text.size() &&
               static_cast<unsigned char>(text[text.size() - 1 - trailing]) <= 32)
            ++trailing;
        // A view that does not begin the buffer, so that the words fall anywhere.
        const std::string padded = "!" + text + "!";
        const std::string_view view = std::string_view(padded).substr(1, text.size());
        ASSERT_EQ(leadingBlanks(view), leading) << "round " << round;
        ASSERT_EQ(trailingBlanks(view), trailing) << "round " << round;
        ASSERT_EQ(isBlank(view), leading == text.size()) << "round " << round;
    }
}
