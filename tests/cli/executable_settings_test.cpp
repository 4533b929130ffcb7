// Where quorvel-cli reads its settings from, and which settings files it refuses.
#include "executablefixture.h"

#include <filesystem>
#include <sys/stat.h>

namespace clitest {
namespace {

// Each row must end the run with status 1 and one line that names the settings file and the
// reason. The input is given without -o, so a run that went on with other settings would rewrite
// it.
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
        const ProgramResult result = runWithoutSettings({"--settings", settings, file("a.htm")});
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_EQ(result.standardError,
                  "quorvel-cli: Cannot open file " + settings + ": " + reason + "\n");
    }
    // Even with every switch off a run adds a line break, as "<p>page" becomes "<p>page\r\n"
    // further down, so these bare four bytes show that nothing fell back to the defaults.
    EXPECT_EQ(fileBytes(file("a.htm")), "<p>a");
    EXPECT_FALSE(std::filesystem::exists(file("absent.ini")));
}

TEST_F(ExecutableTest, settingsAfterAByteOrderMarkAreRead)
{
    putFile(file("marked.ini"), "\xEF\xBB\xBF" + kSettings);
    putFile(file("a.htm"), "<P>Quorvel</P>");
    const ProgramResult result = runWithoutSettings(
        {"--settings", file("marked.ini"), "-o", file("out.htm"), file("a.htm")});
    EXPECT_EQ(result.exitStatus, 0) << result.standardError;
    // One short result checks two kinds of setting: the P tags are gone through a switch, and the
    // word became Q through the table row.
    EXPECT_EQ(fileBytes(file("out.htm")), "Q\r\n");
}

// The copy runs first with no quorvel.ini beside it and then with one. The page and the command
// line stay the same, so the change in out.htm comes from that file alone.
TEST_F(ExecutableTest, defaultSettingsAreQuorvelIniBesideTheExecutable)
{
    // A copy of the program in a folder of its own, so its quorvel.ini is ours.
    const std::string program = file("bin/quorvel-cli");
    std::filesystem::create_directory(file("bin"));
    // copy_file makes no parent folders, so bin has to exist first. It carries the permissions
    // over, which keeps the copy executable.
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

// Each usable settings file here replaces the word page with a word of its own, so an output tells
// which file served it: a/other/p.htm has none in its folder and takes A from sites/a, while
// a/deep/x/p.htm meets the one in deep first and gets DEEP.
TEST_F(ExecutableTest, eachSiteTakesTheNearestSettingsFileAbove)
{
    // A copy of the program with its own quorvel.ini: the settings of a file without a site's.
    const std::string program = file("bin/quorvel-cli");
    std::filesystem::create_directory(file("bin"));
    std::filesystem::copy_file(cliExecutable(), program);
    putFile(file("bin/quorvel.ini"), "[Quorvel]\nTBreplace=x|page|FALLBACK|\n");
    const auto put = [&](const std::string &name, const std::string &bytes) {
        std::filesystem::create_directories(std::filesystem::path(file(name)).parent_path());
        putFile(file(name), bytes);
    };
    put("sites/a/.quorvel.ini", "; site a\r\n[Quorvel]\r\nTBreplace=x|page|A|\r\n");
    put("sites/a/deep/.quorvel.ini", "[quorvel]\nchkP=1\nTBreplace=x|page|DEEP|\n");
    // The length is given because the text holds a NUL, at which a plain literal would end: 1 + 3
    // + 1 + 1 = 6 bytes. The literal is split after \x7f, since the E would otherwise be read as a
    // further hex digit.
    put("sites/bad/.quorvel.ini", std::string("\x7f"
                                              "ELF\0\x01",
                                              6));
    put("sites/words/.quorvel.ini", "[Quorvel]\nthis is not a setting\n");
    std::filesystem::create_directories(file("sites/unreadable/.quorvel.ini"));
    const std::vector<std::string> pages = {"a/p.htm",         "a/other/p.htm", "a/deep/x/p.htm",
                                            "b/p.htm",         "bad/sub/p.htm", "words/p.htm",
                                            "unreadable/p.htm"};
    const auto reset = [&] {
        for (const std::string &page : pages)
            put("sites/" + page, "<p>page");
    };
    // Taken by value, as the common options go in front and the walked folder at the end. The out
    // folder is removed before each run, so no output of an earlier run can pass for one of this
    // run.
    const auto runCopy = [&](std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {"-q", "-r", "-o", file("out") + "/"});
        arguments.push_back(file("sites"));
        std::filesystem::remove_all(file("out"));
        return testsupport::runProgram(program, arguments, {}, m_streams.path().string());
    };
    const auto outputs = [&] {
        std::vector<std::string> bytes;
        for (const std::string &page : pages) {
            const std::string out = file("out/" + page);
            bytes.push_back(std::filesystem::exists(out) ? fileBytes(out) : "-");
        }
        return bytes;
    };

    reset();
    const ProgramResult searched = runCopy({"--set", "chkP=0", "--set=chkES=1"});
    EXPECT_EQ(searched.exitStatus, 1);
    // --set applies on top of each file: chkP off again below deep/.
    EXPECT_EQ(outputs(), (std::vector<std::string>{"<p>A\r\n", "<p>A\r\n", "<p>DEEP\r\n",
                                                   "<p>FALLBACK\r\n", "-", "-", "-"}));
    const std::string &err = searched.standardError;
    // The % in why marks the place of the settings file's path and must be there once. The text is
    // cut around it, so "cannot read settings file %: Is a directory" becomes that sentence with
    // the path in the middle.
    const auto failed = [&](const std::string &page, const std::string &settings,
                            const std::string &why) {
        const std::string line = "quorvel-cli: Cannot optimize " + file("sites/" + page) + ": " +
                                 why.substr(0, why.find('%')) + file("sites/" + settings) +
                                 why.substr(why.find('%') + 1) + "\n";
        EXPECT_NE(err.find(line), std::string::npos) << line << err;
    };
    // A nearest file that cannot be used fails the page. The search does not go on to
    // bin/quorvel.ini, though b/p.htm gets its settings there.
    failed("bad/sub/p.htm", "bad/.quorvel.ini",
           "settings file % cannot be used: it holds a NUL byte");
    failed("words/p.htm", "words/.quorvel.ini",
           "settings file % cannot be used: line 2 is neither a section, a key nor a comment");
    failed("unreadable/p.htm", "unreadable/.quorvel.ini",
           "cannot read settings file %: Is a directory");
    // The summary line is printed in spite of -q. The seven pages split into four with usable
    // settings and three without.
    EXPECT_NE(err.find("\n4 files done, 3 failed, "), std::string::npos) << err;

    // The report names each file's settings file.
    const ProgramResult reported = runCopy({"--report", file("report.jsonl")});
    EXPECT_EQ(reported.exitStatus, 1);
    const std::string report = fileBytes(file("report.jsonl"));
    for (const auto &[page, settings] : {std::pair{"a/other/p.htm", "sites/a/.quorvel.ini"},
                                         std::pair{"a/deep/x/p.htm", "sites/a/deep/.quorvel.ini"},
                                         std::pair{"b/p.htm", "bin/quorvel.ini"},
                                         std::pair{"words/p.htm", "sites/words/.quorvel.ini"}}) {
        const std::string expected = "\"path\":{\"text\":\"" + file("sites/" + std::string(page)) +
                                     "\"},\"settings\":{\"text\":\"" + file(settings) + "\"}";
        EXPECT_NE(report.find(expected), std::string::npos) << expected << "\n" << report;
    }

    // --settings serves every input, and so does the program's own file without the search.
    putFile(file("named.ini"), "[Quorvel]\nTBreplace=x|page|NAMED|\n");
    // Status 0 although three sites hold settings files that cannot be used: with one file named
    // for all inputs, those are not consulted.
    EXPECT_EQ(runCopy({"--settings", file("named.ini")}).exitStatus, 0);
    EXPECT_EQ(outputs(), std::vector<std::string>(pages.size(), "<p>NAMED\r\n"));
    EXPECT_EQ(runCopy({"--no-config-search"}).exitStatus, 0);
    EXPECT_EQ(outputs(), std::vector<std::string>(pages.size(), "<p>FALLBACK\r\n"));
}

} // namespace
} // namespace clitest
