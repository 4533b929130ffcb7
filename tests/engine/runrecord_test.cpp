// The run's record: what each rule did to a known page, and the line map, on the line run and
// the flat run alike.
#include "engine/flatrun.h"
#include "engine/memorydocument.h"
#include "engine/optimizationrun.h"
#include "engine/outputsink.h"
#include "engine/runrecord.h"
#include "testsupport.h"

#include <gtest/gtest.h>

namespace {

using namespace engine;

// Each line gives one or two rules something to do; figures worked out by hand below.
const std::string kPage = "  <strong>ab</strong>  \r\n" // StoB 5 + 5, row 1, left trim 2, right 2
                          "\r\n"                        // a blank line: 2
                          "<td width=\"5\">a   b\r\n"   // quotes 2, spaces 2
                          "<p class=x\r\n"              // the tag 10, the emptied line 2
                          "y>z\r\n"                     // joined to the line above: 2 + 2
                          "<script>\xFF</script>\r\n";  // ya escaped: 1 byte added

Options pageOptions()
{
    return testsupport::optionsWith(
        {Switch::P, Switch::Pe, Switch::ES, Switch::BS, Switch::Quot, Switch::Ja, Switch::StoB},
        {{"x", "ab", "x"}});
}

RunRecord expectedRecord()
{
    RunRecord record;
    const auto set = [&record](Rule rule, std::int64_t bytes, std::uint64_t count) {
        record.rules[static_cast<std::size_t>(rule)] = {bytes, count};
    };
    set(Rule::StrongOpen, 5, 1);
    set(Rule::StrongClose, 5, 1);
    set(Rule::LeftTrim, 2, 1);
    set(Rule::RightTrim, 2, 1);
    set(Rule::BlankLines, 4, 2);
    set(Rule::Unquote, 2, 1);
    set(Rule::SpaceCollapse, 2, 1);
    set(Rule::PTag, 10, 1);
    set(Rule::PendingJoin, 4, 1);
    set(Rule::YaEscape, -1, 1);
    record.rows = {{1, 1}};
    record.lineMap = {{0, 0, true}, {2, 4, true}, {5, 5, true}};
    return record;
}

TEST(RunRecord, eachRuleIsCountedOnAKnownPage)
{
    MemoryDocument document = MemoryDocument::fromText(kPage);
    RunTuning tuning;
    tuning.lineMap = true;
    const RunResult result = optimizationRun(document, pageOptions(), {}, tuning);
    EXPECT_EQ(document.text(), "<b>x</b>\r\n<td width=5>a bz\r\n<script>\\\xFF</script>\r\n");
    EXPECT_EQ(result.lengthBefore, 85u);
    EXPECT_EQ(result.lengthAfter, 49u);
    EXPECT_EQ(result.record, expectedRecord());
    EXPECT_EQ(result.record.bytesRemoved(), 36);

    // Without asking, no map.
    MemoryDocument again = MemoryDocument::fromText(kPage);
    EXPECT_TRUE(optimizationRun(again, pageOptions()).record.lineMap.empty());
}

TEST(RunRecord, theFlatRunKeepsTheSameRecordInBothModes)
{
    for (const bool live : {false, true}) {
        Options options = pageOptions();
        options.set(Switch::Scroll, live);
        StringSink sink;
        FlatRunTuning tuning;
        tuning.lineMap = true;
        const FlatRunResult result = flatOptimizationRun(kPage, options, sink, tuning);
        EXPECT_EQ(result.record, expectedRecord()) << live;
    }
}

TEST(RunRecord, theLineMapTellsTheLinesLeftAsTheyWere)
{
    const std::string page = "same\r\n<p>x\r\n\r\nkept\r\n";
    for (const bool flat : {false, true}) {
        const Options options = testsupport::optionsWith({Switch::P, Switch::ES}, {});
        RunRecord record;
        if (flat) {
            StringSink sink;
            FlatRunTuning tuning;
            tuning.lineMap = true;
            record = flatOptimizationRun(page, options, sink, tuning).record;
        } else {
            MemoryDocument document = MemoryDocument::fromText(page);
            RunTuning tuning;
            tuning.lineMap = true;
            record = optimizationRun(document, options, {}, tuning).record;
        }
        EXPECT_EQ(record.lineMap,
                  (std::vector<RunRecord::Span>{{0, 0, false}, {1, 1, true}, {3, 3, false}}))
            << flat;
    }
}

TEST(RunRecord, anEmptiedLastLineInLiveModeIsCountedAsGone)
{
    // "x" CR LF "<p>": live mode puts the emptied text into the last line, which leaves the
    // text ending with the break before it.
    Options options = testsupport::optionsWith({Switch::P, Switch::Scroll}, {});
    MemoryDocument document = MemoryDocument::fromText("x\r\n<p>");
    const RunResult result = optimizationRun(document, options);
    EXPECT_EQ(result.lengthBefore - result.lengthAfter, 5u);
    EXPECT_EQ(result.record.rules[static_cast<std::size_t>(Rule::PTag)], (RuleFigure{3, 1}));
    EXPECT_EQ(result.record.rules[static_cast<std::size_t>(Rule::LastLineGone)],
              (RuleFigure{2, 1}));
    StringSink sink;
    EXPECT_EQ(flatOptimizationRun("x\r\n<p>", options, sink).record, result.record);
}

} // namespace
