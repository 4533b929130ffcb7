#include "engine/occurrencepass.h"
#include "engine/rules.h"
#include "engine/runrules.h"
#include "engine/tagpasses.h"
#include "engine/textmarks.h"
#include "literal_oracle.h"
#include "tests/support/cp1251literal.h"
#include "tests/support/linerules.h"
#include "testsupport.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace testsupport::literals;
using testsupport::optionsWith;

namespace {

struct PassCase
{
    const char *name;
    std::initializer_list<Switch> on;
    std::vector<ReplacementRow> rows;
    std::string input;
    std::string expected;
};

const ReplacementRow kNoRow{};

const PassCase kCases[] = {
    {"nominal: strong becomes b whatever the case",
     {Switch::StoB},
     {kNoRow},
     "<STRONG>a</Strong>",
     "<b>a</b>"},
    {"nominal: a blank before > is not matched",
     {Switch::StoB},
     {kNoRow},
     "<strong >a",
     "<strong >a"},
    {"nominal: &NBSP; becomes one space", {Switch::NBSP}, {kNoRow}, "a&NBSP;b&nbsp;", "a b "},
    {"nominal: a deletion that forms a new occurrence", {Switch::Pe}, {kNoRow}, "</</p>p>", ""},
    {"nominal: every closing blockquote, other tags untouched",
     {Switch::BQtoUL},
     {kNoRow},
     "<i></blockquote><b></BLOCKQUOTE>",
     "<i></ul><b></ul>"},
    {"nominal: em inside blockquote",
     {Switch::EMtoI, Switch::BQtoUL},
     {kNoRow},
     "<blockquote><em>x</em></blockquote>",
     "<ul><i>x</i></ul>"},
    {"nominal: closing li and font go",
     {Switch::LIe, Switch::FONT},
     {kNoRow},
     "a</LI>b</font>c",
     "abc"},
    {"nominal: left trim drops tabs and control bytes", {Switch::BS}, {kNoRow}, " \t\x01x ", "x "},
    {"nominal: a row replaces", {}, {{"x", "a", "b"}}, "aAa", "bbb"},
    {"nominal: a blank mark switches the row off", {}, {{" ", "a", "b"}}, "a", "a"},
    {"nominal: any non-blank mark switches it on", {}, {{"yes", "a", "b"}}, "a", "b"},
    {"nominal: a blank find text switches the row off", {}, {{"x", "  ", "b"}}, "a  b", "a  b"},
    {"nominal: a replacement of spaces deletes", {}, {{"x", "ab", "   "}}, "xaby", "xy"},
    {"nominal: Cyrillic matches only in the same case, ASCII in either",
     {},
     {{"x", std::string(u8"Яa"_cp), "!"}},
     std::string(u8"ЯA яa Яa"_cp),
     "! " + std::string(u8"яa"_cp) + " !"},
    {"nominal: a find text beginning with a space needs the space",
     {},
     {{"x", " b", "c"}},
     "b a b",
     "b ac"},
    {"nominal: the built-in pass runs before the table",
     {Switch::StoB},
     {{"x", "<b>", "<strong>"}},
     "<b>",
     "<strong>"},
    {"nominal: the trim acts on the line as the table left it",
     {Switch::BS},
     {{"x", "z", " "}},
     "z\tq",
     "q"},
    {"nominal: rows apply in order", {}, {{"x", "a", "b"}, {"x", "b", "c"}}, "ab", "cc"},
    {"nominal: the replacement keeps its own case", {}, {{"x", "B", "<Strong>"}}, "b", "<Strong>"},
    {"resume: a replacement that contains its find text resumes after itself",
     {},
     {{"x", "ab", "xaby"}},
     "abab",
     "xabyxaby"},
    {"resume: a case-only change ends", {}, {{"x", "nbsp", "NBSP"}}, "nbsp Nbsp", "NBSP NBSP"},
};

class TagPassTable : public ::testing::TestWithParam<PassCase>
{
};

} // namespace

TEST_P(TagPassTable, RewritesAsTheRulesSay)
{
    const PassCase &c = GetParam();
    const Options options = optionsWith(c.on, c.rows);
    std::string line = c.input;
    testsupport::applyTagPasses(line, options);
    EXPECT_EQ(line, c.expected) << c.name;
    std::string literal = c.input;
    oracle::applyTagPasses(literal, options);
    EXPECT_EQ(literal, c.expected) << "literal form: " << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, TagPassTable, ::testing::ValuesIn(kCases));

TEST(ReplacementBound, AnEndlesslyRegrowingRowStopsAtTheBound)
{
    // "ab" -> "bbaa" holds no "ab", yet "aab" re-forms it after every change: the line's
    // length plus 64 K changes of 6 bytes of work each.
    std::string line = "aab";
    replaceEveryOccurrence(line, "ab", "bbaa");
    EXPECT_EQ(line.size(), 3 + 2 * (3 + 65536));

    for (std::size_t changes : {0u, 1u, 2u, 7u, 50u}) {
        std::string fast = "aab", literal = "aab";
        // A budget a little short of the next change's cost still stops before it.
        const std::size_t work = 6 * changes + 5;
        const PassOutcome outcome = replaceEveryOccurrence(fast, "ab", "bbaa", PassLimits{work});
        oracle::replaceEvery(literal, "ab", "bbaa", work);
        EXPECT_EQ(fast, literal) << "changes " << changes;
        EXPECT_EQ(fast.size(), 3 + 2 * changes);
        EXPECT_EQ(outcome.replacements, changes);
        EXPECT_FALSE(outcome.tooLarge);
        EXPECT_TRUE(outcome.outOfWork) << "an occurrence is left";
    }
}

TEST(ReplacementBound, ARowThatEndsFinishesOnLongLines)
{
    // "ba" -> "ab" sorts the line: 400 * 400 changes, far more than the line's length plus
    // 64 K, and the row still runs to its end.
    const std::string input = std::string(400, 'b') + std::string(400, 'a');
    std::string line = input;
    EXPECT_EQ(replaceEveryOccurrence(line, "ba", "ab"), 160000u);
    EXPECT_EQ(line, std::string(400, 'a') + std::string(400, 'b'));
    std::string literal = input;
    oracle::replaceEvery(literal, "ba", "ab");
    EXPECT_EQ(literal, line);

    // The allowance grows with the square of the line: 2048 * 2048 changes on 4 KB.
    std::string wide = std::string(2048, 'B') + std::string(2048, 'a');
    EXPECT_EQ(replaceEveryOccurrence(wide, "ba", "ab"), std::size_t{1} << 22);
    EXPECT_EQ(wide, std::string(2048, 'a') + std::string(2048, 'b'));
}

TEST(ReplacementBound, AGrowingLineStopsAtItsLimit)
{
    struct Case
    {
        std::string input, find, replacement;
        std::size_t maxLineSize;
        std::string expected;
        bool tooLarge;
    };
    const Case cases[] = {
        // The change that would pass the limit is not made.
        {"aaaa", "a", "aa", 7, "aaaaaaa", true},
        {"aaaa", "a", "aa", 8, "aaaaaaaa", false},
        {"aab", "ab", "bbaa", 8, "bbaabaa", true},
        // Shrinking and same-length rows never grow the line, whatever its size.
        {"aaaaa", "aa", "b", 2, "bba", false},
        {"abbaaa", "ab", "ba", 1, "bbaaaa", false},
    };
    for (const Case &c : cases) {
        std::string fast = c.input, literal = c.input;
        const PassOutcome outcome =
            replaceEveryOccurrence(fast, c.find, c.replacement, PassLimits{1000000, c.maxLineSize});
        const bool literalTooLarge =
            oracle::replaceEvery(literal, c.find, c.replacement, 1000000, c.maxLineSize) ==
            oracle::PassEnd::TooLarge;
        EXPECT_EQ(fast, c.expected) << c.input << ": " << c.find << " -> " << c.replacement;
        EXPECT_EQ(outcome.tooLarge, c.tooLarge) << c.input;
        EXPECT_EQ(literal, c.expected) << "literal: " << c.input;
        EXPECT_EQ(literalTooLarge, c.tooLarge) << "literal: " << c.input;
    }
}

TEST(ReplacementBound, RealisticRowsNeverReachIt)
{
    // Every occurrence of a long line is replaced, far more than the allowance.
    std::string line;
    for (int i = 0; i < 100000; ++i)
        line += "<b>x";
    replaceEveryOccurrence(line, "<b>", "<strong>");
    EXPECT_EQ(line.find("<b>"), std::string::npos);
    EXPECT_EQ(line.size(), 100000u * 9);
}

TEST(FindFolded, FindsFirstOccurrenceIgnoringAsciiCase)
{
    EXPECT_EQ(findFolded("xx<STRONG>", "<strong>"), 2u);
    EXPECT_EQ(findFolded("aAb", "ab"), 1u);
    EXPECT_EQ(findFolded("ab", "abc"), std::string_view::npos);
    EXPECT_EQ(findFolded("abab", "ab", 1), 2u);
    // A pathological pattern on a long line still finds its one match.
    std::string line(200000, 'a');
    line += 'b';
    const std::string find = std::string(1000, 'a') + "b";
    EXPECT_EQ(findFolded(line, find), line.size() - find.size());
}

TEST(TagPassWalk, ALineWithMoreTextsThanAWalkKeepsTrackOf)
{
    // 300,000 texts on one line, more than one walk notes before it rewrites the line: the
    // rest are found while it rewrites. Without a table every pass goes in one walk, with one
    // the passes before and after it in a walk each.
    const std::size_t groups = 100'000;
    std::string input, expected;
    for (std::size_t i = 0; i < groups; ++i) {
        input += "x</P>y<EM>z&nbsp;";
        expected += "xy<i>z ";
    }
    for (const bool table : {false, true}) {
        std::vector<ReplacementRow> rows{kNoRow};
        if (table)
            rows.push_back({"x", "q", "w"});
        std::string line = input;
        testsupport::applyTagPasses(line,
                                    optionsWith({Switch::Pe, Switch::EMtoI, Switch::NBSP}, rows));
        EXPECT_EQ(line.size(), expected.size()) << table;
        EXPECT_TRUE(line == expected) << table;
    }
    // A deletion joined to an opening before it: the passes run one after another.
    std::string joined = "<e" + std::string("</p>") + "m>x";
    testsupport::applyTagPasses(joined, optionsWith({Switch::Pe, Switch::EMtoI}, {kNoRow}));
    EXPECT_EQ(joined, "<em>x");
}

TEST(TagPassWalk, TextsThatDifferFromAPassInOneByteAreLeftAsTheyStand)
{
    // Each pass's text with one byte changed: to the other case, which only a letter may take
    // and stay the text; to another byte; and cut short at the line's end. Each stands alone,
    // after other text and before it, on lines read alone and in a text whose marks the walk
    // asks, where the bytes after a line may be read.
    std::vector<std::string> variants;
    for (const TagPass &pass : kTagPasses) {
        const std::string text(pass.find);
        variants.push_back(text);
        for (std::size_t i = 0; i < text.size(); ++i) {
            for (const char other : {static_cast<char>(text[i] ^ 0x20), 'x', '\0'}) {
                std::string changed = text;
                changed[i] = other;
                variants.push_back(changed);
            }
        }
        for (std::size_t size = 1; size < text.size(); ++size)
            variants.push_back(text.substr(0, size));
    }
    std::vector<std::string> lines;
    for (const std::string &variant : variants) {
        for (const char *before : {"", "ab"}) {
            for (const char *after : {"", "q", "</p>", "qqqqqqqqqqqq"})
                lines.push_back(before + variant + after);
        }
    }
    std::string text;
    std::vector<std::size_t> starts;
    for (const std::string &line : lines) {
        starts.push_back(text.size());
        text += line + "\r\n";
    }
    text.resize(text.size() - 2); // the last line ends the text
    const std::initializer_list<Switch> passes = {Switch::StoB, Switch::EMtoI, Switch::BQtoUL,
                                                  Switch::Pe,   Switch::LIe,   Switch::NBSP,
                                                  Switch::FONT};
    for (const bool table : {false, true}) {
        const Options options =
            optionsWith(passes, table ? std::vector<ReplacementRow>{{"x", "ab", "ba"}}
                                      : std::vector<ReplacementRow>{});
        const RunRules rules(options);
        TextMarks marks(text);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            std::string expected = lines[i];
            oracle::applyTagPasses(expected, options);
            std::string alone = lines[i];
            testsupport::applyTagPasses(alone, options);
            EXPECT_EQ(alone, expected) << "alone [" << lines[i] << "] table " << table;
            std::string marked;
            LineRoom room;
            ASSERT_TRUE(applyTagPasses(std::string_view(text).substr(starts[i], lines[i].size()),
                                       marked, rules, room, true, nullptr, &marks));
            EXPECT_EQ(marked, expected) << "marked [" << lines[i] << "] table " << table;
        }
    }
}
