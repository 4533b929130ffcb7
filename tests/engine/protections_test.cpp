/*
 * Runs a text optimizer over small HTML inputs and checks both the bytes it gives and the hazards
 * it reports. An input goes through the line run, which edits a document in place, and through the
 * flat run, which writes to a sink; both must agree. Hazards are flattened to one string, so a
 * single comparison covers kind, place and order. The first tests compare with results written out
 * by hand. The later ones also use a separate oracle or the serial line run as the yardstick, with
 * pools, chunk sizes and generated texts varied around it.
 */
#include "engine/flatrun.h"
#include "engine/hazard.h"
#include "engine/memorydocument.h"
#include "engine/optimizationrun.h"
#include "engine/outputsink.h"
#include "engine/workpool.h"
#include "literal_oracle.h"

#include <gtest/gtest.h>

#include <random>

using namespace engine;

namespace {

// Fills the whole switch table first and clears the listed ones after, so the order matters. A
// switch added later is on here without being named, and may then change the expected texts of the
// tests that call this. An empty list leaves each switch on.
Options everySwitchBut(std::initializer_list<Switch> off, bool protect)
{
    Options options;
    options.switches.fill(true);
    for (Switch s : off)
        options.set(s, false);
    options.protect = protect;
    return options;
}

// The run rewrites the document it is given, so the optimized text is read back from the document
// and the returned outcome carries the rest, such as the hazards. A caller that wants just the
// text leaves out `result`, and the outcome is dropped.
std::string lineRun(std::string_view text, const Options &options, RunResult *result = nullptr,
                    const RunTuning &tuning = {})
{
    MemoryDocument document = MemoryDocument::fromText(text);
    RunResult outcome = optimizationRun(document, options, {}, tuning);
    if (result)
        *result = std::move(outcome);
    return document.text();
}

// Unlike lineRun(), this writes through `result` without testing it, so the caller must pass a
// real object. The text comes back through the sink, not through the result.
std::string flatRun(std::string_view text, const Options &options, FlatRunResult *result,
                    WorkPool &pool, std::size_t chunkBytes)
{
    FlatRunTuning tuning;
    tuning.pool = &pool;
    // Even the shortest input has to take the parallel path; with a higher threshold these tiny
    // texts would leave it untested.
    tuning.parallelFromBytes = 0;
    tuning.chunkBytes = chunkBytes;
    // Puts the sync points as close as one at every line, so that chunks this small have places to
    // be taken up from.
    tuning.syncSpacing = 1;
    StringSink sink;
    *result = flatOptimizationRun(text, options, sink, tuning);
    return sink.text();
}

// Writes each hazard as name@line:column with a space after it, the last one too, so expected
// strings end in a space and an empty list gives an empty string. The order of the vector is kept:
// the same hazards in another order fail the comparison.
std::string describe(const std::vector<Hazard> &hazards)
{
    std::string text;
    for (const Hazard &h : hazards) {
        text += std::string(hazardInfo(h.kind).name) + "@" + std::to_string(h.line) + ":" +
                std::to_string(h.column) + " ";
    }
    return text;
}

struct ProtectionCase
{
    const char *name;
    std::string input;
    std::string expected; ///< every switch on but chkJa and chkScroll, Protect=1
};

// Each input shows protected and unprotected text side by side, so a rule that stops too early or
// too late shows up. In the last case `<pre>a  b</pre`, a break and `>  c  d` become the same
// block with its two spaces, then `> c d`: protection ends with the closing tag, and the spaces
// after its '>' shrink to one again.
const std::vector<ProtectionCase> kProtectionCases = {
    {"nominal: a block over several lines keeps its spaces, blank lines and trailing blanks",
     "<p>a  b</p>\r\n<pre>  x   y  \r\n\r\n   z</pre>  <p>c  d\r\n",
     "a b\r\n<pre>  x   y  \r\n\r\n   z</pre> c d\r\n"},
    {"nominal: the block's own tags, attributes quoted, are kept whole",
     "<PRE width=\"80\">&nbsp;<strong>s</strong>\r\n</PRE><strong>t</strong>\r\n",
     "<PRE width=\"80\">&nbsp;<strong>s</strong>\r\n</PRE><b>t</b>\r\n"},
    {"nominal: a textarea likewise, the left trim only at the line's start",
     "  <textarea>\r\n  one  &nbsp;two\r\n</textarea>   <em>x</em>\r\n",
     "<textarea>\r\n  one  &nbsp;two\r\n</textarea> <i>x</i>\r\n"},
    {"nominal: document type, conditional comment and include kept, a plain comment deleted",
     "<!DOCTYPE html>\r\n<!--[if IE]><link rel=stylesheet href=ie.css><![endif]-->\r\n"
     "<!--#include virtual=\"/m.html\" -->\r\n<!-- note -->x\r\n",
     "<!DOCTYPE html>\r\n<!--[if IE]><link rel=stylesheet href=ie.css><![endif]-->\r\n"
     "<!--#include virtual=\"/m.html\" -->\r\nx\r\n"},
    {"nominal: only p itself goes under chkP", "<p>a<param name=x><picture>b</picture>\r\n",
     "a<param name=x><picture>b</picture>\r\n"},
    {"nominal: script strings keep their spaces, the code around them does not",
     "<script>\r\nvar s = \"a    b\";   var t  = 'c  d';\r\n</script>\r\n",
     "<script>\r\nvar s = \"a    b\"; var t = 'c  d';\r\n</script>\r\n"},
    {"nominal: a tag cut short before a block does not swallow the next line",
     "a<p<pre>x</pre>\r\n<b>y</b>\r\n", "a<pre>x</pre>\r\n<b>y</b>\r\n"},
    {"nested: a block tag inside a comment that chkComment deletes goes with it, as its "
     "first '>' ends the deletion; a comment inside a block is the block's",
     "<!-- <pre> x -->\r\n<!-- a --> <pre>a  <!-- b  --></pre><!-- <textarea -->\r\n",
     " x -->\r\n <pre>a  <!-- b  --></pre>\r\n"},
    {"early ending: a tag broken before its '>' ends at the next line's first '>', its first "
     "byte too, so no text is lost",
     "<p>a\r\n<P\r\n>text  one\r\nmore <pre\r\nx>  q</pre\r\n>  r\r\n",
     "atext one\r\nmore <pre\r\nx>  q</pre\r\n> r\r\n"},
    {"early ending: a block that never closes is kept to the end of the document",
     "<pre>  a\r\n\r\n  <p>b  \r\n", "<pre>  a\r\n\r\n  <p>b  \r\n"},
    {"early ending: a closing tag without its '>' ends the block", "<pre>a  b</pre\r\n>  c  d\r\n",
     "<pre>a  b</pre\r\n> c d\r\n"},
};

TEST(Protections, KeepTheBytesOfWhatTheyProtectOnEveryPath)
{
    const Options options = everySwitchBut({Switch::Ja, Switch::Scroll}, true);
    WorkPool pool(2);
    for (const ProtectionCase &c : kProtectionCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lineRun(c.input, options), c.expected);
        FlatRunResult flat;
        // Chunks of 8 bytes are shorter than each input here, so blocks and tags reach over chunk
        // borders and their protected state has to carry across.
        EXPECT_EQ(flatRun(c.input, options, &flat, pool, 8), c.expected);
    }
}

TEST(Protections, RunsGiveTheHazardsOfEachLineWithItsNumber)
{
    const std::string text = "<!DOCTYPE html>\r\n\r\n<pre>a  b   \r\n</pre>x<!-- a <b>y</b> -->\r\n"
                             "<div class=\"surface=1\">\r\n";
    RunResult result;
    lineRun(text, everySwitchBut({Switch::Ja, Switch::Scroll}, false), &result);
    // Within one line the hazards are not sorted by column: the trim at 3:10 follows the spaces at
    // 3:11. Sorting them would break this string.
    EXPECT_EQ(describe(result.hazards),
              "doctype@1:1 tag-not-p@3:1 preformatted-spaces@3:8 preformatted-spaces@3:11 "
              "preformatted-trim@3:10 comment-text-left@4:8 face-outside-tag@5:16 ");
}

struct CharsetCase
{
    const char *name;
    std::string text;
    std::string hazards; ///< every switch off
};

TEST(Protections, AForeignCharsetIsAHazardAtItsLabelOnEveryPath)
{
    // The length is chosen around the 4096 byte limit. `<meta charset=` takes 14 bytes, so after
    // 4080 bytes the label koi8-r fills places 4095 to 4100 and runs past it. With two filler
    // bytes fewer, koi8 fills 4093 to 4096 and just fits, which is why its hazard is at column
    // 4093.
    const std::string filler(4080, 'x');
    const std::vector<CharsetCase> cases = {
        {"nominal: koi8-r in a meta charset", "<html>\r\n  <meta charset=\"koi8-r\">\r\n",
         "foreign-charset@2:18 "},
        {"nominal: cp866 in a content value, LF breaks, among other hazards",
         "<p>\n<pre>a  b</pre>\n<META http-equiv=Content-Type content='text/html; "
         "CHARSET=cp866'>\n",
         "preformatted-spaces@2:8 foreign-charset@3:59 "},
        {"nominal: iso-8859-5 after a UTF-8 declaration",
         "<meta charset=utf-8><meta charset=iso-8859-5>", "foreign-charset@1:35 "},
        {"nominal: windows-1251, cp1251 and utf-8 are no hazard",
         "<meta charset=windows-1251><meta content='text/html; charset=CP1251'>"
         "<meta charset=\"UTF8\">",
         ""},
        {"edge: a label that ends past the first 4 KB is not looked at",
         filler + "<meta charset=koi8-r>", ""},
        {"edge: a label that ends with the first 4 KB is looked at",
         filler.substr(2) + "<meta charset=koi8>", "foreign-charset@1:4093 "},
        {"edge: <metadata> is another tag, and an empty label names nothing",
         "<metadata charset=koi8-r><meta charset=\"\">", ""},
    };
    WorkPool pool(2);
    for (const CharsetCase &c : cases) {
        SCOPED_TRACE(c.name);
        RunResult lines;
        // With default options no rule is switched on, yet the charset and preformatted hazards
        // are still expected: these reports do not depend on a switch.
        lineRun(c.text, Options{}, &lines);
        EXPECT_EQ(describe(lines.hazards), c.hazards);
        FlatRunResult flat;
        flatRun(c.text, Options{}, &flat, pool, 16);
        EXPECT_EQ(describe(flat.hazards), c.hazards);
    }
    // Among the hazards of the rules, after those of its own line.
    RunResult result;
    lineRun("<!DOCTYPE html>\r\n<meta charset=koi8-r><pre>a  b</pre>\r\n<!--#x -->\r\n",
            everySwitchBut({Switch::Ja, Switch::Scroll}, false), &result);
    EXPECT_EQ(describe(result.hazards), "doctype@1:1 tag-not-p@2:22 preformatted-spaces@2:29 "
                                        "foreign-charset@2:15 server-include@3:1 ");
}

TEST(Protections, AJoinKeepsTheHazardsOfTheLineAboveAndFindsACommentCutShortAtTheJoin)
{
    struct JoinCase
    {
        const char *name;
        std::string text;
        bool protect;
        std::string hazards;
    };
    // A tag or comment left open on one line is deleted up to the first '>' on a later line, and
    // what follows joins the line above. In `x<!-- a` followed by `b > c -->`, the deletion stops
    // after `b >`, so ` c -->` stays behind x as visible text, and the hazard is placed where the
    // comment began, at 1:2. If that first '>' is the comment's own end, no text is left and
    // nothing is reported.
    const std::vector<JoinCase> cases = {
        {"nominal: the document type of a line that two lines join stays",
         "q<!DOCTYPE html><p\r\nx\r\ny>z\r\n", false, "doctype@1:2 "},
        {"nominal: kept by protections, it is not found twice",
         "q<!DOCTYPE html><font\r\nx\r\ny>z\r\n", true, "doctype@1:2 "},
        {"nominal: a comment cut at the next line's '>' leaves text where the rest joins",
         "x<!-- a\r\nb > c -->\r\nz\r\n", false, "comment-text-left@1:2 "},
        {"nominal: the same with protections, which keep no such comment",
         "x<!-- a\r\nb > c -->\r\nz\r\n", true, "comment-text-left@1:2 "},
        {"nominal: a comment closed on the next line is no hazard", "x<!-- a\r\nb c -->\r\nz\r\n",
         false, ""},
        {"edge: a line above that the deletion emptied", "<!-- a\r\nb > c  d\r\n", false,
         "comment-text-left@1:1 "},
        {"edge: a tag that is no comment leaves no comment text", "x<font a\r\nb > c\r\n", false,
         ""},
    };
    WorkPool pool(2);
    for (const JoinCase &c : cases) {
        SCOPED_TRACE(c.name);
        Options options;
        options.set(Switch::Comment, true);
        options.set(Switch::P, true);
        options.set(Switch::FONT, true);
        options.protect = c.protect;
        RunResult lines;
        lineRun(c.text, options, &lines);
        EXPECT_EQ(describe(lines.hazards), c.hazards);
        FlatRunResult flat;
        // Chunks of 4 bytes split the tags and comments themselves, so the joins also happen
        // across chunk borders.
        flatRun(c.text, options, &flat, pool, 4);
        EXPECT_EQ(describe(flat.hazards), c.hazards);
    }
}

// The oracle's text and the serial line run's hazards, which every other path must give too:
// lines worked out ahead, the flat run, and the flat run on a pool in chunks of many sizes,
// taken whole from points seldom or at every line.
void expectEveryPathAsTheOracle(const std::string &text, const Options &options,
                                const std::string &expectedHazards, WorkPool &pool)
{
    // The oracle edits its own copy of the text and supplies the expected bytes. It gives no
    // hazards, so those come from the serial line run below.
    MemoryDocument reference = MemoryDocument::fromText(text);
    oracle::run(reference, options);
    RunResult serial;
    // SIZE_MAX puts the threshold for threads out of reach, which makes this the serial run; the 0
    // further down, with a pool, does the opposite. A failed ASSERT leaves just this helper, so
    // the later paths are skipped but the calling test goes on.
    ASSERT_EQ(lineRun(text, options, &serial, RunTuning{SIZE_MAX}), reference.text());
    const std::string hazards = describe(serial.hazards);
    // An empty string means that the caller has no expectation, not that there must be no hazards.
    // The paths are still compared with each other, but a case that wants to prove the absence of
    // hazards can't do it through this parameter.
    if (!expectedHazards.empty()) {
        EXPECT_EQ(hazards, expectedHazards);
    }
    RunResult threaded;
    EXPECT_EQ(lineRun(text, options, &threaded, RunTuning{0, &pool}), reference.text());
    EXPECT_EQ(describe(threaded.hazards), hazards);
    WorkPool noHelpers(0);
    for (WorkPool *on : {&noHelpers, &pool}) {
        // Going through each size from 1 to 24 moves the chunk borders over nearly each place of a
        // short text. With two spacings and two pools that makes 96 flat runs for one text, so
        // long texts are costly here.
        for (std::size_t chunkBytes = 1; chunkBytes <= 24; ++chunkBytes) {
            for (std::size_t syncSpacing : {std::size_t{1}, std::size_t{1024}}) {
                SCOPED_TRACE("helpers " + std::to_string(on->helperCount()) + ", chunks of " +
                             std::to_string(chunkBytes) + ", sync points " +
                             std::to_string(syncSpacing) + " bytes apart");
                FlatRunTuning tuning;
                tuning.pool = on;
                tuning.parallelFromBytes = 0;
                tuning.chunkBytes = chunkBytes;
                tuning.syncSpacing = syncSpacing;
                StringSink sink;
                const FlatRunResult flat = flatOptimizationRun(text, options, sink, tuning);
                EXPECT_EQ(sink.text(), reference.text());
                EXPECT_EQ(describe(flat.hazards), hazards);
            }
        }
    }
}

TEST(Protections, AJoinThatLeavesNothingOfTheLinesAboveCountsLaterHazardsOnTheLineTheyLandOn)
{
    // A line inside a tag left open takes back the line above and, as the tag goes on past
    // it, deletes all of it; the line kept before becomes the one the next rest joins.
    struct TakeBackCase
    {
        const char *name;
        std::string text;
        std::string expected;
        std::string hazards;
    };
    const std::vector<TakeBackCase> cases = {
        {"nominal: one line above emptied", "a\r\n<p><pz<p\r\nx\r\ny><pre>z\r\n", "az\r\n",
         "tag-not-p@1:2 "},
        {"nominal: two lines above emptied, one after the other",
         "a\r\n<p><pz\r\n<p><pw<p\r\nx\r\ny\r\nz><pre>q\r\n", "aq\r\n", "tag-not-p@1:2 "},
        {"nominal: the line joined to stands on two lines, joined before",
         "a\r\nb<p\r\nx>c\r\n<p><pz<p\r\nx\r\ny><pre>z\r\n", "a\r\nbcz\r\n", "tag-not-p@2:3 "},
        {"edge: every line above emptied: the rest is a line of its own",
         "<p><pz<p\r\nx\r\ny><pre>z\r\n", "z\r\n", "tag-not-p@3:1 "},
    };
    Options options;
    options.set(Switch::P, true);
    options.set(Switch::ES, true);
    WorkPool pool(2);
    WorkPool noHelpers(0);
    for (const TakeBackCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lineRun(c.text, options), c.expected);
        expectEveryPathAsTheOracle(c.text, options, c.hazards, pool);
    }

    // After many lines, most of them handed over in small pieces as the flat run goes.
    std::string longText;
    for (int i = 0; i < 5000; ++i)
        longText += "a\r\n\r\n";
    longText += cases[0].text;
    for (WorkPool *on : {&pool, static_cast<WorkPool *>(nullptr)}) {
        // Pieces of 1 and 64 bytes hand lines over long before the end, while 1 MB is more than
        // the whole text of about 25 KB. The hazard's line must not depend on how much was already
        // handed over.
        for (std::size_t pieceBytes : {std::size_t{1}, std::size_t{64}, std::size_t{1} << 20}) {
            SCOPED_TRACE("pieces of " + std::to_string(pieceBytes));
            FlatRunTuning tuning;
            tuning.pool = on ? on : &noHelpers;
            tuning.parallelFromBytes = 0;
            tuning.chunkBytes = 1024;
            tuning.pieceBytes = pieceBytes;
            StringSink sink;
            const FlatRunResult flat = flatOptimizationRun(longText, options, sink, tuning);
            EXPECT_EQ(describe(flat.hazards), "tag-not-p@10001:2 ");
        }
    }
    RunResult serial;
    lineRun(longText, options, &serial);
    EXPECT_EQ(describe(serial.hazards), "tag-not-p@10001:2 ");

    // Generated lines of open tags, their ends and text to find hazards in, with blank lines.
    static const std::vector<std::string> pieces = {
        "a",      "b<p",  "<p><pz", "<p", "x",      "x>c", "y><pre>z",
        "</pre>", "c  d", "<font",  "",   "<!-- e", "-->",
    };
    // The seed is fixed, but the standard leaves the algorithm of uniform_int_distribution to the
    // library, so another library may generate other texts. The trace therefore prints the whole
    // text of a failing round, which is enough to repeat it.
    std::mt19937 random(866);
    for (int round = 0; round < 150; ++round) {
        std::string text;
        const int lines = std::uniform_int_distribution<int>(1, 12)(random);
        for (int i = 0; i < lines; ++i) {
            for (int k = std::uniform_int_distribution<int>(1, 2)(random); k > 0; --k)
                text += pieces[std::uniform_int_distribution<std::size_t>(0, pieces.size() -
                                                                                 1)(random)];
            text += "\r\n";
        }
        // The options object is shared by the rounds and keeps P and ES on from above. Taking the
        // remainders by 2 and 3 goes through the four settings of these two switches every six
        // rounds.
        options.set(Switch::FONT, round % 2 == 0);
        options.set(Switch::Comment, round % 3 == 0);
        SCOPED_TRACE("round " + std::to_string(round) + ": " + text);
        expectEveryPathAsTheOracle(text, options, "", pool);
    }
}

// Pages made of the constructs that hazards and protections are about, and some others.
std::string randomPage(std::mt19937 &random)
{
    // The pieces are fragments, not whole elements, so blocks, tags and quotes are often left open
    // or closed without a beginning. The line break is listed twice to double its chance; without
    // enough breaks, few cases would cross a line.
    static const std::vector<std::string> pieces = {
        "<pre>",
        "</pre>",
        "<textarea>",
        "</textarea>",
        "<!DOCTYPE html>",
        "<!--[if IE]>",
        "<![endif]-->",
        "<!--#include x -->",
        "<!-- a <b>c</b> -->",
        "<p>",
        "<param>",
        "<script>",
        "</script>",
        "s=\"a  b\";",
        "'c   d'",
        "  ",
        "   ",
        "x",
        "face=1",
        " face=a",
        "<div class=\"surface=1\">",
        "width=\"50 %\"",
        "width=\"5\"",
        "<strong>",
        "&nbsp;",
        "<p",
        ">",
        "\r\n",
        "\r\n",
        "\r\n\r\n",
        "\t",
        "<font size=2>",
    };
    std::string page;
    const int count = std::uniform_int_distribution<int>(1, 60)(random);
    for (int i = 0; i < count; ++i)
        page += pieces[std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(random)];
    return page;
}

TEST(Protections, EveryPathGivesTheSameBytesAndHazardsAndUnprotectedRunsMatchTheOracle)
{
    std::mt19937 random(1251);
    WorkPool pool(3);
    for (int round = 0; round < 200; ++round) {
        std::string text;
        const int pages = std::uniform_int_distribution<int>(1, 30)(random);
        for (int i = 0; i < pages; ++i)
            text += randomPage(random);
        for (bool protect : {false, true}) {
            Options options = everySwitchBut({}, protect);
            // The periods 4, 3 and 5 have no common factor, so the eight settings of these three
            // switches all occur within 60 rounds. Both values of `protect` see the same text and
            // switches.
            options.set(Switch::Scroll, round % 4 == 0);
            options.set(Switch::ES, round % 3 != 0);
            options.set(Switch::Comment, round % 5 != 0);
            SCOPED_TRACE("round " + std::to_string(round) + " protect " + std::to_string(protect) +
                         ": " + text);
            RunResult serial;
            const std::string expected = lineRun(text, options, &serial, RunTuning{SIZE_MAX});
            // The oracle is asked only about unprotected runs. With protections on, the serial
            // line run is itself the yardstick, so that half shows that the paths agree, not that
            // their shared result is right; the hand-written cases above cover that.
            if (!protect) {
                MemoryDocument reference = MemoryDocument::fromText(text);
                oracle::run(reference, options);
                EXPECT_EQ(expected, reference.text());
            }
            RunResult threaded;
            EXPECT_EQ(lineRun(text, options, &threaded, RunTuning{0, &pool}), expected);
            EXPECT_EQ(describe(threaded.hazards), describe(serial.hazards));
            // The sizes give one run whose chunks are shorter than many of the pieces and one
            // whose chunks hold several of them.
            for (std::size_t chunk : {std::size_t{7}, std::size_t{64}}) {
                FlatRunResult flat;
                EXPECT_EQ(flatRun(text, options, &flat, pool, chunk), expected);
                EXPECT_EQ(describe(flat.hazards), describe(serial.hazards));
            }
        }
    }
}

} // namespace
