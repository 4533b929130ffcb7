// Files found by a walk are written where the walk found them: a folder swapped for a link,
// or a file for a link, while the batch runs is never written through.
#include "cli/batch.h"
#include "cli/batchinputs.h"

#include "engine/options.h"

#include "tests/support/scratchfolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <sys/stat.h>
#include <thread>

namespace {

namespace fs = std::filesystem;
using testsupport::fileBytes;
using testsupport::putFile;

class WalkedWrites : public ::testing::Test
{
protected:
    WalkedWrites()
    {
        m_options.set(engine::Switch::P, true);
        for (int i = 0; i < 20; ++i) {
            put("site/sub/p" + std::to_string(i) + ".htm", "<p>page");
            put("outside/p" + std::to_string(i) + ".htm", "<p>outside");
        }
        put("site/top.htm", "<p>top");
    }

    void put(const std::string &name, const std::string &bytes)
    {
        fs::create_directories(fs::path(path(name)).parent_path());
        putFile(path(name), bytes);
    }

    std::string path(const std::string &name) const { return m_folder.file(name); }

    std::vector<cli::FileTask> walk() const
    {
        cli::CommandLine line;
        line.recursive = true;
        line.inputs = {path("site")};
        return cli::batchTasks(line, {});
    }

    // Swaps site/sub for a link to outside/, the folder itself kept as site/sub.old.
    void swapFolder() const
    {
        fs::rename(path("site/sub"), path("site/sub.old"));
        fs::create_directory_symlink(path("outside"), path("site/sub"));
    }

    std::vector<cli::FileOutcome> run(const std::vector<cli::FileTask> &tasks, int jobs) const
    {
        std::istringstream in;
        std::ostringstream out;
        std::vector<cli::FileOutcome> outcomes(tasks.size());
        cli::runBatch(
            tasks, m_options, jobs, {in, out},
            [&](std::size_t index, const cli::FileOutcome &outcome) { outcomes[index] = outcome; });
        return outcomes;
    }

    void expectOutsideUntouched() const
    {
        for (int i = 0; i < 20; ++i)
            EXPECT_EQ(fileBytes(path("outside/p" + std::to_string(i) + ".htm")), "<p>outside");
    }

    testsupport::ScratchFolder m_folder;
    engine::Options m_options;
};

TEST_F(WalkedWrites, aFolderSwappedForALinkAfterTheWalkIsNotWrittenThrough)
{
    const std::vector<cli::FileTask> tasks = walk();
    ASSERT_EQ(tasks.size(), 21u);
    swapFolder();
    const std::vector<cli::FileOutcome> outcomes = run(tasks, 4);
    expectOutsideUntouched();
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        SCOPED_TRACE(tasks[i].input);
        if (tasks[i].input == path("site/top.htm")) {
            EXPECT_TRUE(outcomes[i].succeeded);
            continue;
        }
        // The folder on the way is a link now: the file fails, under the name it was found by.
        EXPECT_FALSE(outcomes[i].succeeded);
        EXPECT_TRUE(outcomes[i].message.starts_with("Cannot open file " + tasks[i].input + ": "))
            << outcomes[i].message;
    }
    EXPECT_EQ(fileBytes(path("site/sub.old/p0.htm")), "<p>page");
    EXPECT_EQ(fileBytes(path("site/top.htm")), "top\r\n");
}

TEST_F(WalkedWrites, aFolderSwappedWhileItsFileIsUnderWayKeepsTheWrite)
{
    const std::vector<cli::FileTask> tasks = walk();
    const cli::FileTask &task = tasks[1]; // the folder's files come before its subfolders'
    ASSERT_EQ(task.input, path("site/sub/p0.htm"));
    std::istringstream in;
    std::ostringstream out;
    cli::PreparedFile prepared = cli::prepareFile(task, m_options, {in, out});
    ASSERT_TRUE(prepared.save.has_value()) << prepared.outcome.message;
    swapFolder();
    const cli::FileOutcome outcome = cli::commitAlone(prepared);
    EXPECT_TRUE(outcome.succeeded) << outcome.message;
    expectOutsideUntouched();
    // The result went into the folder the file was read from, wherever that is now.
    EXPECT_EQ(fileBytes(path("site/sub.old/p0.htm")), "page\r\n");
    EXPECT_TRUE(fs::is_symlink(path("site/sub")));
}

TEST_F(WalkedWrites, aFileSwappedForALinkIsNotWrittenThrough)
{
    const std::vector<cli::FileTask> tasks = walk();
    ASSERT_EQ(tasks.front().input, path("site/top.htm"));
    fs::remove(path("site/top.htm"));
    fs::create_symlink(path("outside/p0.htm"), path("site/top.htm"));
    const std::vector<cli::FileOutcome> outcomes = run({tasks.front()}, 1);
    EXPECT_FALSE(outcomes[0].succeeded);
    EXPECT_EQ(outcomes[0].message,
              "Cannot create file " + path("site/top.htm") + ": Too many levels of symbolic links");
    expectOutsideUntouched();
    EXPECT_TRUE(fs::is_symlink(path("site/top.htm")));
}

// The walk's listing of a folder spares looking beside each of its files for what a cut-short
// rewrite left, while the folder stays as listed: a rewrite of another run, cut short after
// the walk, has changed it, and its backup is still found and put back.
TEST_F(WalkedWrites, aBackupLeftAfterTheWalkIsStillPutBack)
{
    // Past the step of the clock that stamps the folders' changes, so that the listing counts.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const std::vector<cli::FileTask> tasks = walk();
    ASSERT_EQ(tasks.front().input, path("site/top.htm"));
    struct stat top
    {
    };
    ASSERT_EQ(::stat(path("site/top.htm").c_str(), &top), 0);
    const std::string backup = path("site/.top.htm.quorvel-" + std::to_string(top.st_ino) + ".bak");
    putFile(backup, "<p>top, whole");
    putFile(path("site/top.htm"), "<p>to"); // torn part way
    const std::vector<cli::FileOutcome> outcomes = run(tasks, 4);
    for (const cli::FileOutcome &outcome : outcomes)
        EXPECT_TRUE(outcome.succeeded) << outcome.message;
    EXPECT_EQ(fileBytes(path("site/top.htm")), "top, whole\r\n");
    EXPECT_FALSE(fs::exists(backup));
    EXPECT_EQ(fileBytes(path("site/sub/p3.htm")), "page\r\n");
}

} // namespace
