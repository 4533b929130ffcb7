// quorvel-cli as scripts run it: the built executable in a child process.
#include "cliexecutable.h"
#include "tests/support/encodingcases.h"
#include "tests/support/programrun.h"
#include "tests/support/refusedwrites.h"
#include "tests/support/scratchfolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using testsupport::fileBytes;
using testsupport::folderListing;
using testsupport::ProgramResult;
using testsupport::putFile;

// Shared by the tests below and compared again in TearDown, so a change here shifts expected bytes
// throughout. The results show what some entries do: chkP drops the P tags, chkFONT the font tags,
// chkES the empty lines and chkQuot the quotes of width="5". A table row is three fields, each
// ended by a bar.
const std::string kSettings = "[Quorvel]\n"
                              "chkP=1\n"
                              "chkPe=0\n"
                              "chkES=1\n"
                              "chkQuot=1\n"
                              "chkFONT=1\n"
                              "TBreplace=x|Quorvel|Q|\n";

// The text with the summary line's elapsed time ("0.01 s") replaced by "T s".
std::string withoutElapsedTime(const std::string &text)
{
    // Static, so the pattern is compiled once. It is tied to the end of the text and keeps the
    // line break it finds, which is \r\n when the text came through a terminal: "65% saved, 0.01
    // s\n" gives "65% saved, T s\n".
    static const std::regex elapsed(", [0-9]+\\.[0-9][0-9] s(\r?\n)$");
    return std::regex_replace(text, elapsed, ", T s$1");
}

// Runs the built program on a folder made for the one test. A test writes its inputs under file(),
// starts the program with run() or runWithoutSettings(), and compares the exit status, the output
// streams and the bytes left on disk. GoogleTest makes a new object for each test, so no files
// carry over to the next.
class ExecutableTest : public ::testing::Test
{
protected:
    ExecutableTest() { putFile(m_settings, kSettings); }

    ProgramResult run(std::vector<std::string> arguments, const std::string &input = {})
    {
        // The pair goes in front of the test's own arguments. The vector is a copy, so a caller
        // that starts the program twice, like the parallel test, keeps its positions.
        arguments.insert(arguments.begin(), {"--settings", m_settings});
        return runWithoutSettings(std::move(arguments), input);
    }

    ProgramResult runWithoutSettings(const std::vector<std::string> &arguments,
                                     const std::string &input = {})
    {
        return testsupport::runProgram(cliExecutable(), arguments, input,
                                       m_streams.path().string());
    }

    std::string file(const std::string &name) const { return m_folder.file(name); }

    // Runs after each test, so a test that needs other settings has to write them to another file,
    // as growing.ini and table.ini do.
    void TearDown() override
    {
        // The command line never writes the settings file.
        EXPECT_EQ(fileBytes(m_settings), kSettings);
    }

    testsupport::ScratchFolder m_folder;
    // Kept apart from m_folder, whose exact listing several tests compare: what goes into this
    // folder does not show up there.
    testsupport::ScratchFolder m_streams;
    // Built from m_folder, so it has to be declared after it; members are initialised in the order
    // of their declaration.
    std::string m_settings = m_folder.file("options.ini");
};

TEST_F(ExecutableTest, rewritesEachFileInPlaceAndWritesNothingElse)
{
    // The sizes in the report count each line with a two-byte break, the last one included: 14 +
    // 2, 0 + 2 and 14 + 2 make 34, though this file holds 30 bytes. The result is 3 + 14 = 17.
    putFile(file("a.htm"), "<P>Quorvel</P>\n\n<td width=\"5\">");
    putFile(file("b.htm"), "<font face=x>b</font>\r\n");
    const ProgramResult result = run({file("a.htm"), file("b.htm")});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(fileBytes(file("a.htm")), "Q\r\n<td width=5>\r\n");
    EXPECT_EQ(fileBytes(file("b.htm")), "b\r\n");
    EXPECT_EQ(result.standardOutput, "");
    EXPECT_EQ(withoutElapsedTime(result.standardError),
              file("a.htm") + ": 34 -> 17 bytes, 50%\n" + file("b.htm") +
                  ": 23 -> 3 bytes, 87%\n2 files done, 0 failed, 57 -> 20 bytes, 65% saved, T s\n");
    EXPECT_EQ(folderListing(m_folder.path()),
              (std::set<std::string>{"a.htm", "b.htm", "options.ini"}));

    // --quiet drops the lines; a second run over the result changes nothing more.
    const ProgramResult quiet = run({"-q", file("a.htm")});
    EXPECT_EQ(quiet.exitStatus, 0);
    // With a single input there is no summary line either, so -q leaves standard error empty.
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

    // The length is given because of the NUL. The lone \r ends the line, so the report counts 8 +
    // 2 = 10 bytes. The NUL and 0xFF pass through, the two spaces become one, and \r\n is put at
    // the end, which makes 6.
    const ProgramResult piped = run({"-"}, std::string("<p>\0\xFF  y\r", 9));
    EXPECT_EQ(piped.exitStatus, 0);
    EXPECT_EQ(piped.standardOutput, std::string("\0\xFF y\r\n", 6));
    EXPECT_EQ(piped.standardError, "-: 10 -> 6 bytes, 40%\n");

    // After -- no argument is read as an option, yet - still stands for standard input. The result
    // replaces the out.htm of the first run.
    const ProgramResult pipedToFile = run({"-o", file("out.htm"), "--", "-"}, "z");
    EXPECT_EQ(pipedToFile.exitStatus, 0);
    EXPECT_EQ(pipedToFile.standardOutput, "");
    EXPECT_EQ(fileBytes(file("out.htm")), "z\r\n");
}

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

// The good file has a failing input on either side. The totals count only the finished file, 7 + 2
// = 9 bytes in and 6 out, and without -r the folder is an error and is not entered.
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
            file("good.htm") + ": 9 -> 6 bytes, 33%\n" + "quorvel-cli: Cannot open file " +
            file("missing") +
            ": No such file or directory\n1 file done, 2 failed, 9 -> 6 bytes, 33% saved, T s\n");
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
    // A path below a regular file fails with ENOTDIR whoever runs the test, whereas missing
    // permissions would not stop root.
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

TEST_F(ExecutableTest, parallelRunGivesTheSameFilesAndMessages)
{
    std::vector<std::string> arguments{"-j", ""};
    for (int i = 0; i < 30; ++i) {
        const std::string name = "f" + std::to_string(i) + ".htm";
        std::string content;
        // This is (i * 13) % 200 lines: none for f0, 13 for f1, 195 for f15, and 8 for f16 since
        // 208 wraps. Such uneven sizes let workers finish in another order than the files are
        // named.
        for (int line = 0; line < i * 13 % 200; ++line)
            content += "<P align=\"left\">line " + std::to_string(line) + "</P>\n\n";
        putFile(file(name), content);
        arguments.push_back(file(name));
        // True for 4, 13 and 22, which gives the three failures. The 30 files, standard input and
        // the second f3.htm make the 32 done.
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
        // The run rewrites its inputs in place, so the copy is made before it and goes back over
        // m_folder after it. Otherwise the second run would start from the first one's results.
        testsupport::ScratchFolder copy;
        std::filesystem::copy(m_folder.path(), copy.path(),
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
        // Both runs name the same paths: the folder is restored from its copy for the second.
        arguments[1] = jobs;
        results.push_back(run(arguments, "<P>piped</P>\n\n<p>text"));
        files.emplace_back();
        // Starts at 2 to skip -j and its number. Only existing files are read, so entries shift
        // behind a missing name, but f0 and f1 come before the first of those and stay at 0 and 1.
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
    // Messages must come in the same order with four jobs as with one, whichever worker ends
    // first.
    EXPECT_EQ(withoutElapsedTime(results[1].standardError),
              withoutElapsedTime(results[0].standardError));
    EXPECT_TRUE(withoutElapsedTime(results[0].standardError)
                    .ends_with("\n32 files done, 3 failed, 89246 -> 26424 bytes, 70% saved, T s\n"))
        << results[0].standardError;
    EXPECT_EQ(results[0].standardOutput, "piped\r\ntext\r\n");
    EXPECT_EQ(results[1].standardOutput, results[0].standardOutput);
    EXPECT_NE(results[0].standardError.find("\n-: 25 -> 13 bytes, 48%\n"), std::string::npos);
    EXPECT_EQ(files[1], files[0]);
    std::string thirteenLines;
    for (int line = 0; line < 13; ++line)
        thirteenLines += "line " + std::to_string(line) + "\r\n";
    EXPECT_EQ(files[0][1], thirteenLines);
}

TEST_F(ExecutableTest, folderWalkIntoAnOutputFolderLeavesTheInputsAlone)
{
    const std::map<std::string, std::string> site = {
        {"site/a.htm", "<P>a</P>"},     {"site/sub/b.html", "<font face=x>b</font>"},
        {"site/notes.txt", "<p>notes"}, {"site/sub/deep/c.htm", "<p>c  c"},
        {"single.htm", "<p>single"},
    };
    for (const auto &[name, bytes] : site) {
        std::filesystem::create_directories(std::filesystem::path(file(name)).parent_path());
        putFile(file(name), bytes);
    }
    const ProgramResult result =
        run({"-r", "-o", file("out") + "/", file("site"), file("single.htm")});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(withoutElapsedTime(result.standardError),
              file("site/a.htm") + ": 10 -> 3 bytes, 70%\n" + file("site/sub/b.html") +
                  ": 23 -> 3 bytes, 87%\n" + file("site/sub/deep/c.htm") + ": 9 -> 5 bytes, 44%\n" +
                  file("single.htm") +
                  ": 11 -> 8 bytes, 27%\n4 files done, 0 failed, 53 -> 19 bytes, 64% saved, T s\n");
    EXPECT_EQ(fileBytes(file("out/a.htm")), "a\r\n");
    EXPECT_EQ(fileBytes(file("out/sub/b.html")), "b\r\n");
    EXPECT_EQ(fileBytes(file("out/sub/deep/c.htm")), "c c\r\n");
    EXPECT_EQ(fileBytes(file("out/single.htm")), "single\r\n");
    for (const auto &[name, bytes] : site)
        EXPECT_EQ(fileBytes(file(name)), bytes) << name;
    // notes.txt has no output: without --include the walk takes the .htm and .html files here and
    // passes over the .txt.
    EXPECT_EQ(folderListing(file("out")),
              (std::set<std::string>{"a.htm", "single.htm", "sub", "sub/b.html", "sub/deep",
                                     "sub/deep/c.htm"}));

    // In place, with other patterns: only the matching files change.
    const ProgramResult inPlace = run({"-q", "-r", "--include", "*.txt", file("site")});
    EXPECT_EQ(inPlace.exitStatus, 0);
    EXPECT_EQ(fileBytes(file("site/notes.txt")), "notes\r\n");
    // --include takes the place of the usual patterns instead of adding to them, so a.htm is
    // passed over this time.
    EXPECT_EQ(fileBytes(file("site/a.htm")), "<P>a</P>");
}

TEST_F(ExecutableTest, fileListSeparatedByNulFromStandardInput)
{
    // Names a line-separated list could not carry, and more of them than fit on a command line
    // would not matter either: the list is read, not passed as arguments.
    const std::string odd = file("line\nbreak.htm");
    const std::string spaced = file(" spaced .htm");
    putFile(odd, "<p>odd");
    putFile(spaced, "<p>spaced");
    putFile(file("named.htm"), "<p>named");
    // Each name, the last one too, ends with a NUL. It is added as a char, because the literal
    // "\0" would add nothing to a string.
    const std::string list = odd + '\0' + spaced + '\0';
    const ProgramResult result =
        run({"--files-from", "-", "-0", "-o", file("out") + "/", file("named.htm")}, list);
    EXPECT_EQ(result.exitStatus, 0) << result.standardError;
    EXPECT_EQ(fileBytes(file("out/line\nbreak.htm")), "odd\r\n");
    EXPECT_EQ(fileBytes(file("out/ spaced .htm")), "spaced\r\n");
    EXPECT_EQ(fileBytes(file("out/named.htm")), "named\r\n");
    EXPECT_EQ(fileBytes(odd), "<p>odd");
    EXPECT_NE(result.standardError.find("3 files done, 0 failed"), std::string::npos);

    // One name a line from a file, in place.
    putFile(file("list.txt"), file("named.htm") + "\n\n" + spaced + "\n");
    // The empty line in the list is skipped, while the spaces around a name are kept as part of
    // it. named.htm still has its old text, as the run before wrote to out.
    const ProgramResult lines = run({"-q", "--files-from", file("list.txt")});
    EXPECT_EQ(lines.exitStatus, 0) << lines.standardError;
    EXPECT_EQ(fileBytes(file("named.htm")), "named\r\n");
    EXPECT_EQ(fileBytes(spaced), "spaced\r\n");
}

TEST_F(ExecutableTest, batchErrorPaths)
{
    putFile(file("a.htm"), "<p>a");
    putFile(file("plain"), "plain");
    std::filesystem::create_directory(file("other"));
    putFile(file("other/a.htm"), "<p>other");

    const ProgramResult noList = run({"--files-from", file("absent.txt")});
    EXPECT_EQ(noList.exitStatus, 1);
    EXPECT_EQ(noList.standardError, "quorvel-cli: Cannot open file " + file("absent.txt") +
                                        ": No such file or directory\n");

    // An output folder under a regular file: each file fails, none is touched.
    const ProgramResult underFile = run({"-o", file("plain") + "/", file("a.htm")});
    EXPECT_EQ(underFile.exitStatus, 1);
    EXPECT_EQ(underFile.standardError,
              "quorvel-cli: Cannot create file " + file("plain") + "/a.htm: Not a directory\n");

    // A walk of a missing folder fails like any missing input; the rest still go.
    const ProgramResult missing = run({"-q", "-r", file("missing"), file("a.htm")});
    EXPECT_EQ(missing.exitStatus, 1);
    // -q drops the line for a.htm but not the summary of the batch. Only the start is compared,
    // since the summary ends with the elapsed time.
    EXPECT_TRUE(
        missing.standardError.starts_with("quorvel-cli: Cannot open file " + file("missing") +
                                          ": No such file or directory\n1 file done, 1 failed"))
        << missing.standardError;
    EXPECT_EQ(fileBytes(file("a.htm")), "a\r\n");

    // Two inputs that would share an output are refused before anything is written.
    const ProgramResult clash = run({"-o", file("out") + "/", file("a.htm"), file("other/a.htm")});
    // Both inputs would become out/a.htm. That counts as a wrong command line, so the status is 2
    // rather than 1, and not even the folder is made.
    EXPECT_EQ(clash.exitStatus, 2);
    EXPECT_NE(clash.standardError.find("would both be written to"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(file("out")));
    EXPECT_EQ(fileBytes(file("other/a.htm")), "<p>other");
    EXPECT_EQ(fileBytes(file("plain")), "plain");
}

TEST_F(ExecutableTest, progressIsShownOnlyOnATerminalAndNotWhenQuiet)
{
    // Standard input comes after more than a second, so the batch runs that long; its other
    // file is done at once by the second job.
    struct Row
    {
        const char *intent;
        testsupport::ErrorStream stream;
        bool quiet;
        bool showsProgress;
    };
    const Row rows[] = {
        {"terminal", testsupport::ErrorStream::Terminal, false, true},
        {"terminal, --quiet", testsupport::ErrorStream::Terminal, true, false},
        {"pipe", testsupport::ErrorStream::Pipe, false, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.intent);
        putFile(file("a.htm"), "<p>a");
        // Standard input is named first and finishes last. Its line is still expected first, as
        // the messages follow the order of the arguments.
        std::vector<std::string> arguments{"--settings", m_settings, "-j", "2", "-", file("a.htm")};
        if (row.quiet)
            arguments.push_back("-q");
        const ProgramResult result = testsupport::runProgramWithLateInput(
            cliExecutable(), arguments, "<p>late", std::chrono::milliseconds(1400), row.stream,
            m_streams.path().string());
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(result.standardOutput, "late\r\n");
        const std::string &err = result.standardError;
        // A terminal turns each \n written to it into \r\n, while a pipe passes it on as it is.
        const std::string lineEnd =
            row.stream == testsupport::ErrorStream::Terminal ? "\r\n" : "\n";
        // The \r goes back to the start of the line and ESC [K clears the rest of it, so a
        // progress text replaces what stood there.
        const std::size_t progress = err.find("\r\033[K0 of 2 files, 0.0 MB/s");
        EXPECT_EQ(progress != std::string::npos, row.showsProgress) << err;
        // The progress is cleared before the lines that follow it.
        const std::string lines = (row.quiet ? ""
                                             : "-: 9 -> 6 bytes, 33%" + lineEnd + file("a.htm") +
                                                   ": 6 -> 3 bytes, 50%" + lineEnd) +
                                  "2 files done, 0 failed, 15 -> 9 bytes, 40% saved, T s" + lineEnd;
        const std::string shown = withoutElapsedTime(err);
        // Under -q the two file lines are gone but the summary stays: 9 + 6 = 15 bytes in, 6 + 3 =
        // 9 out.
        EXPECT_TRUE(shown.ends_with((row.showsProgress ? "\r\033[K" : "") + lines)) << shown;
        if (!row.showsProgress) {
            EXPECT_EQ(shown, lines);
        }
    }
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
    // The input counts as 1 + 2 + 3 + 2 = 8 bytes. Saving 5 of 8 is 62.5% and shows as 62, saving
    // 3 of 8 is 37.5% and shows as 38: a half goes to the even number.
    const Row rows[] = {
        {"chkScroll=1", "x\r\n", "-: 8 -> 3 bytes, 62%\n"},
        {"chkScroll=0", "x\r\n\r\n", "-: 8 -> 5 bytes, 38%\n"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.scroll);
        // options.ini has chkES on, which drops empty lines. It is turned off here because the
        // line emptied of its <p> is the one the two modes treat differently.
        const ProgramResult result =
            run({"--set", "chkES=0", "--set", row.scroll, "--set", "chkP=1", "-"}, "x\n<p>");
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(result.standardOutput, row.output);
        EXPECT_EQ(result.standardError, row.message);
    }
}

TEST_F(ExecutableTest, fiftyMillionEmptyLinesStayUnderAGigabyte)
{
    // 100 MB of empty lines, kept as they are (chkES off): the memory follows the text's
    // bytes, not its count of lines.
    const std::string page = file("empty.htm");
    std::string piece;
    // 2^19 breaks of two bytes make a piece of 1 MiB, and a hundred pieces hold 52,428,800 lines.
    for (int i = 0; i < (1 << 19); ++i)
        piece += "\r\n";
    {
        std::ofstream out(page, std::ios::binary);
        for (int i = 0; i < 100; ++i)
            out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
    }
    const std::string output = file("out.htm");
    const testsupport::ProgramTiming run = testsupport::timeProgram(
        {cliExecutable(), "-q", "--settings", m_settings, "--set", "chkES=0", "-o", output, page},
        false);
    EXPECT_EQ(run.exitStatus, 0);
    // 1024 * 1024 KiB is 1 GiB, or about 20 bytes for each line. One std::string object per line,
    // at 24 or 32 bytes on common 64-bit platforms, would already go over.
    EXPECT_LT(run.peakKiB, 1024 * 1024);
    // Stops the test on a wrong length, since the loop below reads exactly a hundred pieces and
    // does not check the stream.
    ASSERT_EQ(std::filesystem::file_size(output), 100 * piece.size());
    std::ifstream in(output, std::ios::binary);
    std::string back(piece.size(), '\0');
    for (int i = 0; i < 100; ++i) {
        in.read(back.data(), static_cast<std::streamsize>(back.size()));
        ASSERT_TRUE(back == piece) << "piece " << i;
    }
}

TEST_F(ExecutableTest, aPageOnOneLineTakesAboutTwiceItsSize)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's own memory hides the program's";
#endif
    // 64 MB of tags without a line break: the input and the one line being rewritten, no
    // further copy of it.
    const std::string page = file("line.htm");
    std::string piece;
    // The loop ends at the first length of 1 MiB or more, so a piece overshoots a little, and size
    // is taken from the file for that reason. No break is added anywhere, which makes the page one
    // line of just over 64 MiB.
    while (piece.size() < (1 << 20))
        piece += "<TD width=\"25%\"><FONT face=\"Arial\">\xE0\xE1</FONT>&nbsp;</TD>   ";
    {
        std::ofstream out(page, std::ios::binary);
        for (int i = 0; i < 64; ++i)
            out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
    }
    const std::uintmax_t size = std::filesystem::file_size(page);
    const std::string output = file("out.htm");
    const testsupport::ProgramTiming run = testsupport::timeProgram(
        {cliExecutable(), "-q", "--settings", m_settings, "-o", output, page}, false);
    EXPECT_EQ(run.exitStatus, 0);
    // The bound is about 2 * 64 + 48 = 176 MiB. The cast comes before the multiplication, so the
    // product is worked out in the wide type.
    EXPECT_LT(static_cast<std::uintmax_t>(run.peakKiB) * 1024, 2 * size + (48 << 20));
    EXPECT_GT(std::filesystem::file_size(output), size / 4);
}

TEST_F(ExecutableTest, usageErrorsExitWithTwo)
{
    putFile(file("a.htm"), "<p>a");
    // In turn: an unknown option, an unknown setting, one output file for two inputs, zero jobs,
    // and no input at all. run() puts --settings in front of the last one too.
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
    // A FIFO is refused at once: opening it would wait for a writer that never comes.
    ASSERT_EQ(mkfifo(file("fifo.ini").c_str(), 0644), 0);
    std::filesystem::create_directory(file("folder.ini"));
    const std::pair<std::string, std::string> rows[] = {
        {file("absent.ini"), "No such file or directory"},
        {file("fifo.ini"), "Not a regular file"},
        {file("folder.ini"), "Is a directory"},
    };
    for (const auto &[settings, reason] : rows) {
        // run() would name options.ini as well, so the row's file is given through
        // runWithoutSettings.
        const ProgramResult result = runWithoutSettings({"--settings", settings, file("a.htm")});
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_EQ(result.standardError,
                  "quorvel-cli: Cannot open file " + settings + ": " + reason + "\n");
    }
    EXPECT_EQ(fileBytes(file("a.htm")), "<p>a");
    EXPECT_FALSE(std::filesystem::exists(file("absent.ini")));
}

TEST_F(ExecutableTest, settingsAfterAByteOrderMarkAreRead)
{
    // The mark stands directly before [Quorvel]. Taken as part of that line, it would hide the
    // section's name.
    putFile(file("marked.ini"), "\xEF\xBB\xBF" + kSettings);
    putFile(file("a.htm"), "<P>Quorvel</P>");
    const ProgramResult result = runWithoutSettings(
        {"--settings", file("marked.ini"), "-o", file("out.htm"), file("a.htm")});
    EXPECT_EQ(result.exitStatus, 0) << result.standardError;
    EXPECT_EQ(fileBytes(file("out.htm")), "Q\r\n");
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
            ": 6 -> 3 bytes, 50%\n" + "quorvel-cli: Cannot open file " +
            file("gone\\t\\x1b[2J\\\\.htm") +
            ": No such file or directory\n1 file done, 1 failed, 6 -> 3 bytes, 50% saved, T s\n");
    EXPECT_EQ(fileBytes(forged), "a\r\n");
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
    // Status 1 with a message shows that the program outlived SIGXFSZ, whose default action would
    // have ended it, and met the failed write itself.
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.standardError,
              "quorvel-cli: Cannot create file " + file("out.htm") + ": File too large\n");
    EXPECT_EQ(fileBytes(file("out.htm")), "old");
    EXPECT_EQ(folderListing(m_folder.path()),
              (std::set<std::string>{"a.htm", "out.htm", "options.ini"}));
}

// A page large enough that writing its result takes a while.
std::string largePage()
{
    // Each line has 23 bytes and is rewritten to the 14 of "line of text\r\n", so 23 MB become 14
    // MB. That the result is shorter matters to the test of the rewrite in place, which watches
    // the file's length.
    std::string page;
    for (int i = 0; i < 1'000'000; ++i)
        page += "<p>line  of   text</p>\n";
    return page;
}

// quorvel-cli started on `arguments`, its standard error into `errorPath`.
pid_t startProgram(const std::vector<std::string> &arguments, const std::string &errorPath)
{
    return testsupport::startProgram(cliExecutable(), arguments, errorPath);
}

// Interrupts the program part way through its save with `signal`: it is stopped once
// `started` holds, and the signal goes when `unfinished` still holds then, the first thing it
// meets when it goes on. Tries again from `restore` when the program got past that point
// first. Returns its exit status, or -1 when no try caught it part way.
int interruptPartWay(const std::function<pid_t()> &start, const std::function<bool()> &started,
                     const std::function<bool()> &unfinished, const std::function<void()> &restore,
                     int signal)
{
    for (int attempt = 0; attempt < 5; ++attempt) {
        const pid_t child = start();
        // Has to come before the calls below: to kill() a pid of -1 means every process that may
        // be signalled, and to waitpid() any child.
        if (child < 0)
            return -1;
        int status = 0;
        // Polls without a pause, as the moment to catch is short. WNOHANG returns at once, and
        // with the child's pid when it has ended, so the loop also stops for a program that
        // finished early.
        while (!started()) {
            if (waitpid(child, &status, WNOHANG) == child)
                break;
        }
        // Zero means still running. A child already collected in the loop gives -1 here, so its
        // old pid is not signalled.
        if (waitpid(child, &status, WNOHANG) == 0) {
            // SIGSTOP cannot be caught or ignored, and WUNTRACED makes waitpid() return once the
            // child stands still. Only then does the answer of unfinished() hold until the child
            // goes on.
            kill(child, SIGSTOP);
            waitpid(child, &status, WUNTRACED);
            if (WIFSTOPPED(status) && unfinished())
                kill(child, signal);
            else
                signal = 0;
            // A stopped process does not act on SIGTERM, SIGINT or SIGHUP until it is continued,
            // so the signal waits for this.
            kill(child, SIGCONT);
            waitpid(child, &status, 0);
            // A program that the signal kills outright gives -1, so a status of 128 plus the
            // signal can only come from its own exit.
            if (signal != 0)
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        restore();
    }
    return -1;
}

TEST_F(ExecutableTest, anInterruptRemovesTheTemporaryFileAndExitsWith128PlusTheSignal)
{
    const std::string page = largePage();
    putFile(file("big.htm"), page);
    const std::string errorPath = m_streams.path() / "stderr";
    // Set by temporaryThere and read by the unfinished check, which interruptPartWay calls only
    // after the first has held. The save counts as unfinished while this file exists.
    std::string temporary;
    const auto temporaryThere = [&] {
        for (const auto &entry : std::filesystem::directory_iterator(m_folder.path())) {
            if (entry.path().filename().string().starts_with(".big.htm.")) {
                temporary = entry.path();
                return true;
            }
        }
        return false;
    };
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        const int status = interruptPartWay(
            [&] {
                return startProgram({"--settings", m_settings, file("big.htm")}, errorPath);
            },
            temporaryThere, [&] { return std::filesystem::exists(temporary); },
            [&] { putFile(file("big.htm"), page); }, signal);
        // That is 129 for SIGHUP, 130 for SIGINT and 143 for SIGTERM.
        EXPECT_EQ(status, 128 + signal);
        EXPECT_EQ(folderListing(m_folder.path()),
                  (std::set<std::string>{"big.htm", "options.ini"}));
        EXPECT_TRUE(fileBytes(file("big.htm")) == page) << "the file is left as it was";
    }
}

// A file rewritten in place (one with another link, one in a read-only folder) gets its old
// content back before the program ends.
TEST_F(ExecutableTest, anInterruptedRewriteInPlacePutsTheOldContentBack)
{
    const std::string page = largePage();
    const std::string errorPath = m_streams.path() / "stderr";
    std::filesystem::create_directory(file("linked"));
    std::filesystem::create_directory(file("locked"));
    const std::string linked = file("linked/big.htm");
    const std::string locked = file("locked/big.htm");
    putFile(linked, page);
    putFile(locked, page);
    // With a second hard link, putting a new file in the page's place would part the two names, so
    // the content has to be rewritten in the file itself.
    ASSERT_EQ(link(linked.c_str(), file("linked/other.htm").c_str()), 0);
    // Mode 0555 forbids new names in the folder, which rules out a temporary file beside the page,
    // while the file itself stays writable.
    ASSERT_EQ(chmod(file("locked").c_str(), 0555), 0);
    for (const std::string &path : {linked, locked}) {
        SCOPED_TRACE(path);
        const struct stat before = [&] {
            struct stat info
            {
            };
            stat(path.c_str(), &info);
            return info;
        }();
        struct stat now
        {
        };
        // Part way: the file's first bytes are new, its old length not cut yet.
        const auto changed = [&] {
            return stat(path.c_str(), &now) == 0 && (now.st_mtim.tv_sec != before.st_mtim.tv_sec ||
                                                     now.st_mtim.tv_nsec != before.st_mtim.tv_nsec);
        };
        // The new text has 14 MB against the old 23, so writing over it leaves the length alone
        // until the file is cut. An equal length thus means that the rewrite is not complete.
        const auto unfinished = [&] {
            return stat(path.c_str(), &now) == 0 && now.st_size == before.st_size;
        };
        const int status = interruptPartWay(
            [&] {
                return startProgram({"--settings", m_settings, path}, errorPath);
            },
            changed, unfinished,
            [&] {
                chmod(file("locked").c_str(), 0755);
                putFile(path, page);
                chmod(file("locked").c_str(), 0555);
            },
            SIGTERM);
        EXPECT_EQ(status, 128 + SIGTERM);
        EXPECT_TRUE(fileBytes(path) == page) << "the old text is back";
    }
    // Both names share one file, so the old text must be back under this one as well.
    EXPECT_TRUE(fileBytes(file("linked/other.htm")) == page);
    // The folder has to be writable again before the files in it can be removed.
    chmod(file("locked").c_str(), 0755);
    EXPECT_EQ(folderListing(m_folder.path()),
              (std::set<std::string>{"linked", "linked/big.htm", "linked/other.htm", "locked",
                                     "locked/big.htm", "options.ini"}))
        << "no backup is left";
}

// The program looks beside its own executable, so a copy in bin lets the test add and leave out
// quorvel.ini without touching the build folder. The P tag stays without the file and goes with
// it.
TEST_F(ExecutableTest, defaultSettingsAreQuorvelIniBesideTheExecutable)
{
    // A copy of the program in a folder of its own, so its quorvel.ini is ours.
    const std::string program = file("bin/quorvel-cli");
    std::filesystem::create_directory(file("bin"));
    std::filesystem::copy_file(cliExecutable(), program);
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

// The options dialog stores the table in Windows-1251; each file gets its rows in its own
// encoding, decided from its bytes as the desktop program decides it, or as --encoding says.
TEST_F(ExecutableTest, eachFileGetsTheTableInTheEncodingItIsReadIn)
{
    // "@@" becomes "Ж".
    const std::string table = file("table.ini");
    // @@ is plain ASCII, the same bytes in both encodings, so the find text matches in each file
    // and only the replacement shows which encoding was used.
    putFile(table, "[Quorvel]\nTBreplace=x|@@|\xC6|\n");
    const std::string cp1251Letter = "\xC6";
    const std::string utf8Letter = testsupport::utf8(u8"Ж");

    const std::vector<testsupport::EncodingCase> cases = testsupport::encodingDecisionCases();
    std::vector<std::string> inputs;
    std::filesystem::create_directory(file("in"));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        inputs.push_back(file("in/" + std::to_string(i) + ".htm"));
        // The case's bytes come first and @@ gets a line of its own at the end, where the replaced
        // letter can be found whatever the bytes before it are.
        putFile(inputs.back(), cases[i].bytes + "\r\n@@");
    }
    struct Mode
    {
        std::vector<std::string> arguments;
        std::optional<std::string> letter; // none: the one of each case's own encoding
    };
    const Mode modes[] = {
        {{}, std::nullopt},
        {{"--encoding", "auto"}, std::nullopt},
        {{"--encoding=windows-1251"}, cp1251Letter},
        {{"--encoding", "utf-8"}, utf8Letter},
    };
    for (const Mode &mode : modes) {
        SCOPED_TRACE(testing::PrintToString(mode.arguments));
        std::filesystem::remove_all(file("out"));
        std::vector<std::string> arguments = {"--settings", table, "-q", "-o", file("out/")};
        arguments.insert(arguments.end(), mode.arguments.begin(), mode.arguments.end());
        arguments.insert(arguments.end(), inputs.begin(), inputs.end());
        ASSERT_EQ(runWithoutSettings(arguments).exitStatus, 0);
        for (std::size_t i = 0; i < cases.size(); ++i) {
            SCOPED_TRACE(cases[i].name);
            // A forced encoding fixes the letter for all files. Without one it follows the case:
            // two bytes in UTF-8, one in Windows-1251.
            const std::string letter = mode.letter.value_or(
                cases[i].expected == engine::TextEncoding::Utf8 ? utf8Letter : cp1251Letter);
            const std::string saved = fileBytes(file("out/" + std::to_string(i) + ".htm"));
            EXPECT_TRUE(saved.ends_with("\r\n" + letter + "\r\n")) << saved;
        }
    }
}

TEST_F(ExecutableTest, aCyrillicRowWorksOnBothKindsOfPage)
{
    // "Цена" becomes "Стоимость" and " >" becomes "Привет мир", stored in Windows-1251.
    using testsupport::utf8;
    const std::string table = file("table.ini");
    // The first find text is Cyrillic and has other bytes in UTF-8, so it has to be converted to
    // match there. The second is ASCII with a Cyrillic replacement, so only what goes in needs
    // converting.
    putFile(table, "[Quorvel]\nTBreplace=x|\xD6\xE5\xED\xE0|\xD1\xF2\xEE\xE8\xEC\xEE\xF1"
                   "\xF2\xFC|x| >|\xCF\xF0\xE8\xE2\xE5\xF2 \xEC\xE8\xF0|\n");
    putFile(file("utf8.htm"), utf8(u8"<p>Цена: 5 €</p>\r\n<b >ё</b>"));
    putFile(file("cp1251.htm"), "<p>\xD6\xE5\xED\xE0: 5 \x88</p>\r\n<b >\xB8</b>");
    ASSERT_EQ(runWithoutSettings({"--settings", table, "-q", file("utf8.htm"), file("cp1251.htm")})
                  .exitStatus,
              0);
    EXPECT_EQ(fileBytes(file("utf8.htm")),
              utf8(u8"<p>Стоимость: 5 €</p>\r\n<bПривет мирё</b>\r\n"));
    EXPECT_EQ(fileBytes(file("cp1251.htm")),
              "<p>\xD1\xF2\xEE\xE8\xEC\xEE\xF1\xF2\xFC: 5 \x88</p>\r\n<b\xCF\xF0\xE8\xE2\xE5"
              "\xF2 \xEC\xE8\xF0\xB8</b>\r\n");

    // Read as Windows-1251, a UTF-8 page is what it was before there was a choice: the
    // Cyrillic find text misses it and the replacement goes in as Windows-1251 bytes.
    putFile(file("utf8.htm"), utf8(u8"<p>Цена</p><b >"));
    ASSERT_EQ(runWithoutSettings(
                  {"--settings", table, "-q", "--encoding", "windows-1251", file("utf8.htm")})
                  .exitStatus,
              0);
    // The page ends up with both encodings: the old text keeps its UTF-8 bytes, and the ten bytes
    // put in for " >" are Windows-1251.
    EXPECT_EQ(fileBytes(file("utf8.htm")),
              utf8(u8"<p>Цена</p><b") + "\xCF\xF0\xE8\xE2\xE5\xF2 \xEC\xE8\xF0\r\n");
}

} // namespace
