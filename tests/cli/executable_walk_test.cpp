// quorvel-cli walking folders: what -r takes and leaves out, its order, links, and outputs
// that would land among the inputs.
#include "executablefixture.h"

#include "files/temporaryfiles.h"
#include "tests/support/refusedwrites.h"

#include <chrono>
#include <filesystem>
#include <map>
#include <sys/stat.h>

namespace clitest {
namespace {

namespace fs = std::filesystem;

// Adds two helpers to the fixture: put builds the input tree inside m_folder, and reported turns
// the error stream of a run back into paths relative to that folder, so tests can compare walk
// order without knowing where the scratch folder lies.
class WalkTest : public ExecutableTest
{
protected:
    void put(const std::string &name, const std::string &bytes)
    {
        // Parents are made first because names such as "site/deep/er/h.htm" are several folders
        // deep. Folders that already exist are no error, so put can be called repeatedly for one
        // tree.
        fs::create_directories(fs::path(file(name)).parent_path());
        putFile(file(name), bytes);
    }

    // The paths in the report lines of a run, in their order.
    std::vector<std::string> reported(const ProgramResult &result)
    {
        // Only lines that end in a newline are read; a trailing piece without one is dropped.
        std::vector<std::string> paths;
        std::size_t start = 0;
        const std::string &err = result.standardError;
        for (std::size_t end = err.find('\n'); end != std::string::npos;
             start = end + 1, end = err.find('\n', start)) {
            const std::string line = err.substr(start, end - start);
            const std::size_t colon = line.find(": ");
            // A report line starts with the full path of the file, so the summary and messages
            // starting with "quorvel-cli: " are skipped. "<folder>/site/a.htm: 4 -> 3 bytes"
            // yields "site/a.htm". The cut is at the first ": ", so test file names must not
            // contain one.
            if (line.starts_with(m_folder.path().string()) && colon != std::string::npos)
                paths.push_back(
                    fs::path(line.substr(0, colon)).lexically_relative(m_folder.path()).string());
        }
        return paths;
    }
};

TEST_F(WalkTest, walkRulesAndTheirOrderWhateverTheJobs)
{
    // Each entry meets one rule: hidden and .git folders, extensions in mixed case, a file that is
    // no page, names hit by an exclude pattern, and plain pages at several depths.
    const std::map<std::string, std::string> site = {
        {"site/a.htm", "<p>a"},          {"site/.git/c.htm", "<p>c"},
        {"site/.hidden/d.htm", "<p>d"},  {"site/sub/e.HTM", "<p>e"},
        {"site/sub/F.Html", "<p>f"},     {"site/drafts/x/g.htm", "<p>g"},
        {"site/old.bak.htm", "<p>old"},  {"site/deep/er/h.htm", "<p>h"},
        {"site/.top.htm", "<p>top"},     {"site/notes.txt", "<p>notes"},
        {"site/deep/skip.htm", "<p>sk"},
    };
    for (const auto &[name, bytes] : site)
        put(name, bytes);
    // The last digit is put before the number, so creation order differs from name order: 1 gives
    // "p11" and 10 gives "p010", which sorts before it.
    for (int i = 0; i < 24; ++i)
        put("site/many/p" + std::to_string(i % 10) + std::to_string(i) + ".htm", "<p>many");
    // Covers a comment line, an empty line, a pattern ending in CRLF and a path relative to the
    // walked folder. If the "\r" were kept in the pattern, old.bak.htm would no longer match and
    // would show up in the reports.
    putFile(file("excludes.txt"), "# drafts are not published\n\n*.bak.htm\r\ndeep/skip.htm\n");

    std::vector<std::vector<std::string>> orders;
    for (const char *jobs : {"1", "4"}) {
        SCOPED_TRACE(jobs);
        const ProgramResult result =
            run({"-j", jobs, "-r", "-o", file(std::string("out") + jobs) + "/", "--exclude",
                 "drafts/**", "--exclude-from", file("excludes.txt"), file("site"),
                 file("site/.top.htm")});
        EXPECT_EQ(result.exitStatus, 0) << result.standardError;
        orders.push_back(reported(result));
    }
    std::vector<std::string> expected{"site/a.htm", "site/deep/er/h.htm"};
    for (int i = 0; i < 24; ++i)
        expected.push_back("site/many/p" + std::to_string(i % 10) + std::to_string(i) + ".htm");
    // The first two entries are already in place; only the block from site/many is sorted.
    std::sort(expected.begin() + 2, expected.end());
    // Names compare by byte, so "F.Html" comes before "e.HTM". The hidden page comes last although
    // its name sorts early, because it is a separate argument given after the folder.
    expected.insert(expected.end(), {"site/sub/F.Html", "site/sub/e.HTM", "site/.top.htm"});
    EXPECT_EQ(orders[0], expected);
    // Four jobs may finish pages in another order, yet the reports must come out as with one.
    EXPECT_EQ(orders[1], orders[0]);
    // Output paths are relative to the walked folder, so "site/sub/e.HTM" lands in "out4/sub" with
    // no "site" level.
    EXPECT_EQ(fileBytes(file("out4/sub/e.HTM")), "e\r\n");
    EXPECT_EQ(fileBytes(file("out4/.top.htm")), "top\r\n"); // named itself: always taken

    // --hidden walks hidden and version-control folders too.
    const ProgramResult hidden = run({"-q", "-r", "--hidden", file("site")});
    // This run has no -o and rewrites the pages in place, so it comes after the runs that read the
    // same sources.
    EXPECT_EQ(hidden.exitStatus, 0);
    EXPECT_EQ(fileBytes(file("site/.git/c.htm")), "c\r\n");
    EXPECT_EQ(fileBytes(file("site/.hidden/d.htm")), "d\r\n");
}

TEST_F(WalkTest, patternsThatCannotBeParsedAreUsageErrors)
{
    put("site/a.htm", "<p>a");
    putFile(file("excludes.txt"), "fine/**\n[oops\n");
    // An unclosed bracket, a backslash with nothing after it, and a file whose second line is bad
    // after a good first one.
    const std::vector<std::vector<std::string>> lines = {
        {"-r", "--exclude", "[ab", file("site")},
        {"-r", "--include", "x\\", file("site")},
        {"-r", "--exclude-from", file("excludes.txt"), file("site")},
    };
    for (const std::vector<std::string> &arguments : lines) {
        SCOPED_TRACE(arguments[2]);
        const ProgramResult result = run(arguments);
        EXPECT_EQ(result.exitStatus, 2);
        EXPECT_TRUE(result.standardError.starts_with("quorvel-cli: invalid pattern '"))
            << result.standardError;
        // The page is unchanged, so the pattern was rejected before anything was written.
        EXPECT_EQ(fileBytes(file("site/a.htm")), "<p>a");
    }
    const ProgramResult missing = run({"-r", "--exclude-from", file("absent"), file("site")});
    // A pattern file that cannot be opened gives status 1, while a malformed pattern gives 2.
    EXPECT_EQ(missing.exitStatus, 1);
    EXPECT_EQ(missing.standardError,
              "quorvel-cli: Cannot open file " + file("absent") + ": No such file or directory\n");
}

TEST_F(WalkTest, anOutputFolderInsideAWalkedFolderIsRefusedHoweverItIsSpelt)
{
    // Both pages are called a.html on purpose: with R/d as output, the result for R/a.html would
    // land on R/d/a.html, which is itself an input.
    put("R/a.html", "<p>TOP</p>");
    put("R/d/a.html", "<p>PRECIOUS</p>");
    for (int i = 0; i < 300; ++i)
        put("R/p" + std::to_string(i) + ".html", "<p>page</p>");
    fs::create_directory_symlink(file("R/d"), file("to-d"));
    // The spellings cover existing and missing folders, ".." after a folder that does not exist,
    // and a link outside R that leads into it. Comparing the text of the paths alone would miss
    // the link.
    const std::vector<std::string> outputs = {
        file("R/d") + "/",      file("R") + "/",        file("R/new/deeper") + "/",
        file("R/sub/..") + "/", file("R/d/../d") + "/", file("to-d") + "/",
        file("R/./d"), // an existing folder needs no "/"
    };
    for (const std::string &output : outputs) {
        SCOPED_TRACE(output);
        const ProgramResult result = run({"-j", "1", "-r", "-o", output, file("R")});
        EXPECT_EQ(result.exitStatus, 2);
        EXPECT_NE(result.standardError.find("lies inside the input folder " + file("R")),
                  std::string::npos)
            << result.standardError;
        EXPECT_EQ(fileBytes(file("R/d/a.html")), "<p>PRECIOUS</p>");
        EXPECT_EQ(fileBytes(file("R/a.html")), "<p>TOP</p>");
    }
    // The refusal comes before any output folder is created, so neither "new" nor "sub" may be
    // left behind.
    EXPECT_FALSE(fs::exists(file("R/new")));
    EXPECT_FALSE(fs::exists(file("R/sub")));

    // Without -r the folder is no walked input; beside it, an output is fine.
    const ProgramResult beside = run({"-q", "-r", "-o", file("R2") + "/", file("R/d")});
    EXPECT_EQ(beside.exitStatus, 0) << beside.standardError;
    EXPECT_EQ(fileBytes(file("R2/a.html")), "PRECIOUS\r\n");
}

TEST_F(WalkTest, anOutputFileThatIsAnotherInputIsRefused)
{
    put("a/p.htm", "<p>a");
    put("b/p.htm", "<p>b");
    put("s2/a.htm", "<p>s2");
    // In the first row a/p.htm would be written to b/p.htm, the second input. In the second,
    // "s2/sub/../a.htm" comes down to s2/a.htm, the page being read.
    const struct
    {
        std::vector<std::string> arguments;
        std::string reason;
    } rows[] = {
        {{"-o", file("b") + "/", file("a/p.htm"), file("b/p.htm")}, "is the input"},
        // The folder does not exist yet, so its spelling must not hide the input.
        {{"-o", file("s2/sub/..") + "/", file("s2/a.htm")}, "is its input"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.reason);
        const ProgramResult result = run(row.arguments);
        EXPECT_EQ(result.exitStatus, 2);
        EXPECT_NE(result.standardError.find(row.reason), std::string::npos) << result.standardError;
    }
    EXPECT_EQ(fileBytes(file("b/p.htm")), "<p>b");
    EXPECT_EQ(fileBytes(file("s2/a.htm")), "<p>s2");
    EXPECT_FALSE(fs::exists(file("s2/sub")));
}

TEST_F(WalkTest, aPlantedLinkIsNotFollowedOutOfTheTree)
{
    put("site/index.html", "<p>index");
    put("outside/conf.html", "<p>conf");
    put("outside/tree/t.htm", "<p>t");
    // Two links lead out of the walked folder, one to a file and one to a folder; the third stays
    // inside it.
    fs::create_symlink(file("outside/conf.html"), file("site/about.html"));
    fs::create_directory_symlink(file("outside/tree"), file("site/tree"));
    fs::create_symlink(file("site/index.html"), file("site/inside.html"));

    // Neither showing hidden files nor following links may reach the outside pages. Both runs
    // write in place, so a link followed by mistake would change the bytes checked below.
    for (const char *follow : {"--hidden", "-L"}) {
        SCOPED_TRACE(follow);
        const ProgramResult result = run({"-r", follow, file("site")});
        EXPECT_EQ(result.exitStatus, 0) << result.standardError;
        EXPECT_EQ(fileBytes(file("outside/conf.html")), "<p>conf");
        EXPECT_EQ(fileBytes(file("outside/tree/t.htm")), "<p>t");
        // The link must also not be replaced by a regular file.
        EXPECT_TRUE(fs::is_symlink(file("site/about.html")));
    }
    // -L follows a link that stays inside: the page it leads to is written, the link kept.
    EXPECT_TRUE(fs::is_symlink(file("site/inside.html")));
    EXPECT_NE(fileBytes(file("site/index.html")), "<p>index");

    // A link named itself is written through, as any named file.
    const ProgramResult named = run({"-q", file("site/about.html")});
    EXPECT_EQ(named.exitStatus, 0) << named.standardError;
    EXPECT_EQ(fileBytes(file("outside/conf.html")), "conf\r\n");
}

TEST_F(WalkTest, copyOthersMakesADeployableFolder)
{
    put("site/a.htm", "<p>a");
    // The length is given because the bytes contain a NUL; without it the string would end after
    // eight of its ten bytes.
    put("site/img/pic.png", std::string("\x89PNG\r\n\x1a\n\0\xff", 10));
    put("site/style.css", "p { margin: 0 }");
    put("site/.hidden.png", "hidden");
    put("site/drafts/x.png", "draft");
    // The two modes differ from each other, so one default mode for all copies could not pass the
    // permission checks.
    fs::permissions(file("site/img/pic.png"), fs::perms(0640));
    fs::permissions(file("site/style.css"), fs::perms(0755));
    // A time 400 days back cannot be confused with the moment of copying.
    const auto modified = fs::file_time_type::clock::now() - std::chrono::hours(24 * 400);
    fs::last_write_time(file("site/img/pic.png"), modified);
    const std::vector<std::string> arguments = {
        "-r", "-o", file("out") + "/", "--copy-others", "--exclude", "drafts/", file("site")};

    const ProgramResult first = run(arguments);
    EXPECT_EQ(first.exitStatus, 0) << first.standardError;
    // The files of a folder come before those of its subfolders, so style.css precedes
    // img/pic.png. Copies count among the 3 files done but add nothing to the byte totals, which
    // stay at the page's 4 -> 3.
    EXPECT_EQ(withoutElapsedTime(first.standardError),
              file("site/a.htm") + ": 4 -> 3 bytes, 50%\n" + file("site/style.css") + ": copied\n" +
                  file("site/img/pic.png") +
                  ": copied\n3 files done, 0 failed, 4 -> 3 bytes, 50% saved, T s\n");
    EXPECT_EQ(folderListing(file("out")),
              (std::set<std::string>{"a.htm", "img", "img/pic.png", "style.css"}));
    EXPECT_EQ(fileBytes(file("out/img/pic.png")), fileBytes(file("site/img/pic.png")));
    EXPECT_EQ(fileBytes(file("out/style.css")), "p { margin: 0 }");
    EXPECT_EQ(fs::status(file("out/img/pic.png")).permissions(), fs::perms(0640));
    EXPECT_EQ(fs::status(file("out/style.css")).permissions(), fs::perms(0755));
    EXPECT_EQ(fs::last_write_time(file("out/img/pic.png")), modified);

    // Up to date (same size and time): not copied again, even when the bytes differ.
    const auto copiedInode = [&](const std::string &name) {
        // The word struct is needed because stat also names the function called below.
        struct stat info
        {
        };
        stat(file(name).c_str(), &info);
        return info.st_ino;
    };
    // Taken before the second run: an unchanged inode afterwards shows that the copy was not
    // replaced by a new file.
    const ino_t before = copiedInode("out/img/pic.png");
    // The new text has the same 15 bytes in length. Writing it changes the file's time, so the
    // time is set back to the source's afterwards, not before.
    putFile(file("out/style.css"), "p { MARGIN: 0 }");
    fs::last_write_time(file("out/style.css"), fs::last_write_time(file("site/style.css")));
    const ProgramResult second = run(arguments);
    EXPECT_EQ(second.exitStatus, 0);
    EXPECT_NE(second.standardError.find(file("site/img/pic.png") + ": up to date\n"),
              std::string::npos)
        << second.standardError;
    EXPECT_EQ(copiedInode("out/img/pic.png"), before);
    EXPECT_EQ(fileBytes(file("out/style.css")), "p { MARGIN: 0 }");

    // A newer source is copied again.
    fs::last_write_time(file("site/style.css"), fs::file_time_type::clock::now());
    EXPECT_EQ(run(arguments).exitStatus, 0);
    EXPECT_EQ(fileBytes(file("out/style.css")), "p { margin: 0 }");

    const ProgramResult noFolder = run({"-r", "--copy-others", file("site")});
    EXPECT_EQ(noFolder.exitStatus, 2);
    EXPECT_TRUE(noFolder.standardError.starts_with("quorvel-cli: --copy-others needs an output"));
}

TEST_F(WalkTest, aCopyThatCannotBeWrittenFailsAloneAndLeavesNoPartOfItself)
{
    put("site/a.htm", "<p>a");
    // 300,000 bytes exceed the limit of 65,536, while the other two files stay far below it.
    put("site/big.bin", std::string(300'000, 'x'));
    put("site/small.txt", "small");
    // Declared outside the block so that the limit object is destroyed before the checks run.
    ProgramResult result;
    {
        // As a full disk would: no file written may grow past 64 KB.
        const testsupport::RefusedFileWrites limit(64 * 1024);
        result = run({"-r", "-o", file("out") + "/", "--copy-others", file("site")});
    }
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_NE(result.standardError.find("quorvel-cli: Cannot create file " + file("out") +
                                        "/big.bin: File too large\n"),
              std::string::npos)
        << result.standardError;
    // The page and the small copy are complete, and nothing of big.bin remains under any name in
    // the listing.
    EXPECT_EQ(folderListing(file("out")), (std::set<std::string>{"a.htm", "small.txt"}));
    EXPECT_EQ(fileBytes(file("out/small.txt")), "small");
}

TEST_F(WalkTest, aBackupLeftBesideAWalkedFileIsNamedByThePathTheUserKnows)
{
    put("site/sub/a.htm", "<p>half new");
    struct stat info
    {
    };
    ASSERT_EQ(stat(file("site/sub/a.htm").c_str(), &info), 0);
    // The backup name depends on the inode, so the page must exist and be examined first. The
    // folder is passed as the user spells it, which is the spelling the message must show.
    const std::string backup = files::backupPathFor(file("site/sub") + "/", "a.htm", info.st_ino);
    putFile(backup, "<p>old");
    const ProgramResult result = run({"--check", "-r", file("site")});
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_NE(result.standardError.find("its old text is still in " + backup), std::string::npos)
        << result.standardError;
}

} // namespace
} // namespace clitest
