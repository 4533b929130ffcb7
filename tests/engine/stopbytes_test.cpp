#include "engine/stopbytes.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using namespace engine;

namespace {

// The first stop from `from` on, read off the definition.
std::size_t firstStop(const std::string &text, std::size_t from, const StopBytes &stops)
{
    for (std::size_t i = from; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        for (unsigned char any : stops.any) {
            if (c == any)
                return i;
        }
        if (c == stops.doubled && static_cast<unsigned char>(text[i - 1]) == stops.doubled)
            return i;
    }
    return text.size();
}

} // namespace

TEST(StopBytes, BothSearchesFindTheFirstStopFromEveryPosition)
{
    RecordProperty("vectorized", stopSearchIsVectorized() ? "yes" : "no");
    std::mt19937 random(5);
    const StopBytes sets[] = {
        {{'<', '=', '>', 0xFF}, ' '},
        {{'<', '<', '<', '<'}, ' '},
        {{'<', '&', '<', '<'}, '<'},
        {{0x00, 0x80, 0xFF, 'a'}, 0xFF},
    };
    for (int round = 0; round < 3000; ++round) {
        const StopBytes &stops = sets[round % std::size(sets)];
        // Mostly quiet bytes, with stops and blanks sparse enough that searches cross vectors.
        std::string text(1 + random() % 150, 'x');
        const unsigned density = 1 + random() % 60;
        for (char &c : text) {
            if (random() % density == 0)
                c = static_cast<char>(random() % 3 == 0 ? stops.doubled : stops.any[random() % 4]);
            else if (random() % 8 == 0)
                c = static_cast<char>(random() % 256);
        }
        for (std::size_t from = 1; from <= text.size(); ++from) {
            const std::size_t expected = firstStop(text, from, stops);
            ASSERT_EQ(findStopByte(text.data(), from, text.size(), stops), expected)
                << "round " << round << " from " << from;
            ASSERT_EQ(findStopByteScalar(text.data(), from, text.size(), stops), expected)
                << "round " << round << " from " << from;
        }
    }
}

TEST(StopBytes, AStopInTheLastByteOfAVectorAndPastTheEnd)
{
    const StopBytes stops{{'<', '<', '<', '<'}, ' '};
    for (std::size_t size : {16u, 17u, 31u, 32u, 33u, 64u, 65u}) {
        std::string text(size, 'x');
        EXPECT_EQ(findStopByte(text.data(), 1, size, stops), size) << size;
        text.back() = '<';
        EXPECT_EQ(findStopByte(text.data(), 1, size, stops), size - 1) << size;
        text.back() = ' ';
        text[size - 2] = ' ';
        EXPECT_EQ(findStopByte(text.data(), 1, size, stops), size - 1) << size;
    }
}
