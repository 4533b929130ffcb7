/*
 * Checks which hazards scanLine notes on a line, at which column, and what protection then leaves
 * in place. A table gives each input with its expected hazards and two expected lines, one with
 * options.protect off and one with it on; the hazards must be the same both ways. Further tests
 * cover attribute names that contain other names, each byte value inside a quoted value, and the
 * flags for preformatted blocks. Every scan gets its own line and ScanState, since scanLine
 * rewrites both in place.
 */
#include "engine/hazard.h"
#include "engine/inlinescanner.h"
#include "engine/runrules.h"
#include "engine/scanstate.h"
#include "testsupport.h"

#include <gtest/gtest.h>

using namespace engine;
using testsupport::optionsWith;

namespace {

// One input with its expected results. The two expected lines are equal where no hazard is found,
// and also where a hazard is only reported, as with the comment cut at an inner '>'.
struct HazardCase
{
    const char *name;
    // A vector, so that each case owns its switches: kCases copies its cases out of temporaries,
    // and a std::initializer_list member would be left pointing at an array that is gone.
    std::vector<Switch> on;
    std::string input;
    // Expected in the order found; columns count from 1 in the input line, not in the rewritten
    // one.
    std::vector<LineHazard> hazards;
    std::string unprotected; ///< the line as the rules alone leave it
    std::string protectedLine;
    // Must stay last, because the cases that start from a default state leave it out.
    ScanState before{};
};

// Turns the hazards into one string, each as name@column and a space, so a single comparison
// covers kind, column, order and count, and a failure prints readably.
std::string describe(const LineHazards &hazards)
{
    std::string text;
    for (const LineHazard &h : hazards)
        text += std::string(hazardInfo(h.kind).name) + "@" + std::to_string(h.column) + " ";
    return text;
}

// The state a line starts with when an earlier line opened a preformatted block and did not close
// it.
ScanState inPre()
{
    ScanState state;
    state.inPre = true;
    return state;
}

// Both flags are needed: inScript alone is also true while the script tag itself is still open,
// where quotes do not open a script string.
ScanState inScriptBody()
{
    ScanState state;
    state.inScript = state.inScriptBody = true;
    return state;
}

// Columns refer to the input even after a deletion: in the second case the p tag fills columns 2
// to 12 and is removed, yet the param tag is still noted at 14. A run of spaces is noted once, at
// its second space, so runs at 6 to 7 and 9 to 11 give 7 and 10. An attribute is noted where its
// name begins, not at its quote.
const std::vector<HazardCase> kCases = {
    {"nominal: chkP deletes <pre>, which is no p",
     {Switch::P},
     "x<pre>a",
     {{HazardKind::TagNotP, 2}},
     "xa",
     "x<pre>a"},
    {"nominal: chkP deletes <p> without a hazard",
     {Switch::P},
     "x<p class=a>b<param>",
     {{HazardKind::TagNotP, 14}},
     "xb",
     "xb<param>"},
    {"nominal: the document type",
     {Switch::Comment},
     "<!DOCTYPE html>",
     {{HazardKind::Doctype, 1}},
     "",
     "<!DOCTYPE html>"},
    {"nominal: a conditional comment and its end",
     {Switch::Comment},
     "<!--[if IE]><link rel=stylesheet href=ie.css><![endif]-->",
     {{HazardKind::ConditionalComment, 1}, {HazardKind::ConditionalComment, 46}},
     "<link rel=stylesheet href=ie.css>",
     "<!--[if IE]><link rel=stylesheet href=ie.css><![endif]-->"},
    {"nominal: a server-side include",
     {Switch::Comment},
     "a<!--#include virtual=\"/menu.html\" -->",
     {{HazardKind::ServerInclude, 2}},
     "a",
     "a<!--#include virtual=\"/menu.html\" -->"},
    {"nominal: a comment cut at an inner '>' leaves its rest as text (protections keep no such "
     "comment)",
     {Switch::Comment},
     "<!-- a <b>x</b> -->",
     {{HazardKind::CommentTextLeft, 1}},
     "x</b> -->",
     "x</b> -->"},
    {"nominal: a comment that ends at its first '>' is no hazard",
     {Switch::Comment},
     "<!-- fine -->x<!---->y",
     {},
     "xy",
     "xy"},
    {"nominal: spaces inside a preformatted block",
     {},
     "<pre>  a   b</pre>  c",
     {{HazardKind::PreformattedSpaces, 7}, {HazardKind::PreformattedSpaces, 10}},
     "<pre> a b</pre> c",
     "<pre>  a   b</pre> c"},
    {"nominal: a block carried over from the line above",
     {},
     "a  b</textarea>",
     {{HazardKind::PreformattedSpaces, 3}},
     "a b</textarea>",
     "a  b</textarea>",
     inPre()},
    {"nominal: spaces inside a script string, not outside it",
     {},
     "s=\"a    b\";  t='x  y'",
     {{HazardKind::ScriptStringSpaces, 6}, {HazardKind::ScriptStringSpaces, 19}},
     "s=\"a b\"; t='x y'",
     "s=\"a    b\"; t='x  y'",
     inScriptBody()},
    {"nominal: an escaped quote does not end the string",
     {},
     "s='it\\'s  so';  x",
     {{HazardKind::ScriptStringSpaces, 10}},
     "s='it\\'s so'; x",
     "s='it\\'s  so'; x",
     inScriptBody()},
    {"nominal: the quotes of the script tag itself open no string",
     {},
     "<script type=\"a\">var  x",
     {},
     "<script type=\"a\">var x",
     "<script type=\"a\">var x"},
    {"nominal: face= inside a value is no attribute",
     {Switch::FACE},
     "<div class=\"surface=1\">x</div>",
     {{HazardKind::FaceOutsideTag, 16}},
     "<div class=\"su",
     "<div class=\"surface=1\">x</div>"},
    {"nominal: face= outside any tag",
     {Switch::FACE},
     "x = surface=1; y",
     {{HazardKind::FaceOutsideTag, 8}},
     "x = su y",
     "x = surface=1; y"},
    {"nominal: a face attribute is no hazard",
     {Switch::FACE},
     "<font size=2 face=Arial>x",
     {},
     "<font size=2>x",
     "<font size=2>x"},
    {"nominal: a value with a blank needs its quotes",
     {Switch::Quot},
     "<td width=\"50 %\" align=\"left\">",
     {{HazardKind::ValueNeedsQuotes, 5}},
     "<td width=50 % align=left>",
     "<td width=\"50 %\" align=left>"},
    {"nominal: an empty value and one with '>' need theirs",
     {Switch::Quot},
     "<td width=\"\" align=\">\">",
     {{HazardKind::ValueNeedsQuotes, 5}, {HazardKind::ValueNeedsQuotes, 14}},
     "<td width= align=>>",
     "<td width=\"\" align=\">\">"},
    {"early ending: a value unclosed on its line",
     {Switch::Quot},
     "<td width=\"100",
     {{HazardKind::ValueNeedsQuotes, 5}},
     "<td width=100",
     "<td width=\"100"},
    {"early ending: a comment unclosed on its line is no hazard here",
     {Switch::Comment},
     "<!-- a",
     {},
     "",
     ""},
};

TEST(Hazards, EachKindIsFoundWhereItsRuleActsAndProtectionsKeepWhatItNames)
{
    for (const HazardCase &c : kCases) {
        SCOPED_TRACE(c.name);
        // Protection may change the line but not the report, so both passes are held to the same
        // hazard list.
        for (bool protect : {false, true}) {
            Options options;
            for (Switch s : c.on)
                options.set(s, true);
            options.protect = protect;
            std::string line = c.input;
            ScanState state = c.before;
            LineHazards hazards;
            scanLine(line, state, RunRules(options), &hazards);
            EXPECT_EQ(line, protect ? c.protectedLine : c.unprotected) << "protect=" << protect;
            EXPECT_EQ(describe(hazards), describe(c.hazards)) << "protect=" << protect;
        }
    }
}

// In valign, which starts at column 5, the shorter name begins at 6; the expected 5 shows that the
// whole name was taken. Protection is off, so the quotes go although each value is noted as
// needing them.
TEST(Hazards, ANameThatEndsInAnotherIsNotedWhereTheLongerOneBegins)
{
    // "valign" holds "align", and "hspace" ends like "face": each hazard is the whole name's.
    std::string line = "<td valign=\"a b\" align=\"\" hspace=\">\">";
    ScanState state;
    LineHazards hazards;
    scanLine(line, state, RunRules(optionsWith({Switch::Quot, Switch::FACE})), &hazards);
    EXPECT_EQ(line, "<td valign=a b align= hspace=>>");
    EXPECT_EQ(describe(hazards),
              "value-needs-quotes@5 value-needs-quotes@18 value-needs-quotes@27 ");
}

// Tries 210 pairs of length and place with 255 byte values each, 53,550 scans in all.
TEST(Hazards, AValueNeedsItsQuotesForEachByteThatWouldEndItOrMeanSomethingElse)
{
    // Every byte at every place of a value of up to twenty, so that it falls in each lane of
    // a word read at once and past it; the bytes a value without quotes cannot hold are spelt
    // out here.
    const std::string_view breaking(" \t\r\n\f\v>'=`");
    Options options = optionsWith({Switch::Quot});
    // With protection on, the output line shows the decision itself: quotes kept where the value
    // needs them, dropped where it does not.
    options.protect = true;
    for (std::size_t length = 1; length <= 20; ++length) {
        for (std::size_t at = 0; at < length; ++at) {
            for (int b = 0; b < 256; ++b) {
                const char c = static_cast<char>(b);
                // A double quote would close the value early, so the input would no longer hold
                // one value of this length.
                if (c == '"')
                    continue;
                std::string value(length, 'v');
                value[at] = c;
                const std::string input = "<td width=\"" + value + "\">x";
                std::string line = input;
                ScanState state;
                LineHazards hazards;
                scanLine(line, state, RunRules(options), &hazards);
                // The zero byte counts as harmless here: the view ends before the literal's
                // terminator, so find does not meet it.
                const bool needs = breaking.find(c) != std::string_view::npos;
                ASSERT_EQ(line, needs ? input : "<td width=" + value + ">x")
                    << "byte " << b << " at " << at << " of " << length;
                ASSERT_EQ(hazards.size(), needs ? 1u : 0u)
                    << "byte " << b << " at " << at << " of " << length;
            }
        }
    }
}

TEST(Hazards, PreformattedBlocksAreTrackedByTheirWholeTagName)
{
    struct BlockCase
    {
        std::string line;
        bool inPre;
        bool inTextarea;
    };
    // A longer name such as preview must not count as pre, and a pre tag inside a script is only
    // text, while one after a closed style counts again.
    const std::vector<BlockCase> cases = {
        {"<PRE class=x>a", true, false},  {"<pre>a</pre>b", false, false},
        {"<preview>a", false, false},     {"<textarea>", false, true},
        {"<script><pre>x", false, false}, {"<style>p{}</style><pre>", true, false},
    };
    for (const BlockCase &c : cases) {
        SCOPED_TRACE(c.line);
        // The added byte keeps a closing '>' out of the last column, which the scan does not
        // visit.
        std::string line = c.line + "!";
        ScanState state;
        // No hazard list is passed and no switch is on, so the block flags have to be kept without
        // either.
        scanLine(line, state, RunRules(optionsWith({})));
        EXPECT_EQ(state.inPre, c.inPre);
        EXPECT_EQ(state.inTextarea, c.inTextarea);
    }
}

} // namespace
