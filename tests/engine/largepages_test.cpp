#include "engine/largepages.h"

#include <gtest/gtest.h>

#include <string>

using namespace engine;

TEST(LargePages, RoomIsMadeAroundWhatTheTextHolds)
{
    // The text's bytes survive the move into the new room, which holds whole large pages
    // past them.
    std::string text = "abc";
    text += std::string(1000, '\xE0');
    const std::string before = text;
    reserveOnLargePages(text, 5 << 20);
    EXPECT_EQ(text, before);
    EXPECT_GE(text.capacity(), std::size_t{5} << 20);
    text.append(std::size_t{5} << 20, 'z');
    EXPECT_EQ(text.substr(0, before.size()), before);
}

TEST(LargePages, RoomTheTextHasIsKept)
{
    // No move: a text given room again for no more than it has keeps its bytes where they are.
    std::string text;
    reserveOnLargePages(text, 3 << 20);
    text = "kept";
    const char *const at = text.data();
    const std::size_t capacity = text.capacity();
    reserveOnLargePages(text, 3 << 20);
    reserveOnLargePages(text, 16);
    EXPECT_EQ(text.data(), at);
    EXPECT_EQ(text.capacity(), capacity);
    EXPECT_EQ(text, "kept");
}
