// The inputs of a batch: file lists, folder walks and where each result goes.
#include "cli/batchinputs.h"
#include "cli/folderwalk.h"

#include "tests/support/scratchfolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using cli::FileTask;
using testsupport::putFile;

// Covers both forms of list, separated by line feeds or by NUL bytes. The other form's separator
// is an ordinary byte of a name.
TEST(FileList, namesEndAtTheirSeparatorAndEmptyOnesAreSkipped)
{
    struct Row
    {
        std::string bytes;
        bool nulSeparated;
        std::vector<std::string> names;
    };
    // The texts with NUL bytes are built with an explicit length, because a plain literal would be
    // cut at the first NUL. The 7 bytes "a\nb", NUL, "c", NUL, NUL give two names: the line feed
    // stays in the first, and the last NUL ends an empty name.
    const Row rows[] = {
        {"a.htm\nb c.htm\n", false, {"a.htm", "b c.htm"}},
        {"a.htm\n\n\nlast", false, {"a.htm", "last"}},
        {" lead\r\n", false, {" lead\r"}}, // nothing trimmed: a name may end in CR
        {std::string("a\nb\0c\0\0", 7), true, {"a\nb", "c"}},
        {std::string("x\0", 2), false, {std::string("x\0", 2)}},
        {"", true, {}},
        {"\n", false, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.bytes);
        EXPECT_EQ(cli::splitFileList(row.bytes, row.nulSeparated), row.names);
    }
}

// A small folder tree with links, made afresh for each test. The tests look at paths and tasks
// only, so the content of the files does not matter.
class FolderWalk : public ::testing::Test
{
protected:
    FolderWalk()
    {
        // Not in sorted order, so a walk that returned files as they were created would not pass.
        for (const char *name :
             {"site/index.html", "site/b.htm", "site/a.htm", "site/notes.txt",
              "site/z/deep/page.htm", "site/m/p.php", "site/m/q.HTM", "elsewhere/linked.htm"})
            put(name);
        // Points from site/m back up to site: a walk that followed it would go round in circles.
        fs::create_directory_symlink(path("site"), path("site/m/loop"));
        // Its name would match, so only its being a link keeps it out of the result.
        fs::create_symlink(path("elsewhere/linked.htm"), path("site/link.htm"));
        fs::create_directory(path("site/empty"));
    }

    void put(const std::string &name)
    {
        // Makes the folders above the file first, as names such as site/z/deep/page.htm need
        // several levels.
        fs::create_directories(fs::path(path(name)).parent_path());
        putFile(path(name), "<p>" + name);
    }

    std::string path(const std::string &name) const { return m_folder.file(name); }

    // Takes the scratch folder off the front, so the expected names do not depend on where that
    // folder lies.
    std::vector<std::string> relative(const std::vector<std::string> &paths) const
    {
        std::vector<std::string> names;
        for (const std::string &found : paths)
            names.push_back(fs::path(found).lexically_relative(m_folder.path()).string());
        return names;
    }

    testsupport::ScratchFolder m_folder;
};

// Walks the tree with the default patterns, with given ones and with one that matches nothing.
TEST_F(FolderWalk, takesMatchingFilesInOrderWithoutFollowingLinks)
{
    const auto walked = [&](const std::string &root, std::vector<std::string> includes) {
        cli::WalkRules rules;
        for (const std::string &pattern : includes)
            rules.includes.emplace_back(pattern);
        std::vector<std::string> paths;
        for (const cli::WalkedFile &file : cli::FolderWalker({root}, rules).walk(0))
            paths.push_back(file.path);
        return relative(paths);
    };
    // Sorted by whole path, with notes.txt and p.php left out. Without given patterns q.HTM is
    // taken despite its capitals.
    EXPECT_EQ(walked(path("site"), {}),
              (std::vector<std::string>{"site/a.htm", "site/b.htm", "site/index.html",
                                        "site/m/q.HTM", "site/z/deep/page.htm"}));
    // Given patterns replace the default ones and mind the case of letters: "*.HTM" takes q.HTM
    // but not a.htm. The slash after the root changes nothing.
    EXPECT_EQ(walked(path("site") + "/", {"*.php", "*.HTM"}),
              (std::vector<std::string>{"site/m/p.php", "site/m/q.HTM"}));
    EXPECT_EQ(walked(path("site"), {"*.none"}), std::vector<std::string>{});
}

// A file found by a walk keeps its path below the folder that was named, while a file named
// directly keeps only its own name.
TEST_F(FolderWalk, tasksKeepThePathBelowTheNamedFolder)
{
    cli::CommandLine line;
    line.recursive = true;
    line.inputs = {path("site/z"), path("site/a.htm"), path("missing")};
    // The folder does not exist yet, so the trailing slash is what marks the output as a folder.
    line.outputPath = path("out") + "/";
    // The second argument holds the names from a list; their tasks come after those of the command
    // line.
    const std::vector<FileTask> tasks = cli::batchTasks(line, {path("site/m/p.php")});
    struct Expected
    {
        std::string input;
        std::string output;
    };
    const Expected expected[] = {
        {"site/z/deep/page.htm", "out/deep/page.htm"},
        {"site/a.htm", "out/a.htm"},
        {"missing", "out/missing"},    // fails when read, like any missing input
        {"site/m/p.php", "out/p.php"}, // a listed file is named itself: no pattern applies
    };
    // ASSERT rather than EXPECT, because the loop uses the task index on `expected` and extra
    // tasks would read past its end.
    ASSERT_EQ(tasks.size(), std::size(expected));
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(tasks[i].input, path(expected[i].input));
        // Compared in normal form, so a doubled separator in the joined path makes no difference.
        EXPECT_EQ(fs::path(tasks[i].outputPath).lexically_normal(),
                  fs::path(path(expected[i].output)));
        EXPECT_EQ(tasks[i].destination, FileTask::Destination::File);
        EXPECT_TRUE(tasks[i].createsFolders);
    }

    // An existing folder needs no trailing slash; without -r a folder stays one input.
    fs::create_directory(path("out"));
    line.recursive = false;
    line.inputs = {path("site"), path("site/b.htm")};
    line.outputPath = path("out");
    const std::vector<FileTask> plain = cli::batchTasks(line, {});
    ASSERT_EQ(plain.size(), 2u);
    EXPECT_EQ(plain[0].input, path("site"));
    EXPECT_EQ(plain[1].outputPath, path("out/b.htm"));
}

// Without an output, a file is rewritten in place and "-" goes to standard output; with one input,
// an output that is no folder is taken as a file name.
TEST_F(FolderWalk, destinationsWithoutAnOutputFolder)
{
    cli::CommandLine line;
    line.inputs = {path("site/a.htm"), "-"};
    const std::vector<FileTask> inPlace = cli::batchTasks(line, {"-"});
    ASSERT_EQ(inPlace.size(), 3u);
    EXPECT_EQ(inPlace[0].destination, FileTask::Destination::InPlace);
    EXPECT_EQ(inPlace[1].destination, FileTask::Destination::StandardOutput);
    // "-" in a list names a file, never standard input again.
    EXPECT_EQ(inPlace[2].input, "./-");
    EXPECT_EQ(inPlace[2].destination, FileTask::Destination::InPlace);

    line.inputs = {path("site/a.htm")};
    line.outputPath = path("single.htm");
    const std::vector<FileTask> single = cli::batchTasks(line, {});
    ASSERT_EQ(single.size(), 1u);
    EXPECT_EQ(single[0].destination, FileTask::Destination::File);
    EXPECT_EQ(single[0].outputPath, path("single.htm"));
    // A single output file does not ask for missing folders to be made, unlike the outputs below a
    // folder above.
    EXPECT_FALSE(single[0].createsFolders);
}

// These command lines are refused by batchTasks itself, before any file is processed.
TEST_F(FolderWalk, refusesOutputsThatWouldCollideOrOverwriteAnInput)
{
    // Shares its file name with site/a.htm, so both would become out/a.htm.
    put("other/a.htm");
    struct Row
    {
        std::vector<std::string> inputs;
        std::string output;
        std::string reason;
    };
    // In turn: two inputs with one output, an output that is its own input, and two inputs sent to
    // a single file or to standard output.
    const Row rows[] = {
        {{path("site/a.htm"), path("other/a.htm")},
         path("out/"),
         path("site/a.htm") + " and " + path("other/a.htm") + " would both be written to "},
        {{path("site/a.htm")}, path("site/"), "is its input " + path("site/a.htm")},
        {{path("site/a.htm"), path("site/b.htm")}, path("file.htm"), "-o takes a single input"},
        {{path("site/a.htm"), path("site/b.htm")}, "-", "-o takes a single input"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.reason);
        cli::CommandLine line;
        line.inputs = row.inputs;
        line.outputPath = row.output;
        try {
            cli::batchTasks(line, {});
            // Reached only when nothing was thrown; without it an accepted command line would pass
            // unnoticed.
            ADD_FAILURE() << "accepted";
        } catch (const cli::UsageError &error) {
            // Looks for the reason inside the message, so the text around it may change.
            EXPECT_NE(std::string(error.what()).find(row.reason), std::string::npos)
                << error.what();
        }
    }
    // The same file named twice writes one output: no collision.
    cli::CommandLine twice;
    // The second spelling leads to the same file, so a plain comparison of the texts would take
    // them for two inputs. Both tasks are kept.
    twice.inputs = {path("site/a.htm"), path("site/../site/a.htm")};
    twice.outputPath = path("out/");
    EXPECT_EQ(cli::batchTasks(twice, {}).size(), 2u);
}

} // namespace
