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

TEST(FoldedLiteral, AgreesWithTheByteAtATimeComparison)
{
    // Letters in either case, the bytes that differ from a letter by bit 5 alone ('@', '[',
    // '`', '{', 0x0F) and Cyrillic bytes, at every place of texts long and short enough that a
    // comparison runs into the text's end.
    static constexpr std::string_view kLiterals[] = {
        "<strong>", "</blockquote>", "&nbsp;", "cellspacing=\"", "face=", "<!--", "a", "",
    };
    static constexpr std::string_view kBytes =
        "<>/&;=\"!-sStTrRoOnNgGbBlLcCkKqQuUeE@[`{\x0F\xC0\xF3 ";
    std::mt19937 random(21);
    for (const std::string_view literal : kLiterals) {
        const FoldedLiteral folded(literal);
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
            for (std::size_t at = 0; at <= text.size() + 1; ++at)
                ASSERT_EQ(folded.matchesAt(text, at), matchesFoldedAt(text, at, literal))
                    << "[" << text << "] at " << at << " literal " << literal;
        }
    }
}
