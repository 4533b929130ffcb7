#include "cli/linetally.h"

#include "engine/linebreaks.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

// The lines of `text` as the engine splits a document into them, one line after another.
std::uint64_t linesOneByOne(std::string_view text)
{
    std::uint64_t lines = 0;
    for (std::size_t at = 0; at < text.size(); at = engine::lineAt(text, at).next)
        ++lines;
    return lines;
}

TEST(LineTallyTest, countsTheLinesOfTextsGivenInAnyPiecesAsTheLinesAreSplit)
{
    // Breaks of every kind packed densely and sparsely, at and across the 64-byte blocks,
    // cut into pieces anywhere, a CR LF between two pieces included.
    std::mt19937 random(7);
    const std::string alphabet[] = {"\r\n", "\n\r", "\r\r\n\n", "ab\r", "\n"};
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        const std::size_t length = random() % 300;
        const std::string &bytes = alphabet[random() % std::size(alphabet)];
        while (text.size() < length)
            text += random() % 3 == 0 ? 'x' : bytes[random() % bytes.size()];
        cli::LineTally tally;
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t piece = std::min<std::size_t>(random() % 40, text.size() - at);
            tally.add(std::string_view(text).substr(at, piece));
            at += piece;
        }
        ASSERT_EQ(tally.lines(), linesOneByOne(text)) << testing::PrintToString(text);
        ASSERT_EQ(cli::lineCount(text), linesOneByOne(text)) << testing::PrintToString(text);
    }
}

TEST(LineTallyTest, aLargeTextCountedInPiecesHasTheLinesWhereverABreakMeetsACut)
{
    // Two pieces' worth of text with breaks of every kind at each place around the cut, a
    // CR LF split by it included, and each kind of end.
    const std::string breaks[] = {"\r\n", "\n", "\r", "\r\r\n", "\n\r"};
    const std::string base = [] {
        std::string text;
        while (text.size() < 2 * cli::kLineCountPieceBytes + 50)
            text += "<p>a line</p>\r\n";
        return text;
    }();
    for (const std::string &lineBreak : breaks) {
        for (int offset = -3; offset <= 2; ++offset) {
            for (const std::string_view end : {"", "x", "\r", "\n"}) {
                std::string text = base;
                text.replace(cli::kLineCountPieceBytes + offset, lineBreak.size(), lineBreak);
                text += end;
                ASSERT_EQ(cli::lineCount(text), linesOneByOne(text))
                    << testing::PrintToString(lineBreak) << " at " << offset << ", ending with "
                    << testing::PrintToString(std::string(end));
            }
        }
    }
}

TEST(LineTallyTest, tenMillionEmptyLinesAreTenMillionLines)
{
    EXPECT_EQ(cli::lineCount(std::string(10'000'000, '\n')), 10'000'000u);
    EXPECT_EQ(cli::lineCount(std::string(1'000'000, '\r') + "x"), 1'000'001u);
    EXPECT_EQ(cli::lineCount(""), 0u);
}

} // namespace
