#include "engine/memorydocument.h"
#include "engine/textblocks.h"
#include "literal_oracle.h"

#include <gtest/gtest.h>

#include <random>

using namespace engine;

TEST(MemoryDocument, LineModelOfTheText)
{
    struct Case
    {
        std::string text;
        int count;
    } cases[] = {
        {"", 0}, {"a\r\n", 1}, {"a\r\nb", 2}, {"\r\n", 1}, {"a\r\n\r\n", 2}, {"a\rb\nc", 3},
    };
    for (const Case &c : cases) {
        const MemoryDocument document = MemoryDocument::fromText(c.text);
        EXPECT_EQ(document.count(), c.count) << c.text;
    }
}

TEST(MemoryDocument, OperationsFollowTheTextSemantics)
{
    MemoryDocument document = MemoryDocument::fromText("a\r\nb");
    document.remove(1);
    EXPECT_EQ(document.text(), "a\r\n") << "deleting the last line leaves the break before it";
    EXPECT_EQ(document.count(), 1);

    document.replaceAll({"a", "b"});
    EXPECT_EQ(document.count(), 2);
    EXPECT_EQ(document.text(), "a\r\nb\r\n");

    document.replaceAll({"ab", "c"});
    EXPECT_EQ(document.wholeTextLength(), 7u);

    MemoryDocument corner = MemoryDocument::fromText("x\r\n<p>");
    corner.put(1, "");
    EXPECT_EQ(corner.text(), "x\r\n") << "an emptied last line without a break drops out";
    EXPECT_EQ(corner.count(), 1);

    document.put(5, "z");
    document.remove(-1);
    EXPECT_EQ(document.text(), "ab\r\nc\r\n") << "indexes with no line do nothing";

    document.replaceAll({});
    EXPECT_EQ(document.text(), "");
    EXPECT_EQ(document.count(), 0);
}

// Random operation sequences agree with the same operations applied to one CR LF text, where
// a put text holding CR LF makes new lines and a lone CR or LF is a byte of the line.
TEST(MemoryDocument, AgreesWithTheTextFormOnRandomEdits)
{
    std::mt19937 random(1234);
    const char *pieces[] = {"", "a", "bc", " ", "\xFF"};
    const char *putTexts[] = {"",       "a",    "bc",  " ",   "\xFF",
                              "x\r\ny", "\r\n", "a\r", "\nb", "p\r\n\r\n"};
    for (int round = 0; round < 2000; ++round) {
        std::string text;
        const int blocks = static_cast<int>(random() % 5);
        for (int i = 0; i < blocks; ++i)
            text += std::string(pieces[random() % 5]) + "\r\n";
        if (random() % 2)
            text += pieces[random() % 5];
        MemoryDocument fast = MemoryDocument::fromText(text);
        oracle::TextDocument literal(text);
        for (int step = 0; step < 12; ++step) {
            const int index = static_cast<int>(random() % 6) - 1;
            switch (random() % 3) {
            case 0:
                fast.put(index, putTexts[(step + round) % 10]);
                literal.put(index, putTexts[(step + round) % 10]);
                break;
            case 1:
                fast.remove(index);
                literal.remove(index);
                break;
            default:
                EXPECT_EQ(fast.line(index), literal.line(index));
            }
            ASSERT_EQ(fast.text(), literal.text()) << "round " << round << " step " << step;
            ASSERT_EQ(fast.count(), literal.count());
            ASSERT_EQ(fast.wholeTextLength(), literal.wholeTextLength());
        }
    }
}

// A text of several megabytes is joined in parts; every block must stand at its place with
// one break between neighbours, whether the parts meet at empty blocks or long ones.
TEST(TextBlocks, LongTextsJoinAndSplitBack)
{
    std::mt19937 random(7);
    const auto randomBlocks = [&](std::size_t bytes, std::size_t longest) {
        std::vector<std::string> blocks;
        for (std::size_t total = 0; total < bytes;) {
            std::string block(random() % 3 == 0 ? 0 : random() % longest, '\0');
            for (char &c : block) {
                c = static_cast<char>(random() % 256);
                if (c == '\r' || c == '\n')
                    c = 'x';
            }
            total += block.size() + 2;
            blocks.push_back(std::move(block));
        }
        return blocks;
    };
    std::vector<std::vector<std::string>> cases = {
        randomBlocks(5 << 20, 120),        // many short lines
        randomBlocks(6 << 20, 3 << 20),    // a few lines longer than a part
        std::vector<std::string>(3 << 20), // breaks only
        {std::string(4 << 20, 'a'), ""},   // one long line and a final break
        {"", std::string(4 << 20, 'b')},   // a break before one long line
    };
    for (const std::vector<std::string> &blocks : cases) {
        std::string expected;
        for (std::size_t i = 0; i < blocks.size(); ++i)
            expected += (i > 0 ? "\r\n" : "") + blocks[i];
        const std::string joined = joinBlocks(blocks);
        ASSERT_EQ(joined.size(), expected.size()) << blocks.size() << " blocks";
        EXPECT_TRUE(joined == expected) << blocks.size() << " blocks";
        EXPECT_TRUE(splitIntoBlocks(joined) == blocks) << blocks.size() << " blocks";
    }
    EXPECT_EQ(joinBlocks({}), "");
    EXPECT_EQ(joinBlocks({""}), "");
    EXPECT_EQ(joinBlocks({"a", "", "b"}), "a\r\n\r\nb");
}
