#include "engine/passstarts.h"

#include "engine/bytetext.h"
#include "engine/linebreaks.h"
#include "engine/rules.h"
#include "engine/stopbytes.h"
#include "engine/textmarks.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

using namespace engine;

namespace {

// Up to `most` bytes of 'q', about one in 1 to `densest` of them drawn from `bytes`.
std::string denseText(std::mt19937 &random, std::string_view bytes, std::size_t most,
                      unsigned densest)
{
    std::string text(random() % most, 'q');
    const unsigned density = 1 + random() % densest;
    for (char &c : text) {
        if (random() % density == 0)
            c = bytes[random() % bytes.size()];
    }
    return text;
}

} // namespace

TEST(PassStarts, FindsTheBeginningsOfThePassesTextsInEitherCase)
{
    struct Case
    {
        const char *name;
        std::string_view text;
        std::size_t expected; // from position 0
    };
    const Case cases[] = {
        {"nominal: an opening strong", "ab<strong>", 2},
        {"nominal: capitals", "x<STRONG>", 1},
        {"nominal: mixed case closing", "xx</Blockquote>", 2},
        {"nominal: each closing name", "</td></a></e", 9},
        {"nominal: the entity", "a&NBSP;", 1},
        {"nominal: a table cell and a link begin none", "<td></td><a></a><tr>", 20},
        {"nominal: '<' then a letter the passes do not begin with", "<s><e><b>", 9},
        {"robustness: a byte that folds onto '/' with bit 5 is no '/'", "<\x0Fp>", 4},
        {"robustness: bytes that fold onto letters with bit 5 are none", "<\x13t&\x0E\x02", 6},
        {"robustness: Cyrillic bytes", "<\xD3\xD4&\xCE\xC2", 6},
        {"early endings: two bytes left", "abc</", 5},
        {"early endings: three bytes left", "abc</p", 3},
        {"early endings: empty", "", 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(findPassStart(c.text.data(), 0, c.text.size()), c.expected) << c.name;
        EXPECT_EQ(findPassStartScalar(c.text.data(), 0, c.text.size()), c.expected) << c.name;
    }
}

TEST(PassStarts, BothSearchesAgreeFromEveryPosition)
{
    // Bytes that begin the passes' texts and their near misses, dense enough that several
    // beginnings share a vector and sparse enough that searches cross vectors.
    static constexpr std::string_view kBytes =
        "<<&/sStTeEmMbBlLpPfFnNrRoOgG>;\x0F\x13\x0E\x02x\xD3 ";
    std::mt19937 random(9);
    for (int round = 0; round < 3000; ++round) {
        std::string text(random() % 200, 'q');
        const unsigned density = 1 + random() % 8;
        for (char &c : text) {
            if (random() % density == 0)
                c = kBytes[random() % kBytes.size()];
            else if (random() % 16 == 0)
                c = static_cast<char>(random() % 256);
        }
        for (std::size_t from = 0; from <= text.size(); ++from) {
            const std::size_t scalar = findPassStartScalar(text.data(), from, text.size());
            ASSERT_EQ(findPassStart(text.data(), from, text.size()), scalar)
                << "round " << round << " from " << from;
            ASSERT_EQ(passStartsIn(text.data(), from, text.size()),
                      passStartsInScalar(text.data(), from, text.size()))
                << "round " << round << " window at " << from;
            // What the walks rely on: no pass's text stands where the search passed over.
            for (std::size_t i = from; i < scalar; ++i) {
                for (const TagPass &pass : kTagPasses)
                    ASSERT_FALSE(matchesFoldedAt(text, i, pass.find))
                        << "round " << round << " at " << i << " " << pass.find;
            }
        }
    }
}

TEST(PassStarts, TheTextsMarksAgreeWithTheSearchesOfEachLine)
{
    // Texts of several blocks of marks, with every kind of line break: the marks read a block
    // at a time give what each search gives on its own, from every position, and the lines
    // they split the text into are lineAt()'s.
    static constexpr std::string_view kBytes = "<<&/sStTeEmMbBlLpPfFnN>;\r\n\r\n\x0F\x13x\xD3 ";
    std::mt19937 random(21);
    for (int round = 0; round < 300; ++round) {
        const std::string text = denseText(random, kBytes, 9000, 8);
        TextMarks marks(text);
        for (std::size_t at = 0; at < text.size(); ++at)
            ASSERT_EQ(marks.passStarts(at), passStartsInScalar(text.data(), at, text.size()))
                << "round " << round << " at " << at;
        // Far back again, then the lines in order.
        TextMarks lines(text);
        ASSERT_EQ(lines.passStarts(text.size() / 2), marks.passStarts(text.size() / 2));
        for (std::size_t at = 0; at < text.size();) {
            const LineSpan expected = lineAt(text, at);
            const LineSpan line = lines.lineAt(at);
            ASSERT_EQ(line.text.data(), expected.text.data()) << "round " << round;
            ASSERT_EQ(line.text.size(), expected.text.size()) << "round " << round;
            ASSERT_EQ(line.next, expected.next) << "round " << round;
            at = line.next;
        }
        std::uint64_t starts[8], breaks[8], scalarStarts[8], scalarBreaks[8];
        const std::size_t from = text.empty() ? 0 : random() % text.size();
        textMarksIn(text.data(), text.size(), from, 8, starts, breaks);
        textMarksInScalar(text.data(), text.size(), from, 8, scalarStarts, scalarBreaks);
        for (int k = 0; k < 8; ++k) {
            ASSERT_EQ(starts[k], scalarStarts[k]) << "round " << round << " word " << k;
            ASSERT_EQ(breaks[k], scalarBreaks[k]) << "round " << round << " word " << k;
        }
    }
}

TEST(PassStarts, TheTextsMarksSplitLinesOfEveryLengthAsLineAtDoes)
{
    // Lines whose ends fall on both sides of a word of marks (64 places) and of a block (4 KB),
    // lines that run over whole blocks, every kind of break, and texts that end with and
    // without one: the lines the marks find, walked in order, are lineAt()'s.
    static constexpr std::size_t kLengths[] = {0,    1,    2,    62,   63,   64,   65,   127,
                                               128,  129,  4031, 4032, 4095, 4096, 4097, 4159,
                                               4160, 4161, 8191, 8192, 8257, 12345};
    static constexpr std::string_view kBreaks[] = {"\r\n", "\n", "\r"};
    std::mt19937 random(64);
    for (int round = 0; round < 400; ++round) {
        std::string text(random() % 70, 'a'); // where the first line begins in its word
        const std::size_t lines = 1 + random() % 6;
        for (std::size_t i = 0; i < lines; ++i) {
            const std::size_t length = kLengths[random() % std::size(kLengths)];
            for (std::size_t k = 0; k < length; ++k)
                text += static_cast<char>("<p&x "[random() % 5]);
            if (i + 1 < lines || random() % 2 == 0)
                text += kBreaks[random() % std::size(kBreaks)];
        }
        TextMarks marks(text);
        for (std::size_t at = 0; at < text.size();) {
            const LineSpan expected = lineAt(text, at);
            const LineSpan line = marks.lineAt(at);
            ASSERT_EQ(line.text.data(), expected.text.data()) << "round " << round << " at " << at;
            ASSERT_EQ(line.text.size(), expected.text.size()) << "round " << round << " at " << at;
            ASSERT_EQ(line.next, expected.next) << "round " << round << " at " << at;
            at = line.next;
        }
    }
}

TEST(PassStarts, EveryFormOfTheMarksAgreesWithTheScalarForm)
{
    // Every pair of bytes after '<' and after '&', then texts dense in the bytes that begin the
    // passes' texts and break lines, read from several places.
    std::vector<std::string> texts(1);
    for (const char first : {'<', '&'}) {
        for (int second = 0; second < 256; ++second) {
            for (int third = 0; third < 256; ++third) {
                texts[0] += first;
                texts[0] += static_cast<char>(second);
                texts[0] += static_cast<char>(third);
            }
        }
    }
    static constexpr std::string_view kBytes = "<<&/sStTeEmMbBlLpPfFnN>;\r\n\x0F\x13\x0E\x02x\xD3 ";
    std::mt19937 random(33);
    for (int round = 0; round < 200; ++round)
        texts.push_back(denseText(random, kBytes, 700, 6));
    for (const StopForm form :
         {StopForm::Scalar, StopForm::Sse2, StopForm::Avx2, StopForm::Avx512}) {
        if (!stopFormRuns(form))
            continue;
        for (std::size_t t = 0; t < texts.size(); ++t) {
            const std::string &text = texts[t];
            for (const std::size_t from :
                 {std::size_t{0}, std::size_t{1}, std::size_t{2}, text.size() / 3,
                  text.size() > 70 ? text.size() - 70 : 0}) {
                if (from > text.size())
                    continue;
                const std::size_t words = (text.size() - from) / kPassStartWindow + 2;
                std::vector<std::uint64_t> starts(words), breaks(words), scalarStarts(words),
                    scalarBreaks(words);
                textMarksInForm(form, text.data(), text.size(), from, words, starts.data(),
                                breaks.data());
                textMarksInScalar(text.data(), text.size(), from, words, scalarStarts.data(),
                                  scalarBreaks.data());
                for (std::size_t k = 0; k < words; ++k) {
                    ASSERT_EQ(starts[k], scalarStarts[k])
                        << "form " << static_cast<int>(form) << " text " << t << " from " << from
                        << " word " << k;
                    ASSERT_EQ(breaks[k], scalarBreaks[k])
                        << "form " << static_cast<int>(form) << " text " << t << " from " << from
                        << " word " << k;
                }
                // The breaks alone.
                textMarksInForm(form, text.data(), text.size(), from, words, nullptr,
                                breaks.data());
                ASSERT_EQ(breaks, scalarBreaks)
                    << "form " << static_cast<int>(form) << " text " << t << " from " << from;
            }
        }
    }
}
