/*
 * Checks lineAt() in two ways: against a table of short texts with known answers, and against a
 * byte-by-byte search on random texts. Both look at the same two results, the line's text without
 * its break and the offset where the next line starts. The random half asks from every start in a
 * text, even from the LF of a CR LF pair, where the line is empty.
 */
#include "engine/linebreaks.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>

using namespace engine;

TEST(LineBreaks, EachBreakEndsALine)
{
    struct Case
    {
        const char *name;
        std::string_view text;
        std::size_t start;
        std::string_view line;
        std::size_t next;
    };
    const Case cases[] = {
        {"nominal: CR LF", "ab\r\ncd", 0, "ab", 4},
        {"nominal: a lone LF", "ab\ncd", 0, "ab", 3},
        {"nominal: a lone CR", "ab\rcd", 0, "ab", 3},
        {"nominal: LF CR is two breaks", "ab\n\rcd", 0, "ab", 3},
        {"nominal: from inside the text", "ab\r\ncd\nef", 4, "cd", 7},
        {"early endings: the last line without a break", "ab\r\ncd", 4, "cd", 6},
        {"early endings: a CR as the last byte", "ab\r", 0, "ab", 3},
        {"early endings: a break as the first byte", "\nab", 0, "", 1},
    };
    for (const Case &c : cases) {
        const LineSpan span = lineAt(c.text, c.start);
        EXPECT_EQ(span.text, c.line) << c.name;
        EXPECT_EQ(span.next, c.next) << c.name;
    }
}

TEST(LineBreaks, TheSearchFindsTheFirstBreakFromEveryStart)
{
    // Breaks sparse enough that searches cross one and two vectors, and dense enough that
    // several share one; the text's end anywhere in a vector.
    std::mt19937 random(3);
    for (int round = 0; round < 2000; ++round) {
        std::string text(1 + random() % 200, 'x');
        const unsigned density = 1 + random() % 70;
        for (char &c : text) {
            // A density of 1 makes every byte a break. The stray bytes of the second branch span
            // all 256 values, so they can be breaks too.
            if (random() % density == 0)
                c = "\r\n"[random() % 2];
            else if (random() % 8 == 0)
                c = static_cast<char>(random() % 256);
        }
        for (std::size_t start = 0; start < text.size(); ++start) {
            std::size_t end = start;
            while (end < text.size() && text[end] != '\r' && text[end] != '\n')
                ++end;
            std::size_t next = end;
            // compare() stops at the text's end, so a CR as the last byte differs from CR LF and
            // counts 1.
            if (end < text.size())
                next += text.compare(end, 2, "\r\n") == 0 ? 2 : 1;
            const LineSpan span = lineAt(text, start);
            ASSERT_EQ(span.text.size(), end - start) << "round " << round << " start " << start;
            // The line must be a view into the text itself, not equal bytes elsewhere.
            ASSERT_EQ(span.text.data(), text.data() + start);
            ASSERT_EQ(span.next, next) << "round " << round << " start " << start;
        }
    }
}
