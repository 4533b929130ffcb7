// quorvel-cli reporting what fails: files it cannot read or write, a table that grows
// without end or does not end, bad command lines and names that would forge a report line.
#include "executablefixture.h"

#include "tests/support/refusedwrites.h"

#include <csignal>
#include <filesystem>

namespace clitest {
namespace {

TEST_F(ExecutableTest, aTableThatFeedsOnItsOwnOutputFailsTheFileAndLeavesItWhole)
{
    // "a" -> "aa" doubles the line that every "x><p" is joined to: the run stops at the size
    // limit, naming the line and the row, and the file keeps its bytes.
    const std::string growing = file("growing.ini");
    putFile(growing, "[Quorvel]\nchkP=1\nTBreplace=x|a|aa|\n");
    std::string text = "a<p\n";
    for (int i = 0; i < 26; ++i)
        text += "x><p\n";
    putFile(file("a.htm"), text);
    putFile(file("b.htm"), "<p>b");
    const ProgramResult result =
        runWithoutSettings({"--settings", growing, file("a.htm"), file("b.htm")});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(fileBytes(file("a.htm")), text);
    EXPECT_EQ(fileBytes(file("b.htm")), "b\r\n");
    EXPECT_NE(result.standardError.find("quorvel-cli: Cannot optimize " + file("a.htm") +
                                        ": line 27, table row 1 would make the text larger "
                                        "than 67115712 bytes\n"),
              std::string::npos)
        << result.standardError;
    EXPECT_EQ(folderListing(m_folder.path()),
              (std::set<std::string>{"a.htm", "b.htm", "growing.ini", "options.ini"}));
}

TEST_F(ExecutableTest, aRowThatEndsWithinTheLimitFinishesAndOneThatCannotFailsTheFile)
{
    // "ab" -> "bba" doubles the "b" for each "a" before it: 131,071 changes end within the
    // limit. "ab" -> "bbaa" re-forms its text after every change: the line grows to the limit,
    // alone or as the first of 2,000 such lines, and the file keeps its bytes.
    struct Case
    {
        const char *row;
        std::string text;
        int status;
        std::string result; // or the error after the file's name
    };
    std::string manyLines;
    for (int i = 0; i < 2000; ++i)
        manyLines += "aab\r\n";
    const Case cases[] = {
        {"x|ab|bba|", std::string(17, 'a') + "b", 0,
         std::string(131072, 'b') + std::string(17, 'a') + "\r\n"},
        {"x|ab|bbaa|", "aab", 1,
         ": line 1, table row 1 would make the text larger than 67109056 bytes\n"},
        {"x|ab|bbaa|", manyLines, 1,
         ": line 1, table row 1 would make the text larger than 67492864 bytes\n"},
    };
    const std::string settings = file("rows.ini");
    for (const Case &c : cases) {
        putFile(settings, std::string("[Quorvel]\nTBreplace=") + c.row + "\n");
        putFile(file("a.htm"), c.text);
        const ProgramResult result = runWithoutSettings({"--settings", settings, file("a.htm")});
        EXPECT_EQ(result.exitStatus, c.status) << c.row << " " << result.standardError;
        if (c.status == 0) {
            EXPECT_EQ(fileBytes(file("a.htm")), c.result) << c.row;
            continue;
        }
        EXPECT_EQ(fileBytes(file("a.htm")), c.text) << c.row;
        EXPECT_EQ(result.standardError, "quorvel-cli: Cannot optimize " + file("a.htm") + c.result)
            << c.row;
    }
    EXPECT_EQ(folderListing(m_folder.path()),
              (std::set<std::string>{"a.htm", "options.ini", "rows.ini"}));
}

TEST_F(ExecutableTest, aRowThatRunsOutOfWorkFailsTheFileAndLeavesItWhole)
{
    // "ba" -> "ab" sorts the line: 46,343 "b" then as many "a" need 46,343² changes, a few
    // more than the budget of a line that long (about half a minute of work).
    const std::string settings = file("sorting.ini");
    putFile(settings, "[Quorvel]\nTBreplace=x|ba|ab|\n");
    const std::string text = std::string(46343, 'b') + std::string(46343, 'a');
    putFile(file("a.htm"), text);
    const ProgramResult result = runWithoutSettings({"--settings", settings, file("a.htm")});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(fileBytes(file("a.htm")), text);
    EXPECT_EQ(result.standardError, "quorvel-cli: Cannot optimize " + file("a.htm") +
                                        ": line 1, table row 1 does not end within its work "
                                        "budget\n");
    EXPECT_EQ(folderListing(m_folder.path()),
              (std::set<std::string>{"a.htm", "options.ini", "sorting.ini"}));
}

TEST_F(ExecutableTest, aFailedFileIsReportedAndTheOthersStillProcessed)
{
    std::filesystem::create_directory(file("folder.htm"));
    putFile(file("folder.htm/inner.htm"), "<p>inner");
    putFile(file("good.htm"), "<p>good");
    const ProgramResult result = run({file("folder.htm"), file("good.htm"), file("missing")});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(
        withoutElapsedTime(result.standardError),
        "quorvel-cli: Cannot open file " + file("folder.htm") + ": Is a directory\n" +
            file("good.htm") + ": 7 -> 6 bytes, 33%\n" + "quorvel-cli: Cannot open file " +
            file("missing") +
            ": No such file or directory\n1 file done, 2 failed, 7 -> 6 bytes, 33% saved, T s\n");
    EXPECT_EQ(fileBytes(file("good.htm")), "good\r\n");
    EXPECT_EQ(fileBytes(file("folder.htm/inner.htm")), "<p>inner");
    EXPECT_EQ(
        folderListing(m_folder.path()),
        (std::set<std::string>{"folder.htm", "folder.htm/inner.htm", "good.htm", "options.ini"}));
}

TEST_F(ExecutableTest, anUnwritableOutputLeavesEverythingUntouched)
{
    putFile(file("in.htm"), "<p>in");
    putFile(file("plain"), "plain");
    const std::string underFile = file("plain") + "/out.htm";
    const ProgramResult result = run({"-o", underFile, file("in.htm")});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.standardError,
              "quorvel-cli: Cannot create file " + underFile + ": Not a directory\n");
    EXPECT_EQ(fileBytes(file("in.htm")), "<p>in");
    EXPECT_EQ(fileBytes(file("plain")), "plain");
    EXPECT_EQ(folderListing(m_folder.path()),
              (std::set<std::string>{"in.htm", "plain", "options.ini"}));
}

TEST_F(ExecutableTest, aWritePastTheFileSizeLimitIsReportedWithTheSystemsReason)
{
    putFile(file("a.htm"), std::string(100'000, 'x'));
    putFile(file("out.htm"), "old");
    ProgramResult result;
    {
        const testsupport::RefusedFileWrites limit(10'000);
        // As from a shell: the limit's signal in its default action, which ends the program.
        std::signal(SIGXFSZ, SIG_DFL);
        result = run({"-o", file("out.htm"), file("a.htm")});
    }
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.standardError,
              "quorvel-cli: Cannot create file " + file("out.htm") + ": File too large\n");
    EXPECT_EQ(fileBytes(file("out.htm")), "old");
    EXPECT_EQ(folderListing(m_folder.path()),
              (std::set<std::string>{"a.htm", "out.htm", "options.ini"}));
}

TEST_F(ExecutableTest, usageErrorsExitWithTwo)
{
    putFile(file("a.htm"), "<p>a");
    const std::vector<std::vector<std::string>> lines = {
        {"--frobnicate", file("a.htm")},
        {"--set", "chkNone=1", file("a.htm")},
        {"-o", file("out.htm"), file("a.htm"), file("a.htm")},
        {"-j", "0", file("a.htm")},
        {},
    };
    for (const auto &line : lines) {
        const ProgramResult result = run(line);
        EXPECT_EQ(result.exitStatus, 2);
        EXPECT_EQ(result.standardOutput, "");
        EXPECT_TRUE(result.standardError.starts_with("quorvel-cli: ")) << result.standardError;
        EXPECT_NE(result.standardError.find("\nUsage: quorvel-cli "), std::string::npos);
    }
    EXPECT_EQ(fileBytes(file("a.htm")), "<p>a");

    const ProgramResult version = runWithoutSettings({"--version"});
    EXPECT_EQ(version.exitStatus, 0);
    EXPECT_EQ(version.standardOutput, "quorvel-cli 1.10\n");
}

TEST_F(ExecutableTest, controlCharactersInReportedNamesAreEscaped)
{
    // A name with a line break would otherwise forge a report line of its own.
    const std::string forged = file("a.htm: 1 -> 1 bytes, 0%\nquorvel-cli: Cannot open file x");
    putFile(forged, "<p>a");
    const std::string missing = file("gone\t\x1b[2J\\.htm");
    const ProgramResult result = run({forged, missing});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(
        withoutElapsedTime(result.standardError),
        file("a.htm: 1 -> 1 bytes, 0%\\nquorvel-cli: Cannot open file x") +
            ": 4 -> 3 bytes, 50%\n" + "quorvel-cli: Cannot open file " +
            file("gone\\t\\x1b[2J\\\\.htm") +
            ": No such file or directory\n1 file done, 1 failed, 4 -> 3 bytes, 50% saved, T s\n");
    EXPECT_EQ(fileBytes(forged), "a\r\n");
}

} // namespace
} // namespace clitest
