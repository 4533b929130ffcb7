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
