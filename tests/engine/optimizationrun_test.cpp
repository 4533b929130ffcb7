#include "engine/cp1251literal.h"
#include "engine/fileerror.h"
#include "engine/memorydocument.h"
#include "engine/optimizationrun.h"
#include "engine/runtexts.h"
#include "testsupport.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace engine::literals;
using namespace std::chrono_literals;
using testsupport::optionsWith;
using testsupport::RecordingHost;

namespace {

struct Outcome
{
    std::string text;
    RecordingHost host;
};

Outcome runOn(const std::string &text, PlainOptionSet options, bool live = false)
{
    options.set(Switch::Scroll, live);
    Outcome outcome;
    MemoryDocument document = MemoryDocument::fromText(text);
    optimizationRun(document, options, outcome.host);
    outcome.text = document.text();
    return outcome;
}

std::string summaryFigure(const RecordingHost &host)
{
    const std::string &last = host.statusTexts.back();
    return last.substr(last.rfind(' ') + 1);
}

} // namespace

TEST(OptimizationRun, StartsWithFocusSnapshotUndoAndShowsProgress)
{
    Outcome o = runOn("a\r\nb\r\nc", optionsWith({}));
    EXPECT_EQ(o.host.calls, (std::vector<std::string>{"focus", "snapshot", "undo on"}));
    ASSERT_EQ(o.host.statusTexts.size(), 4u);
    EXPECT_EQ(o.host.statusTexts[0], std::string(u8" Оптимизация: 3{0}"_cp));
    EXPECT_EQ(o.host.statusTexts[2], std::string(u8" Оптимизация: 3{2}"_cp));
}

TEST(OptimizationRun, AFailedSnapshotStopsBeforeAnyChange)
{
    MemoryDocument document = MemoryDocument::fromText("  <p>x  ");
    RecordingHost host;
    host.failSnapshot = true;
    EXPECT_THROW(optimizationRun(document, optionsWith({Switch::P}), host), FileError);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"focus", "snapshot", "undo off"}));
    EXPECT_TRUE(host.statusTexts.empty());
    EXPECT_EQ(document.text(), "  <p>x  ");
}

TEST(OptimizationRun, BlankLinesAndTheRightTrim)
{
    Outcome removed = runOn(" \r\n\t\r\n", optionsWith({Switch::ES}));
    EXPECT_EQ(removed.text, "");
    EXPECT_EQ(summaryFigure(removed.host), "100%");

    // Kept blank lines are not even trimmed; a line emptied by the rules stays as an empty line.
    Outcome kept = runOn("a  \r\n \t\r\n<p>\r\nb", optionsWith({Switch::P}));
    EXPECT_EQ(kept.text, "a\r\n \t\r\n\r\nb\r\n");

    // The progress count falls as lines are removed.
    Outcome falling = runOn("\r\n\r\nx", optionsWith({Switch::ES}));
    EXPECT_EQ(falling.host.statusTexts[1], std::string(u8" Оптимизация: 2{0}"_cp));
    EXPECT_EQ(falling.text, "x\r\n");
}

TEST(OptimizationRun, PendingTagJoinsTheRestToTheLineAbove)
{
    struct Case
    {
        const char *name;
        std::initializer_list<Switch> on;
        std::string input;
        std::string expected;
    } cases[] = {
        {"the rest after '>' joins the right-trimmed line above",
         {Switch::P},
         "x <p  \r\na>b",
         "xb\r\n"},
        {"a '>' in the first column does not end the tag",
         {Switch::P},
         "x<p\r\n>abc\r\nd>e",
         "xe\r\n"},
        {"with chkES off the rest joins a blank line in between",
         {Switch::P},
         "x<p\r\n  \r\na>b",
         "x\r\n  b\r\n"},
        {"the joined line is processed again as a whole",
         {Switch::Comment},
         "a<!--\r\n-->  <!x>b",
         "a b\r\n"},
        {"with no line above the rest stays as the line",
         {Switch::Comment, Switch::ES},
         "<!-- a\r\nb --> c\r\n",
         " c\r\n"},
        {"blank lines leave the pending tag alone",
         {Switch::FONT, Switch::ES},
         "x<font\r\n\r\n a>b",
         "xb\r\n"},
    };
    for (const Case &c : cases) {
        for (bool live : {false, true}) {
            Outcome o = runOn(c.input, optionsWith(c.on), live);
            EXPECT_EQ(o.text, c.expected) << c.name << (live ? " (live)" : "");
        }
    }
}

TEST(OptimizationRun, CompressionFigureOfTheWholeText)
{
    Outcome shrunk = runOn("abcdef", optionsWith({}, {{"x", "abc", ""}}));
    EXPECT_EQ(shrunk.text, "def\r\n");
    EXPECT_EQ(summaryFigure(shrunk.host), "38%");

    Outcome grown = runOn("ab", optionsWith({}, {{"x", "ab", "abcd"}}));
    EXPECT_EQ(summaryFigure(grown.host), "-50%");

    Outcome empty = runOn("", optionsWith({Switch::ES}));
    EXPECT_EQ(empty.host.statusTexts.back(),
              std::string(u8" Оптимизация заняла: 00:00  Сжатие: 0%"_cp));
}

TEST(OptimizationRun, SummaryShowsTheElapsedTime)
{
    MemoryDocument document = MemoryDocument::fromText("a");
    RecordingHost host;
    host.clock = std::chrono::system_clock::time_point(1000h);
    host.tick = 65s;
    optimizationRun(document, optionsWith({}), host);
    EXPECT_EQ(host.statusTexts.back(), std::string(u8" Оптимизация заняла: 01:05  Сжатие: 0%"_cp));
}

TEST(OptimizationRun, ModesDifferOnlyWhereALastLineWithoutBreakEmpties)
{
    Outcome live = runOn("x\n<p>", optionsWith({Switch::P}), true);
    Outcome copy = runOn("x\n<p>", optionsWith({Switch::P}), false);
    EXPECT_EQ(live.text, "x\r\n");
    EXPECT_EQ(summaryFigure(live.host), "62%");
    EXPECT_EQ(copy.text, "x\r\n\r\n");
    EXPECT_EQ(summaryFigure(copy.host), "38%");

    const std::string page =
        "<html>\r\n  <P align=\"left\">Hi&nbsp;there</p>\r\n\r\n<!-- c\r\n-->x";
    const PlainOptionSet all = optionsWith({Switch::P, Switch::Pe, Switch::NBSP, Switch::Quot,
                                            Switch::Comment, Switch::BS, Switch::ES});
    EXPECT_EQ(runOn(page, all, true).text, runOn(page, all, false).text);
    // The comment closing on the last line joins its rest to the line above the comment.
    EXPECT_EQ(runOn(page, all, false).text, "<html>\r\nHi therex\r\n");
}
