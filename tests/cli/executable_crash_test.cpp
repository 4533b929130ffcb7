// quorvel-cli killed at random moments, and two runs at once, over files with several hard
// links, which are rewritten in place: every file ends exactly old or exactly new.
#include "executablefixture.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace clitest {
namespace {

// Pages of different lengths, each line with something the settings remove.
std::vector<std::string> oldPages(int count)
{
    std::vector<std::string> pages;
    for (int i = 0; i < count; ++i) {
        std::string page;
        for (int line = 0; line < 400 + i * 37 % 900; ++line)
            page += "<P>  Quorvel line " + std::to_string(line * i) + "  of   text</P>\n\n";
        pages.push_back(std::move(page));
    }
    return pages;
}

// A tree of `pages.size()` files in "site/", each one but every third with a second name in
// "links/" (rewritten in place), the others alone (replaced by a rename).
struct Tree
{
    std::vector<std::string> files;  // the names given to the program
    std::vector<std::string> others; // the second names
};

Tree plantTree(const std::filesystem::path &root, const std::vector<std::string> &pages)
{
    Tree tree;
    std::filesystem::create_directories(root / "site");
    std::filesystem::create_directories(root / "links");
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const std::string name = (root / "site" / ("p" + std::to_string(i) + ".htm")).string();
        putFile(name, pages[i]);
        tree.files.push_back(name);
        if (i % 3 != 0) {
            const std::string other =
                (root / "links" / ("p" + std::to_string(i) + ".htm")).string();
            std::filesystem::create_hard_link(name, other);
            tree.others.push_back(other);
        }
    }
    return tree;
}

// The old texts back in place, links kept (the same inodes written again).
void restoreTree(const Tree &tree, const std::vector<std::string> &pages)
{
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (fileBytes(tree.files[i]) != pages[i])
            putFile(tree.files[i], pages[i]);
    }
}

int waitFor(pid_t child)
{
    int status = 0;
    if (waitpid(child, &status, 0) != child)
        return -2;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The names in the tree's folders besides the pages themselves.
std::vector<std::string> leftovers(const std::filesystem::path &root)
{
    std::vector<std::string> found;
    for (const char *folder : {"site", "links"}) {
        for (const auto &entry : std::filesystem::directory_iterator(root / folder)) {
            if (entry.path().filename().string().starts_with("."))
                found.push_back(entry.path().string());
        }
    }
    return found;
}

class CrashTest : public ExecutableTest
{
protected:
    std::vector<std::string> arguments(const Tree &tree, bool reversed) const
    {
        std::vector<std::string> result{"-q", "--settings", m_settings, "-j", "4"};
        std::vector<std::string> names = tree.files;
        names.insert(names.end(), tree.others.begin(), tree.others.end());
        if (reversed)
            std::reverse(names.begin(), names.end());
        result.insert(result.end(), names.begin(), names.end());
        return result;
    }

    pid_t start(const std::vector<std::string> &arguments, const std::string &error) const
    {
        return testsupport::startProgram(cliExecutable(), arguments,
                                         (m_streams.path() / error).string());
    }

    // The pages after one whole run, from a tree of their own.
    std::vector<std::string> newPages(const std::vector<std::string> &pages,
                                      std::chrono::steady_clock::duration &took)
    {
        testsupport::ScratchFolder scratch;
        const Tree tree = plantTree(scratch.path(), pages);
        const auto begin = std::chrono::steady_clock::now();
        EXPECT_EQ(waitFor(start(arguments(tree, false), "first")), 0);
        took = std::chrono::steady_clock::now() - begin;
        std::vector<std::string> result;
        for (const std::string &name : tree.files)
            result.push_back(fileBytes(name));
        return result;
    }
};

TEST_F(CrashTest, aRunKilledAtAnyMomentLeavesEachFileOldOrNewAndTheRerunFinishesIt)
{
    const std::vector<std::string> pages = oldPages(90);
    std::chrono::steady_clock::duration took{};
    const std::vector<std::string> done = newPages(pages, took);
    ASSERT_NE(done[1], pages[1]);
    const Tree tree = plantTree(m_folder.path(), pages);

    std::mt19937 random(20261226);
    // Kills spread over the whole run, or over the stretch after its first change.
    std::uniform_int_distribution<long> moment(
        0, std::chrono::duration_cast<std::chrono::microseconds>(took).count());
    int killedPartWay = 0;
    int tornWithBackup = 0;
    int backupsLeft = 0;
    int replacementsLeft = 0;
    constexpr int kTrials = 24;
    for (int trial = 0; trial < kTrials; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        restoreTree(tree, pages);
        const pid_t child = start(arguments(tree, trial % 2 == 1), "killed");
        ASSERT_GT(child, 0);
        if (trial % 3 == 0) {
            std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
        } else {
            // The files change only as their wave is committed, near the run's end: once the
            // first backup is there, the kill comes within the next stretch of the run.
            siginfo_t ended{};
            while (leftovers(m_folder.path()).empty() &&
                   waitid(P_PID, static_cast<id_t>(child), &ended, WEXITED | WNOHANG | WNOWAIT) ==
                       0 &&
                   ended.si_pid == 0) {
            }
            std::this_thread::sleep_for(std::chrono::microseconds(moment(random) / 4));
        }
        kill(child, SIGKILL);
        const int status = waitFor(child);
        ASSERT_TRUE(status == -1 || status == 0) << status; // killed, or done before

        int oldOnes = 0;
        int newOnes = 0;
        for (std::size_t i = 0; i < pages.size(); ++i) {
            const std::string now = fileBytes(tree.files[i]);
            if (now == pages[i])
                ++oldOnes;
            else if (now == done[i])
                ++newOnes;
            else
                ++tornWithBackup;
        }
        killedPartWay += oldOnes > 0 && newOnes > 0 ? 1 : 0;
        // Only what the rerun knows to look for may be left: the backup of a file rewritten in
        // place, and the new content of one replaced by a rename, linked just before the rename.
        for (const std::string &left : leftovers(m_folder.path())) {
            EXPECT_TRUE(left.find(".quorvel-") != std::string::npos &&
                        (left.ends_with(".bak") || left.ends_with(".new")))
                << left;
            backupsLeft += left.ends_with(".bak") ? 1 : 0;
            replacementsLeft += left.ends_with(".new") ? 1 : 0;
        }

        EXPECT_EQ(waitFor(start(arguments(tree, false), "rerun")), 0)
            << fileBytes((m_streams.path() / "rerun").string());
        for (std::size_t i = 0; i < pages.size(); ++i)
            ASSERT_TRUE(fileBytes(tree.files[i]) == done[i]) << tree.files[i];
        for (std::size_t i = 0; i < tree.others.size(); ++i)
            ASSERT_TRUE(fileBytes(tree.others[i]) ==
                        fileBytes((m_folder.path() / "site" /
                                   std::filesystem::path(tree.others[i]).filename())
                                      .string()));
        EXPECT_TRUE(leftovers(m_folder.path()).empty());
    }
    RecordProperty("killedPartWay", killedPartWay);
    RecordProperty("tornWithBackup", tornWithBackup);
    RecordProperty("backupsLeft", backupsLeft);
    RecordProperty("replacementsLeft", replacementsLeft);
    std::cerr << kTrials << " trials, " << killedPartWay << " killed with files both old and new, "
              << tornWithBackup << " files torn, " << backupsLeft
              << " backups left for the rerun to put back, " << replacementsLeft
              << " new files left unrenamed for it to remove\n";
    EXPECT_GT(killedPartWay, 0) << "no kill came part way through the run";
}

TEST_F(CrashTest, twoRunsAtOnceInOppositeOrdersNeitherTearNorLockEachOther)
{
    const std::vector<std::string> pages = oldPages(150);
    std::chrono::steady_clock::duration took{};
    const std::vector<std::string> done = newPages(pages, took);
    const Tree tree = plantTree(m_folder.path(), pages);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        restoreTree(tree, pages);
        const pid_t one = start(arguments(tree, false), "one");
        const pid_t other = start(arguments(tree, true), "other");
        EXPECT_EQ(waitFor(one), 0) << fileBytes((m_streams.path() / "one").string());
        EXPECT_EQ(waitFor(other), 0) << fileBytes((m_streams.path() / "other").string());
        int torn = 0;
        for (std::size_t i = 0; i < pages.size(); ++i)
            torn += fileBytes(tree.files[i]) == done[i] ? 0 : 1;
        EXPECT_EQ(torn, 0);
        EXPECT_TRUE(leftovers(m_folder.path()).empty());
    }
}

} // namespace
} // namespace clitest
