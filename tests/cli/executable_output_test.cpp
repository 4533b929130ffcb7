// quorvel-cli writing its results: in place, to an output file and to standard output.
#include "executablefixture.h"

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

} // namespace
} // namespace clitest
