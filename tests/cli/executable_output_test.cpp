// quorvel-cli writing its results: in place, to an output file and to standard output.
#include "executablefixture.h"

#include <unistd.h>

namespace clitest {
namespace {

TEST_F(ExecutableTest, rewritesEachFileInPlaceAndWritesNothingElse)
{
    putFile(file("a.htm"), "<P>Quorvel</P>\n\n<td width=\"5\">");
    putFile(file("b.htm"), "<font face=x>b</font>\r\n");
    const ProgramResult result = run({file("a.htm"), file("b.htm")});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(fileBytes(file("a.htm")), "Q\r\n<td width=5>\r\n");
    EXPECT_EQ(fileBytes(file("b.htm")), "b\r\n");
    EXPECT_EQ(result.standardOutput, "");
    EXPECT_EQ(withoutElapsedTime(result.standardError),
              file("a.htm") + ": 30 -> 17 bytes, 50%\n" + file("b.htm") +
                  ": 23 -> 3 bytes, 87%\n2 files done, 0 failed, 53 -> 20 bytes, 65% saved, T s\n");
    EXPECT_EQ(folderListing(m_folder.path()),
              (std::set<std::string>{"a.htm", "b.htm", "options.ini"}));

    // --quiet drops the lines; a second run over the result changes nothing more.
    const ProgramResult quiet = run({"-q", file("a.htm")});
    EXPECT_EQ(quiet.exitStatus, 0);
    EXPECT_EQ(quiet.standardError, "");
    EXPECT_EQ(fileBytes(file("a.htm")), "Q\r\n<td width=5>\r\n");
}

// On one processor no pool thread takes the input's release: a large, mapped input is
// released beside the commit all the same, to another file and in place.
TEST_F(ExecutableTest, aLargeFileOnOneProcessorIsSavedWhole)
{
    std::string page;
    std::string expected;
    for (int i = 0; i < 100'000; ++i) {
        page += "<P>Quorvel</P>\n";
        expected += "Q\r\n";
    }
    putFile(file("in.htm"), page);
    const auto runAlone = [&](std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {cliExecutable(), "-q", "--settings", m_settings});
        return testsupport::timeProgram(arguments, true).exitStatus;
    };
    EXPECT_EQ(runAlone({"-o", file("out.htm"), file("in.htm")}), 0);
    EXPECT_TRUE(fileBytes(file("out.htm")) == expected);
    EXPECT_TRUE(fileBytes(file("in.htm")) == page);
    EXPECT_EQ(runAlone({file("in.htm")}), 0);
    EXPECT_TRUE(fileBytes(file("in.htm")) == expected);
    EXPECT_EQ(folderListing(m_folder.path()),
              (std::set<std::string>{"in.htm", "out.htm", "options.ini"}));
}

TEST_F(ExecutableTest, outputFileAndStandardStreams)
{
    putFile(file("in.htm"), "<p>x</p>");
    const ProgramResult toFile = run({"-o", file("out.htm"), file("in.htm")});
    EXPECT_EQ(toFile.exitStatus, 0);
    EXPECT_EQ(fileBytes(file("in.htm")), "<p>x</p>");
    EXPECT_EQ(fileBytes(file("out.htm")), "x\r\n");
    EXPECT_EQ(toFile.standardError, file("in.htm") + ": 8 -> 3 bytes, 70%\n");

    const ProgramResult piped = run({"-"}, std::string("<p>\0\xFF  y\r", 9));
    EXPECT_EQ(piped.exitStatus, 0);
    EXPECT_EQ(piped.standardOutput, std::string("\0\xFF y\r\n", 6));
    EXPECT_EQ(piped.standardError, "-: 9 -> 6 bytes, 40%\n");

    const ProgramResult pipedToFile = run({"-o", file("out.htm"), "--", "-"}, "z");
    EXPECT_EQ(pipedToFile.exitStatus, 0);
    EXPECT_EQ(pipedToFile.standardOutput, "");
    EXPECT_EQ(fileBytes(file("out.htm")), "z\r\n");
}

TEST_F(ExecutableTest, finalLineBreakFollowsTheMode)
{
    // "x" LF "<p>": the "<p>" line is emptied and kept; live mode puts the empty text into the
    // last line, which leaves no line there, while working-copy mode writes every line back.
    struct Row
    {
        const char *scroll;
        std::string output;
        std::string message;
    };
    const Row rows[] = {
        {"chkScroll=1", "x\r\n", "-: 5 -> 3 bytes, 62%\n"},
        {"chkScroll=0", "x\r\n\r\n", "-: 5 -> 5 bytes, 38%\n"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.scroll);
        const ProgramResult result =
            run({"--set", "chkES=0", "--set", row.scroll, "--set", "chkP=1", "-"}, "x\n<p>");
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(result.standardOutput, row.output);
        EXPECT_EQ(result.standardError, row.message);
    }
}

TEST_F(ExecutableTest, aJoinReachingTextAlreadyWrittenGivesTheSameFileAsStandardOutput)
{
    // Each "x>b<p" line is joined to the line above, which the row then empties: the joins
    // reach back over the last 30 lines "a" into lines already written out, a megabyte
    // above, and the run starts its output again.
    std::string page;
    for (int i = 0; i < 262130; ++i)
        page += "zz\r\n";
    for (int i = 0; i < 30; ++i)
        page += "a\r\n";
    page += "a<p\r\n";
    for (int i = 0; i < 40; ++i)
        page += "x>b<p\r\n";
    page += "x>tail\r\n";
    const std::string settings = file("join.ini");
    putFile(settings, "[Quorvel]\nchkP=1\nchkES=1\nTBreplace=x|ab||\n");

    const ProgramResult piped = runWithoutSettings({"--settings", settings, "-q", "-"}, page);
    ASSERT_EQ(piped.exitStatus, 0) << piped.standardError;
    // The joins ate every "a"; the last line above them took the other nine "b" and the tail.
    std::string expected;
    for (int i = 0; i < 262130 - 1; ++i)
        expected += "zz\r\n";
    expected += "zzbbbbbbbbbtail\r\n";
    ASSERT_EQ(piped.standardOutput, expected);

    // A file replaced by a new one, and a hard-linked one, whose bytes are rewritten.
    putFile(file("page.htm"), page);
    putFile(file("linked.htm"), page);
    ASSERT_EQ(::link(file("linked.htm").c_str(), file("other.htm").c_str()), 0);
    const ProgramResult inPlace =
        runWithoutSettings({"--settings", settings, "-q", file("page.htm"), file("linked.htm")});
    ASSERT_EQ(inPlace.exitStatus, 0) << inPlace.standardError;
    EXPECT_EQ(fileBytes(file("page.htm")), piped.standardOutput);
    EXPECT_EQ(fileBytes(file("linked.htm")), piped.standardOutput);
    EXPECT_EQ(fileBytes(file("other.htm")), piped.standardOutput);
}

} // namespace
} // namespace clitest
