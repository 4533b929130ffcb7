/*
 * Runs the whole optimization over small texts held in memory and checks the text, the result and
 * the progress steps against worked-out values. The tests go through one helper, which loads a
 * text into a document, runs it in live or copy mode and gathers what came out. Lengths count a CR
 * LF after the last line even where the input has none, and the expected figures rest on this.
 * Tables of cases cover the changed flag and tags left open across lines, the latter in both
 * modes.
 */
#include "engine/compressionfigure.h"
#include "engine/memorydocument.h"
#include "engine/optimizationrun.h"
#include "testsupport.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace std::chrono_literals;
using testsupport::optionsWith;
using testsupport::ProgressRecorder;

namespace {

struct Outcome
{
    std::string text;
    RunResult result;
    ProgressRecorder progress;
};

Outcome runOn(const std::string &text, Options options, bool live = false)
{
    // This overrides whatever the caller's options say about Scroll, so the mode is chosen by the
    // argument alone.
    options.set(Switch::Scroll, live);
    Outcome outcome;
    MemoryDocument document = MemoryDocument::fromText(text);
    // The callback records into the outcome, which must therefore exist before the run and stay in
    // place until it returns.
    outcome.result = optimizationRun(document, options, outcome.progress.callback());
    outcome.text = document.text();
    return outcome;
}

// The compression figure that a run's result gives.
std::int64_t summaryFigure(const RunResult &result)
{
    return compressionFigure(result.lengthBefore, result.lengthAfter);
}

} // namespace

TEST(OptimizationRun, ReportsEachStepOfTheLineLoop)
{
    Outcome o = runOn("a\r\nb\r\nc", optionsWith({}));
    // A step is the current line count, then the zero-based index of the line in braces.
    EXPECT_EQ(o.progress.steps, (std::vector<std::string>{"3{0}", "3{1}", "3{2}"}));
    // Three lines of one byte, each with a two-byte break, make 3 * (1 + 2) = 9, though the input
    // has only 7 bytes.
    EXPECT_EQ(o.result.lengthBefore, 9u);
    EXPECT_EQ(o.result.lengthAfter, 9u);
}

TEST(OptimizationRun, TellsWhetherTheTextChanged)
{
    struct Case
    {
        const char *name;
        // The list does not own its elements: they live as long as the array of cases, so a Case
        // must not outlive it.
        std::initializer_list<Switch> on;
        std::vector<ReplacementRow> rows;
        std::string input;
        bool live;
        // Equal lengths do not mean an unchanged text: "ab" turned into "ba" counts as a change.
        bool changed;
    } cases[] = {
        {"nothing to do", {Switch::P}, {{}}, "a\r\nb\r\n", false, false},
        {"nothing to do, live", {Switch::P}, {{}}, "a\r\nb\r\n", true, false},
        {"the empty text", {Switch::ES}, {{}}, "", false, false},
        {"a kept blank line", {}, {{}}, "a\r\n \r\n", false, false},
        {"a break added after the last line", {}, {{}}, "a", false, true},
        {"live mode adds no break", {}, {{}}, "a", true, false},
        {"a trimmed line", {}, {{}}, "a \r\n", true, true},
        {"a removed blank line", {Switch::ES}, {{}}, "a\r\n\r\n", true, true},
        {"a replacement of the same length", {}, {{"x", "ab", "ba"}}, "ab\r\n", false, true},
        {"a later line changes", {}, {{"x", "q", ""}}, "a\r\nb\r\nq\r\n", true, true},
        {"a tag joined to the line above", {Switch::P}, {{}}, "x<p\r\n>y\r\n", false, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(runOn(c.input, optionsWith(c.on, c.rows), c.live).result.changed, c.changed)
            << c.name;
}

TEST(OptimizationRun, BlankLinesAndTheRightTrim)
{
    Outcome removed = runOn(" \r\n\t\r\n", optionsWith({Switch::ES}));
    EXPECT_EQ(removed.text, "");
    EXPECT_EQ(summaryFigure(removed.result), 100);

    // Kept blank lines are not even trimmed; a line emptied by the rules stays as an empty line.
    Outcome kept = runOn("a  \r\n \t\r\n<p>\r\nb", optionsWith({Switch::P}));
    EXPECT_EQ(kept.text, "a\r\n \t\r\n\r\nb\r\n");

    // The progress count falls as lines are removed.
    Outcome falling = runOn("\r\n\r\nx", optionsWith({Switch::ES}));
    // The index stays at 0 because removing a line moves the next one into its place.
    EXPECT_EQ(falling.progress.steps, (std::vector<std::string>{"3{0}", "2{0}", "1{0}"}));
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
        // The joins must give the same text in both modes, so a case has one expected text.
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
    EXPECT_EQ(shrunk.result.lengthBefore, 8u);
    EXPECT_EQ(shrunk.result.lengthAfter, 5u);
    // From 8 to 5 bytes saves 3/8, or 37.5 percent, given as 38.
    EXPECT_EQ(summaryFigure(shrunk.result), 38);

    Outcome grown = runOn("ab", optionsWith({}, {{"x", "ab", "abcd"}}));
    // Growth gives a negative figure: from 4 to 6 bytes is -50.
    EXPECT_EQ(summaryFigure(grown.result), -50);

    Outcome empty = runOn("", optionsWith({Switch::ES}));
    EXPECT_EQ(empty.result.lengthBefore, 0u);
    // With nothing to divide by, the figure is 0.
    EXPECT_EQ(summaryFigure(empty.result), 0);
}

TEST(OptimizationRun, MeasuresItsOwnTime)
{
    // A run's own time is measured from the start of its line loop.
    const Outcome o = runOn("a", optionsWith({}));
    // Zero is allowed, as so short a run may take less than one tick.
    EXPECT_GE(o.result.elapsed.count(), 0);
    EXPECT_LT(o.result.elapsed, 60s);
}

TEST(OptimizationRun, ModesDifferOnlyWhereALastLineWithoutBreakEmpties)
{
    Outcome live = runOn("x\n<p>", optionsWith({Switch::P}), true);
    Outcome copy = runOn("x\n<p>", optionsWith({Switch::P}), false);
    EXPECT_EQ(live.text, "x\r\n");
    // Here 8 bytes become 3, which saves 62.5 percent and gives 62, while the 37.5 percent of the
    // copy below gives 38: a half goes to the even number.
    EXPECT_EQ(summaryFigure(live.result), 62);
    EXPECT_EQ(copy.text, "x\r\n\r\n");
    EXPECT_EQ(summaryFigure(copy.result), 38);

    const std::string page =
        "<html>\r\n  <P align=\"left\">Hi&nbsp;there</p>\r\n\r\n<!-- c\r\n-->x";
    // ES matters to the join: it removes the blank line and the line the comment empties, so "x"
    // lands right after "Hi there".
    const Options all = optionsWith({Switch::P, Switch::Pe, Switch::NBSP, Switch::Quot,
                                     Switch::Comment, Switch::BS, Switch::ES});
    EXPECT_EQ(runOn(page, all, true).text, runOn(page, all, false).text);
    // The comment closing on the last line joins its rest to the line above the comment.
    EXPECT_EQ(runOn(page, all, false).text, "<html>\r\nHi therex\r\n");
}
