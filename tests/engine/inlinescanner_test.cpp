/*
 * Drives the line scanner over single lines and checks the rewritten text and the state left for
 * the next line. The table test sends each case through testsupport::scanLine and then through the
 * oracle's scanLine, and both must produce the same expected text. Another test passes one
 * ScanState through three lines in turn, because script flags set on one line decide what happens
 * on the next. The last two call findTagEnd and findAttributeEnd directly, with start columns
 * counted from 1.
 */
#include "engine/inlinescanner.h"
#include "engine/scanstate.h"
#include "literal_oracle.h"
#include "tests/support/cp1251literal.h"
#include "tests/support/linerules.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace engine;
using namespace testsupport::literals;
using testsupport::optionsWith;

namespace {

// Spells out the flags for failure messages; the flags for preformatted blocks are not among them.
std::string dump(const ScanState &s)
{
    return std::string("{pendingTag=") + (s.pendingTag ? "1" : "0") +
           " inScript=" + (s.inScript ? "1" : "0") +
           " inScriptBody=" + (s.inScriptBody ? "1" : "0") + " inStyle=" + (s.inStyle ? "1" : "0") +
           "}";
}

// One line to scan, with the switches that are on and the text it must become. The fields from the
// starting state on have defaults, so a case may stop after its expected text.
struct ScanCase
{
    const char *name;
    // Copying a case copies only a reference to the list's array. Those arrays live as long as
    // kCases, so the table has to keep static storage; built as a local or a temporary, it would
    // leave copies with dangling lists.
    std::initializer_list<Switch> on;
    std::string input;
    std::string expected;
    ScanState before{};
    // Checked only where a case states them.
    int pendingAfter = -1;
    // For both of these fields -1 means unchecked, 0 that the flag must be clear and 1 that it
    // must be set.
    int inScriptAfter = -1;
};

// A case shows as its name where the framework prints it, rather than as its raw bytes.
void PrintTo(const ScanCase &c, std::ostream *out)
{
    *out << c.name;
}

// Through a constant: clang 14 crashes on a string made straight from a one-letter literal.
constexpr std::string_view kYa = u8"я"_cp;
// The capital letter has its own constant because the escaping rule must leave it alone, even in a
// script body.
constexpr std::string_view kCapitalYa = u8"Я"_cp;
// These strings have to be defined above kCases, which joins them into its inputs: within one
// source file, such objects are initialized in order of definition.
const std::string ya(kYa);
const std::string capitalYa(kCapitalYa);
// The flags are given by position, so a member inserted ahead of them in ScanState would shift
// these values without any error. Here the script's tag has ended and its body has begun; in the
// next constant only the first has been seen to open.
const ScanState inScriptBody{false, true, true, false};
const ScanState inScript{false, true, false, false};
const ScanState inStyle{false, false, false, true};

// Deleting markup pulls the rest of the line left, and a tag that slides into column 1 is not
// examined: of two adjacent p tags that open a line the second stays, while after a leading 'a'
// both go. Leading spaces are kept and later runs shrink to one, so three spaces, 'a', two spaces,
// 'b' loses a single space. An empty pair of braces before the numbers stands for a default state,
// needed to reach the fields after it. The case with a zero byte states its lengths, since a
// string built from a bare literal would stop there.
const ScanCase kCases[] = {
    {"nominal: a one-character line is unchanged", {Switch::Ja}, ya, ya, inScriptBody},
    {"nominal: <p> goes", {Switch::P}, "<p>", "", {}, 0},
    {"early ending: <p in the last two columns still goes", {Switch::P}, "text<p", "text", {}, 1},
    {"early ending: <p alone", {Switch::P}, "<p", "", {}, 1},
    {"nominal: tags are found whatever the ASCII case", {Switch::P}, "<P CLASS=x>Hello", "Hello"},
    {"nominal: every markup beginning with <p goes", {Switch::P}, "<pre>code</pre>", "code</pre>"},
    {"nominal: the tag that moves into column 1 is not seen", {Switch::P}, "<p><p>x", "<p>x"},
    {"nominal: p steps back so adjacent tags go", {Switch::P}, "a<p><p>x", "ax"},
    {"nominal: spaces after a deleted tag collapse", {Switch::P}, "<p>  x", " x"},
    {"nominal: a comment ends at its first >",
     {Switch::Comment},
     "<!-- a <b>x</b> -->",
     "x</b> -->"},
    {"nominal: a document type goes", {Switch::Comment}, "<!DOCTYPE html>", ""},
    {"early ending: an open comment", {Switch::Comment}, "<!-- x", "", {}, 1},
    {"nominal: comments stay inside scripts",
     {Switch::Comment},
     "<!-- hidden -->",
     "<!-- hidden -->",
     inScript},
    {"nominal: comments stay inside styles",
     {Switch::Comment},
     "<!-- hidden -->",
     "<!-- hidden -->",
     inStyle},
    {"nominal: a style closed earlier on the line frees comments",
     {Switch::Comment},
     "<style>x</style><!-- c -->",
     "<style>x</style>"},
    {"nominal: <script moved into column 1 is not seen",
     {Switch::Comment},
     "<!-- x --><script>a>b",
     "<script>a>b",
     {},
     -1,
     0},
    {"nominal: a literal right after two spaces is not seen",
     {},
     "x  <script>",
     "x <script>",
     {},
     -1,
     0},
    {"nominal: </script after two spaces does not end a script",
     {},
     "x  </script>",
     "x </script>",
     inScript,
     -1,
     1},
    {"nominal: spaces collapse after the leading ones", {}, "a  b   c", "a b c"},
    {"nominal: leading spaces stay", {}, "   a  b", "   a b"},
    {"nominal: tabs are not collapsed", {}, "a\t\tb", "a\t\tb"},
    {"nominal: ya is escaped in a script body",
     {Switch::Ja},
     "var s='" + ya + "';",
     "var s='\\" + ya + "';",
     inScriptBody},
    {"nominal: the last character is never escaped",
     {Switch::Ja},
     ya + ya,
     "\\" + ya + ya,
     inScriptBody},
    {"nominal: ya before a blank", {Switch::Ja}, ya + " b", "\\" + ya + " b", inScriptBody},
    {"nominal: an escaped ya gets no second backslash",
     {Switch::Ja},
     "x\\" + ya + "y",
     "x\\" + ya + "y",
     inScriptBody},
    {"nominal: the capital is never escaped",
     {Switch::Ja},
     capitalYa + "x",
     capitalYa + "x",
     inScriptBody},
    {"nominal: the script body begins right after the tag's >",
     {Switch::Ja},
     "<script>" + ya + "x",
     "<script>\\" + ya + "x"},
    {"nominal: no escape before the script body",
     {Switch::Ja},
     "<script id=" + ya + "1>" + ya + "x",
     "<script id=" + ya + "1>\\" + ya + "x"},
    {"nominal: a script tag ending the line opens no body",
     {Switch::Ja},
     "<script language=JavaScript>",
     "<script language=JavaScript>"},
    {"nominal: no escape outside scripts", {Switch::Ja}, ya + "x", ya + "x"},
    {"nominal: face= goes with the blank before it",
     {Switch::FACE},
     "<font face=Arial>x",
     "<font>x"},
    {"nominal: a quoted face value holds blanks and >",
     {Switch::FACE},
     "<font face=\"Times New Roman\" size=2>",
     "<font size=2>"},
    {"nominal: an attribute after the closing quote joins the tag name",
     {Switch::FACE},
     "<td face=\"Arial\"size=2>",
     "<tdsize=2>"},
    {"nominal: face= in column 1 is unchanged", {Switch::FACE}, "face=x y", "face=x y"},
    {"nominal: face= is found inside words", {Switch::FACE}, "x = surface=1; y", "x = su y"},
    {"early ending: a face value running to the line's end",
     {Switch::FACE},
     "<font face=\"Ar ial",
     "<font"},
    {"nominal: a whole font tag goes by the font rule",
     {Switch::FONT, Switch::FACE},
     "<font face=Arial size=2>x</font>",
     "x</font>"},
    {"nominal: rules act inside scripts too",
     {Switch::P, Switch::FONT},
     "a<p>b<font>c",
     "abc",
     inScript},
    {"nominal: quotes of layout attributes go",
     {Switch::Quot},
     "<table border=\"0\" cellpadding=\"2\" cellspacing=\"0\" width=\"100%\">",
     "<table border=0 cellpadding=2 cellspacing=0 width=100%>"},
    {"nominal: topmargin loses its quotes",
     {Switch::Quot},
     "<body topmargin=\"0\">",
     "<body topmargin=0>"},
    {"nominal: leftmargin loses its quotes",
     {Switch::Quot},
     "<body leftmargin=\"0\">",
     "<body leftmargin=0>"},
    {"nominal: width loses its quotes", {Switch::Quot}, "<td width=\"50%\">", "<td width=50%>"},
    {"nominal: height loses its quotes", {Switch::Quot}, "<td height=\"20\">", "<td height=20>"},
    {"nominal: align loses its quotes", {Switch::Quot}, "<p align=\"center\">", "<p align=center>"},
    {"nominal: valign loses its quotes", {Switch::Quot}, "<td valign=\"top\">", "<td valign=top>"},
    {"nominal: border loses its quotes", {Switch::Quot}, "<img border=\"0\">", "<img border=0>"},
    {"nominal: hspace loses its quotes", {Switch::Quot}, "<img hspace=\"4\">", "<img hspace=4>"},
    {"nominal: vspace loses its quotes", {Switch::Quot}, "<img vspace=\"4\">", "<img vspace=4>"},
    {"nominal: cellpadding loses its quotes",
     {Switch::Quot},
     "<table cellpadding=\"2\">",
     "<table cellpadding=2>"},
    {"nominal: cellspacing loses its quotes",
     {Switch::Quot},
     "<table cellspacing=\"0\">",
     "<table cellspacing=0>"},
    {"nominal: size loses its quotes", {Switch::Quot}, "<hr size=\"1\">", "<hr size=1>"},
    {"nominal: target loses its quotes",
     {Switch::Quot},
     "<a target=\"_blank\">",
     "<a target=_blank>"},
    {"nominal: target loses its quotes, href keeps them",
     {Switch::Quot},
     "<a href=\"x.htm\" target=\"_top\">",
     "<a href=\"x.htm\" target=_top>"},
    {"nominal: a closing quote before another character becomes a space",
     {Switch::Quot},
     "<img width=\"100\"height=\"5\">",
     "<img width=100 height=5>"},
    {"early ending: a closing quote in the last column becomes a space",
     {Switch::Quot},
     "<td width=\"5\"",
     "<td width=5 "},
    {"nominal: an empty value",
     {Switch::Quot},
     "<td width=\"\" align=\"left\">",
     "<td width= align=left>"},
    {"early ending: no closing quote loses only the opening one",
     {Switch::Quot},
     "<td width=\"100 x",
     "<td width=100 x"},
    {"nominal: capitals are kept", {Switch::Quot}, "<td WIDTH=\"5\">", "<td WIDTH=5>"},
    {"nominal: prefixes are found in script strings",
     {Switch::Quot},
     "s='<td width=\"5\">';",
     "s='<td width=5>';",
     inScriptBody},
    {"robustness: NUL and high bytes pass",
     {Switch::P},
     std::string("a\0<p>\xFF", 6),
     std::string("a\0\xFF", 3)},
};

// Adds nothing to the fixture; it exists to bind TEST_P to ScanCase, and each test gets its case
// from GetParam.
class ScanLineTable : public ::testing::TestWithParam<ScanCase>
{
};

} // namespace

TEST_P(ScanLineTable, RewritesAsTheRulesSay)
{
    const ScanCase &c = GetParam();
    const Options options = optionsWith(c.on);
    ScanState state = c.before;
    std::string line = c.input;
    // The testsupport form takes the Options directly, where the scanner's own scanLine is given
    // RunRules built from them.
    testsupport::scanLine(line, state, options);
    EXPECT_EQ(line, c.expected) << c.name << " state " << dump(state);
    // A negative value skips the check, so a case that says nothing about the flag cannot fail on
    // it.
    if (c.pendingAfter >= 0) {
        EXPECT_EQ(state.pendingTag, c.pendingAfter == 1) << c.name << " " << dump(state);
    }
    if (c.inScriptAfter >= 0) {
        EXPECT_EQ(state.inScript, c.inScriptAfter == 1) << c.name << " " << dump(state);
    }

    // Fresh copies are needed because the first scan has already rewritten its line and state. The
    // oracle is a second judge of the table: an expectation that fits only one of the two scanners
    // fails here. Only its text is compared, not the state it ends with.
    ScanState literalState = c.before;
    std::string literalLine = c.input;
    oracle::scanLine(literalLine, literalState, options);
    EXPECT_EQ(literalLine, c.expected) << "literal form: " << c.name;
}

// The framework numbers these tests by position in kCases, so a case inserted in the middle
// renumbers those after it; the case name in a failure message is the steadier guide.
INSTANTIATE_TEST_SUITE_P(Cases, ScanLineTable, ::testing::ValuesIn(kCases));

// The three scans share one state and must run in this order, each starting from the flags the one
// before it left.
TEST(ScanState, ScriptAndStyleFlagsCarryAcrossLines)
{
    const Options options = optionsWith({Switch::Ja, Switch::Comment});
    ScanState state;
    std::string open = "<script language=JavaScript>";
    testsupport::scanLine(open, state, options);
    EXPECT_TRUE(state.inScript);
    EXPECT_FALSE(state.inScriptBody) << "the '>' in the last column is never visited";

    // The tag's own '>' was not visited, so the '>' in the comparison 'a>b' is what begins the
    // script body. The letter after it therefore gets its backslash, and the comment stays because
    // the line is still inside the script.
    std::string body = "if (a>b) s='" + ya + "'; <!-- x -->";
    testsupport::scanLine(body, state, options);
    EXPECT_EQ(body, "if (a>b) s='\\" + ya + "'; <!-- x -->");
    EXPECT_TRUE(state.inScriptBody);

    // The closing tag must clear the script flag while the line is being scanned, or the comment
    // right after it would be kept.
    std::string close = "</script><!-- gone -->x";
    testsupport::scanLine(close, state, options);
    EXPECT_EQ(close, "</script>x");
    EXPECT_FALSE(state.inScript);
    EXPECT_FALSE(state.inScriptBody);
}

// The result is a length from the start column, with the '>' included: a start at 2 and a '>' in
// column 12 give 11. Without a '>' it runs to the end of the line, and pendingTag records that the
// tag is still open.
TEST(FindTagEnd, CountsThroughTheFirstGreaterThanAfterTheStart)
{
    ScanState state;
    EXPECT_EQ(findTagEnd(">abc>d", 1, state), 5u);
    EXPECT_FALSE(state.pendingTag);
    EXPECT_EQ(findTagEnd(">abc", 1, state), 4u);
    EXPECT_TRUE(state.pendingTag);
    EXPECT_EQ(findTagEnd("x<a href=\"a>b\">", 2, state), 11u) << "quotes are not considered";
    // The call before the last one left the flag set, so this also shows that finding a '>' clears
    // it.
    EXPECT_FALSE(state.pendingTag);
    // A start in the last column still counts that one byte.
    EXPECT_EQ(findTagEnd("ab", 2, state), 1u);
    EXPECT_TRUE(state.pendingTag);
}

// Unlike findTagEnd, the length leaves out the byte it stops at: 'face=Arial' is 10 whether a
// blank or a '>' follows. Inside double quotes neither one stops it, so the 5 bytes of 'face=' and
// the 7 of the quoted value give 12.
TEST(FindAttributeEnd, StopsAtBlankOrGreaterThanOutsideQuotes)
{
    EXPECT_EQ(findAttributeEnd("face=Arial size=2", 1), 10u);
    EXPECT_EQ(findAttributeEnd("face=Arial>", 1), 10u);
    EXPECT_EQ(findAttributeEnd("face=\"A B>C\" x", 1), 12u);
    EXPECT_EQ(findAttributeEnd("face='A B'", 1), 7u) << "single quotes are ordinary";
    // With no closing quote the value takes the rest of the line, blank included: 5 bytes of name
    // and 4 of value.
    EXPECT_EQ(findAttributeEnd("face=\"A B", 1), 9u);
    EXPECT_EQ(findAttributeEnd("x face=y", 3), 6u);
}
