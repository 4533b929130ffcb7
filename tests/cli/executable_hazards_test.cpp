// quorvel-cli and the places where the rules change what a page shows: the hazards in
// --check, the report and the summary, --protect and --set Protect=1, and --strict.
#include "executablefixture.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <sstream>

namespace clitest {
namespace {

// Line 1: the document type; line 3: a <pre> that chkP deletes, and spaces collapsed in it;
// line 4: a charset the rules do not read.
const std::string kRisky = "<!DOCTYPE html>\r\n<p>a</p>\r\n<pre>x  y</pre>\r\n"
                           "<meta charset=\"koi8-r\">\r\n";
// Fourteen bytes that the rules cut to the seven of "plain\r\n", which is where the "14 -> 7
// bytes, 50%" in the strict test comes from.
const std::string kPlain = "<p>plain</p>\r\n";

// Splits a report into one JSON value per line. A line that is blank or not JSON makes parse
// throw, which fails the calling test; the line break that ends the text adds no extra entry.
std::vector<nlohmann::json> jsonLines(const std::string &text)
{
    std::vector<nlohmann::json> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(nlohmann::json::parse(line));
    return lines;
}

// One run is read twice: standard error carries the lines for people, standard output the JSON
// report. Both must give the same places.
TEST_F(ExecutableTest, checkAndTheReportGiveEachHazardWithItsPlaceAndTheSummaryCountsThem)
{
    putFile(file("risky.htm"), kRisky);
    putFile(file("plain.htm"), kPlain);
    const ProgramResult result = run({"--set", "chkComment=1", "--check", "--report", "-",
                                      file("risky.htm"), file("plain.htm")});
    EXPECT_EQ(result.exitStatus, 1) << "files would change";
    const std::string risky = file("risky.htm");
    EXPECT_EQ(result.standardError,
              "would change: " + risky + "\n" + risky + ":1:1: hazard doctype (chkComment)\n" +
                  risky + ":3:1: hazard tag-not-p (chkP)\n" + risky +
                  ":3:8: hazard preformatted-spaces (spaces)\n" + risky +
                  ":4:16: hazard foreign-charset (encoding)\n" +
                  "would change: " + file("plain.htm") +
                  "\n2 files would change, 0 unchanged, 0 failed, hazards: 1 tag-not-p, 1 "
                  "doctype, 1 preformatted-spaces, 1 foreign-charset\n");
    const std::vector<nlohmann::json> lines = jsonLines(result.standardOutput);
    // One line for each input in argument order, then the summary. The assertion stops the test
    // before a shorter report would be indexed past its end.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["hazards"], nlohmann::json::parse(R"([
        {"name": "doctype", "line": 1, "column": 1, "rule": "chkComment"},
        {"name": "tag-not-p", "line": 3, "column": 1, "rule": "chkP"},
        {"name": "preformatted-spaces", "line": 3, "column": 8, "rule": "spaces"},
        {"name": "foreign-charset", "line": 4, "column": 16, "rule": "encoding"}])"));
    // A page without hazards still has the key, with an empty list.
    EXPECT_EQ(lines[1]["hazards"], nlohmann::json::array());
    // In the summary line "hazards" is an object of counts by name, not a list. It holds names
    // with a count of zero too, such as server-include, which the summary on standard error leaves
    // out.
    EXPECT_EQ(lines[2]["hazards"]["doctype"], 1);
    EXPECT_EQ(lines[2]["hazards"]["preformatted-spaces"], 1);
    EXPECT_EQ(lines[2]["hazards"]["tag-not-p"], 1);
    EXPECT_EQ(lines[2]["hazards"]["server-include"], 0);
    EXPECT_EQ(fileBytes(risky), kRisky);
}

TEST_F(ExecutableTest, protectKeepsWhatTheRulesWouldBreakAndThePlacesAreStillReported)
{
    // Differs from the input only in its second line: chkP still removes the tags of an ordinary
    // paragraph, so protection narrows the rules without switching them off.
    const std::string kept = "<!DOCTYPE html>\r\na\r\n<pre>x  y</pre>\r\n"
                             "<meta charset=\"koi8-r\">\r\n";
    // The first element spells out its type because a list of bare braces gives the loop nothing
    // to deduce the element type from.
    for (const std::vector<std::string> &protect :
         {std::vector<std::string>{"--protect"}, {"--set", "Protect=1"}}) {
        SCOPED_TRACE(protect.front());
        // The run rewrites the page in place, so each round needs the original bytes again.
        putFile(file("risky.htm"), kRisky);
        std::vector<std::string> arguments = {"--set", "chkComment=1", "--report",
                                              file("report.jsonl")};
        arguments.insert(arguments.end(), protect.begin(), protect.end());
        arguments.push_back(file("risky.htm"));
        const ProgramResult result = run(arguments);
        EXPECT_EQ(result.exitStatus, 0) << result.standardError;
        EXPECT_EQ(fileBytes(file("risky.htm")), kept);
        // The <pre> is kept whole, so no rule acts in it; the document type is kept, but
        // its place is still reported.
        const nlohmann::json hazards = jsonLines(fileBytes(file("report.jsonl")))[0]["hazards"];
        ASSERT_EQ(hazards.size(), 2u);
        EXPECT_EQ(hazards[0]["name"], "doctype");
        EXPECT_EQ(hazards[1]["name"], "foreign-charset");
    }
    putFile(file("risky.htm"), kRisky);
    const ProgramResult off =
        run({"--set", "chkComment=1", "--protect", "--set", "protect=0", file("risky.htm")});
    EXPECT_EQ(off.exitStatus, 0) << off.standardError;
    // Without protection chkP takes the opening <pre> but leaves </pre> behind, the two spaces
    // become one, and the document type goes together with its line.
    EXPECT_EQ(fileBytes(file("risky.htm")), "a\r\nx y</pre>\r\n<meta charset=\"koi8-r\">\r\n")
        << "the last of --protect and --set Protect=0 wins";
}

TEST_F(ExecutableTest, strictLeavesAFileWithHazardsAsItIsAndDoesTheOthers)
{
    putFile(file("risky.htm"), kRisky);
    putFile(file("plain.htm"), kPlain);
    std::filesystem::create_directory(file("out"));
    // An older file in the folder lets the later listing show that a skipped page adds nothing
    // there and removes nothing.
    putFile(file("out/keep.htm"), "old");
    const ProgramResult result =
        run({"--strict", "--set", "chkComment=1", file("risky.htm"), file("plain.htm")});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(fileBytes(file("risky.htm")), kRisky);
    EXPECT_EQ(fileBytes(file("plain.htm")), "plain\r\n");
    const std::string err = result.standardError;
    EXPECT_NE(err.find(file("risky.htm") + ": skipped: 4 hazards\n"), std::string::npos) << err;
    EXPECT_NE(err.find(file("plain.htm") + ": 14 -> 7 bytes, 50%\n"), std::string::npos) << err;
    // The totals cover the finished file alone; the skipped page's bytes are not in them, though
    // its hazards are counted at the end of the line.
    EXPECT_NE(err.find("1 file done, 0 failed, 1 skipped, 14 -> 7 bytes, 50% saved, "),
              std::string::npos)
        << err;
    // The elapsed time stands between this ending and the part checked above and differs from run
    // to run, so the line is matched in two pieces.
    EXPECT_TRUE(err.ends_with(" s, hazards: 1 tag-not-p, 1 doctype, 1 preformatted-spaces, 1 "
                              "foreign-charset\n"))
        << err;
    // Quiet still tells of the file left alone; standard output and a folder get nothing.
    const ProgramResult quiet =
        run({"--strict", "-q", "--set", "chkComment=1", "-o", "-", file("risky.htm")});
    EXPECT_EQ(quiet.exitStatus, 1);
    EXPECT_EQ(quiet.standardOutput, "");
    EXPECT_EQ(quiet.standardError, file("risky.htm") + ": skipped: 4 hazards\n");
    // The risky page is not planted again: this run and the next rely on the earlier strict runs
    // having left it whole.
    const ProgramResult toFolder = run({"--strict", "-o", file("out/"), file("risky.htm")});
    EXPECT_EQ(toFolder.exitStatus, 1);
    EXPECT_EQ(folderListing(file("out")), std::set<std::string>{"keep.htm"});
    // Protections hold the rules back but the places are still hazards; a page without any
    // is written.
    EXPECT_EQ(run({"--strict", "--protect", file("risky.htm")}).exitStatus, 1);
    EXPECT_EQ(run({"--strict", file("plain.htm")}).exitStatus, 0);
}

} // namespace
} // namespace clitest
