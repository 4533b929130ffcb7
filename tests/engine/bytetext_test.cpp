#include "engine/bytetext.h"

#include <gtest/gtest.h>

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
