// quorvel-cli on many files: parallel jobs, folder walks, file lists, the batch's own errors
// and its progress line.
#include "executablefixture.h"

#include <filesystem>
#include <map>

namespace clitest {
namespace {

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
    arguments.push_back(file("f3.htm")); // named twice: done once, then reported unchanged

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
    EXPECT_EQ(withoutElapsedTime(results[1].standardError),
              withoutElapsedTime(results[0].standardError));
    EXPECT_TRUE(withoutElapsedTime(results[0].standardError)
                    .ends_with("\n32 files done, 3 failed, 83532 -> 26424 bytes, 70% saved, T s\n"))
        << results[0].standardError;
    EXPECT_EQ(results[0].standardOutput, "piped\r\ntext\r\n");
    EXPECT_EQ(results[1].standardOutput, results[0].standardOutput);
    EXPECT_NE(results[0].standardError.find("\n-: 21 -> 13 bytes, 48%\n"), std::string::npos);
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
              file("site/a.htm") + ": 8 -> 3 bytes, 70%\n" + file("site/sub/b.html") +
                  ": 21 -> 3 bytes, 87%\n" + file("site/sub/deep/c.htm") + ": 7 -> 5 bytes, 44%\n" +
                  file("single.htm") +
                  ": 9 -> 8 bytes, 27%\n4 files done, 0 failed, 45 -> 19 bytes, 64% saved, T s\n");
    EXPECT_EQ(fileBytes(file("out/a.htm")), "a\r\n");
    EXPECT_EQ(fileBytes(file("out/sub/b.html")), "b\r\n");
    EXPECT_EQ(fileBytes(file("out/sub/deep/c.htm")), "c c\r\n");
    EXPECT_EQ(fileBytes(file("out/single.htm")), "single\r\n");
    for (const auto &[name, bytes] : site)
        EXPECT_EQ(fileBytes(file(name)), bytes) << name;
    EXPECT_EQ(folderListing(file("out")),
              (std::set<std::string>{"a.htm", "single.htm", "sub", "sub/b.html", "sub/deep",
                                     "sub/deep/c.htm"}));

    // In place, with other patterns: only the matching files change.
    const ProgramResult inPlace = run({"-q", "-r", "--include", "*.txt", file("site")});
    EXPECT_EQ(inPlace.exitStatus, 0);
    EXPECT_EQ(fileBytes(file("site/notes.txt")), "notes\r\n");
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
    // A list that opens but cannot be read gives its own reason, not an earlier one's.
    const ProgramResult folderList = run({"--files-from", file("other")});
    EXPECT_EQ(folderList.exitStatus, 1);
    EXPECT_EQ(folderList.standardError,
              "quorvel-cli: Cannot open file " + file("other") + ": Is a directory\n");

    // An output folder under a regular file: each file fails, none is touched.
    const ProgramResult underFile = run({"-o", file("plain") + "/", file("a.htm")});
    EXPECT_EQ(underFile.exitStatus, 1);
    EXPECT_EQ(underFile.standardError,
              "quorvel-cli: Cannot create file " + file("plain") + "/a.htm: Not a directory\n");

    // A walk of a missing folder fails like any missing input; the rest still go.
    const ProgramResult missing = run({"-q", "-r", file("missing"), file("a.htm")});
    EXPECT_EQ(missing.exitStatus, 1);
    EXPECT_TRUE(
        missing.standardError.starts_with("quorvel-cli: Cannot open file " + file("missing") +
                                          ": No such file or directory\n1 file done, 1 failed"))
        << missing.standardError;
    EXPECT_EQ(fileBytes(file("a.htm")), "a\r\n");

    // Two inputs that would share an output are refused before anything is written.
    const ProgramResult clash = run({"-o", file("out") + "/", file("a.htm"), file("other/a.htm")});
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
        std::vector<std::string> arguments{"--settings", m_settings, "-j", "2", "-", file("a.htm")};
        if (row.quiet)
            arguments.push_back("-q");
        const ProgramResult result = testsupport::runProgramWithLateInput(
            cliExecutable(), arguments, "<p>late", std::chrono::milliseconds(1400), row.stream,
            m_streams.path().string());
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(result.standardOutput, "late\r\n");
        const std::string &err = result.standardError;
        const std::string lineEnd =
            row.stream == testsupport::ErrorStream::Terminal ? "\r\n" : "\n";
        const std::size_t progress = err.find("\r\033[K0 of 2 files, 0.0 MB/s");
        EXPECT_EQ(progress != std::string::npos, row.showsProgress) << err;
        // The progress is cleared before the lines that follow it.
        const std::string lines = (row.quiet ? ""
                                             : "-: 7 -> 6 bytes, 33%" + lineEnd + file("a.htm") +
                                                   ": 4 -> 3 bytes, 50%" + lineEnd) +
                                  "2 files done, 0 failed, 11 -> 9 bytes, 40% saved, T s" + lineEnd;
        const std::string shown = withoutElapsedTime(err);
        EXPECT_TRUE(shown.ends_with((row.showsProgress ? "\r\033[K" : "") + lines)) << shown;
        if (!row.showsProgress) {
            EXPECT_EQ(shown, lines);
        }
    }
}

} // namespace
} // namespace clitest
