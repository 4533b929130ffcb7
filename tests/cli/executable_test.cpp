// quorvel-cli as scripts run it: the built executable in a child process.
#include "programrun.h"
#include "tests/support/scratchfolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using testsupport::fileBytes;
using testsupport::folderListing;
using testsupport::ProgramResult;
using testsupport::putFile;

const std::string kSettings = "[Quorvel]\n"
                              "chkP=1\n"
                              "chkPe=0\n"
                              "chkES=1\n"
                              "chkQuot=1\n"
                              "chkFONT=1\n"
                              "TBreplace=x|Quorvel|Q|\n";

class ExecutableTest : public ::testing::Test
{
protected:
    ExecutableTest() { putFile(m_settings, kSettings); }

    ProgramResult run(std::vector<std::string> arguments, const std::string &input = {})
    {
        arguments.insert(arguments.begin(), {"--settings", m_settings});
        return runWithoutSettings(std::move(arguments), input);
    }

    ProgramResult runWithoutSettings(const std::vector<std::string> &arguments,
                                     const std::string &input = {})
    {
        return testsupport::runProgram(testsupport::cliExecutable(), arguments, input,
                                       m_streams.path().string());
    }

    std::string file(const std::string &name) const { return m_folder.file(name); }

    void TearDown() override
    {
        // The command line never writes the settings file.
        EXPECT_EQ(fileBytes(m_settings), kSettings);
    }

    testsupport::ScratchFolder m_folder;
    testsupport::ScratchFolder m_streams;
    std::string m_settings = m_folder.file("options.ini");
};

TEST_F(ExecutableTest, rewritesEachFileInPlaceAndWritesNothingElse)
{
    putFile(file("a.htm"), "<P>Quorvel</P>\n\n<td width=\"5\">");
    putFile(file("b.htm"), "<font face=x>b</font>\r\n");
    const ProgramResult result = run({file("a.htm"), file("b.htm")});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(fileBytes(file("a.htm")), "Q\r\n<td width=5>\r\n");
    EXPECT_EQ(fileBytes(file("b.htm")), "b\r\n");
    EXPECT_EQ(result.standardOutput, "");
    EXPECT_EQ(result.standardError,
              file("a.htm") + ": 34 -> 17 bytes, 50%\n" + file("b.htm") + ": 23 -> 3 bytes, 87%\n");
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
    EXPECT_EQ(toFile.standardError, file("in.htm") + ": 10 -> 3 bytes, 70%\n");

    const ProgramResult piped = run({"-"}, std::string("<p>\0\xFF  y\r", 9));
    EXPECT_EQ(piped.exitStatus, 0);
    EXPECT_EQ(piped.standardOutput, std::string("\0\xFF y\r\n", 6));
    EXPECT_EQ(piped.standardError, "-: 10 -> 6 bytes, 40%\n");

    const ProgramResult pipedToFile = run({"-o", file("out.htm"), "--", "-"}, "z");
    EXPECT_EQ(pipedToFile.exitStatus, 0);
    EXPECT_EQ(pipedToFile.standardOutput, "");
    EXPECT_EQ(fileBytes(file("out.htm")), "z\r\n");
}

TEST_F(ExecutableTest, aFailedFileIsReportedAndTheOthersStillProcessed)
{
    std::filesystem::create_directory(file("folder.htm"));
    putFile(file("folder.htm/inner.htm"), "<p>inner");
    putFile(file("good.htm"), "<p>good");
    const ProgramResult result = run({file("folder.htm"), file("good.htm"), file("missing")});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.standardError, "quorvel-cli: Cannot open file " + file("folder.htm") + "\n" +
                                        file("good.htm") + ": 9 -> 6 bytes, 33%\n" +
                                        "quorvel-cli: Cannot open file " + file("missing") + "\n");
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
    EXPECT_EQ(result.standardError, "quorvel-cli: Cannot create file " + underFile + "\n");
    EXPECT_EQ(fileBytes(file("in.htm")), "<p>in");
    EXPECT_EQ(fileBytes(file("plain")), "plain");
    EXPECT_EQ(folderListing(m_folder.path()),
              (std::set<std::string>{"in.htm", "plain", "options.ini"}));
}

TEST_F(ExecutableTest, parallelRunGivesTheSameFilesAndMessages)
{
    std::vector<std::string> arguments{"-j", ""};
    for (int i = 0; i < 30; ++i) {
        const std::string name = "f" + std::to_string(i) + ".htm";
        std::string content;
        for (int line = 0; line < i * 13 % 200; ++line)
            content += "<P align=\"left\">line " + std::to_string(line) + "</P>\n\n";
        putFile(file(name), content);
        arguments.push_back(file(name));
        if (i % 9 == 4)
            arguments.push_back(file("missing" + std::to_string(i)));
        if (i == 15)
            arguments.push_back("-"); // its result goes to standard output from a worker
    }
    arguments.push_back(file("f3.htm")); // named twice: its second run sees the first's result

    std::vector<ProgramResult> results;
    std::vector<std::vector<std::string>> files;
    for (const char *jobs : {"1", "4"}) {
        SCOPED_TRACE(jobs);
        testsupport::ScratchFolder copy;
        std::filesystem::copy(m_folder.path(), copy.path(),
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
        // Both runs name the same paths: the folder is restored from its copy for the second.
        arguments[1] = jobs;
        results.push_back(run(arguments, "<P>piped</P>\n\n<p>text"));
        files.emplace_back();
        for (std::size_t i = 2; i < arguments.size(); ++i) {
            if (arguments[i] != "-" && std::filesystem::exists(arguments[i]))
                files.back().push_back(fileBytes(arguments[i]));
        }
        std::filesystem::copy(copy.path(), m_folder.path(),
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
    }
    EXPECT_EQ(results[0].exitStatus, 1);
    EXPECT_EQ(results[1].exitStatus, results[0].exitStatus);
    EXPECT_EQ(results[1].standardError, results[0].standardError);
    EXPECT_EQ(results[0].standardOutput, "piped\r\ntext\r\n");
    EXPECT_EQ(results[1].standardOutput, results[0].standardOutput);
    EXPECT_NE(results[0].standardError.find("\n-: 25 -> 13 bytes, 48%\n"), std::string::npos);
    EXPECT_EQ(files[1], files[0]);
    std::string thirteenLines;
    for (int line = 0; line < 13; ++line)
        thirteenLines += "line " + std::to_string(line) + "\r\n";
    EXPECT_EQ(files[0][1], thirteenLines);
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
        {"chkScroll=1", "x\r\n", "-: 8 -> 3 bytes, 62%\n"},
        {"chkScroll=0", "x\r\n\r\n", "-: 8 -> 5 bytes, 38%\n"},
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

TEST_F(ExecutableTest, aNamedSettingsFileMustBeReadable)
{
    putFile(file("a.htm"), "<p>a");
    const ProgramResult result =
        runWithoutSettings({"--settings", file("absent.ini"), file("a.htm")});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.standardError, "quorvel-cli: Cannot open file " + file("absent.ini") + "\n");
    EXPECT_EQ(fileBytes(file("a.htm")), "<p>a");
    EXPECT_FALSE(std::filesystem::exists(file("absent.ini")));
}

TEST_F(ExecutableTest, defaultSettingsAreQuorvelIniBesideTheExecutable)
{
    // A copy of the program in a folder of its own, so its quorvel.ini is ours.
    const std::string program = file("bin/quorvel-cli");
    std::filesystem::create_directory(file("bin"));
    std::filesystem::copy_file(testsupport::cliExecutable(), program);
    putFile(file("page.htm"), "<p>page");

    const auto runCopy = [&](const std::vector<std::string> &arguments) {
        return testsupport::runProgram(program, arguments, {}, m_streams.path().string());
    };
    // Without the file: the defaults, every switch off.
    EXPECT_EQ(runCopy({"-"}).exitStatus, 0);
    EXPECT_EQ(runCopy({"-o", file("out.htm"), file("page.htm")}).exitStatus, 0);
    EXPECT_EQ(fileBytes(file("out.htm")), "<p>page\r\n");
    EXPECT_FALSE(std::filesystem::exists(file("bin/quorvel.ini")));

    putFile(file("bin/quorvel.ini"), kSettings);
    EXPECT_EQ(runCopy({"-o", file("out.htm"), file("page.htm")}).exitStatus, 0);
    EXPECT_EQ(fileBytes(file("out.htm")), "page\r\n");
    EXPECT_EQ(fileBytes(file("bin/quorvel.ini")), kSettings);
    EXPECT_EQ(folderListing(file("bin")), (std::set<std::string>{"quorvel-cli", "quorvel.ini"}));
}

} // namespace
