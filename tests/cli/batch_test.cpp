/*
 * Tests cli::runBatch on real files in scratch folders with different numbers of jobs. runOver
 * runs in-place tasks and collects what the callback reports; chainedRows supplies options under
 * which a second pass over a file shows in its text. The tests cover report order, files named
 * more than once, what a reader sees during a run, a write that fails and a low descriptor limit.
 */
#include "cli/batch.h"

#include "engine/options.h"

#include "tests/support/refusedwrites.h"
#include "tests/support/scratchfolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <set>
#include <sstream>
#include <sys/resource.h>
#include <thread>

namespace {

using cli::FileOutcome;
using cli::FileTask;

// One callback call in comparable form, so that whole runs can be checked against each other with
// ==.
struct Reported
{
    std::size_t index;
    bool succeeded;
    std::uint64_t before;
    std::uint64_t after;
    std::string message;

    bool operator==(const Reported &) const = default;
};

// Found by GoogleTest through its name and argument type; without it a failed comparison would
// show the struct as raw bytes.
void PrintTo(const Reported &reported, std::ostream *out)
{
    *out << reported.index << (reported.succeeded ? " ok " : " failed ") << reported.before
         << " -> " << reported.after << " '" << reported.message << "'";
}

// The return value of a run beside its reports, which stand in the order the callback was called.
struct BatchResult
{
    bool allSucceeded = false;
    std::vector<Reported> reports;
};

// The reports name files in `folder` as "<folder>/..." so that runs in different folders compare.
BatchResult runOver(const std::vector<std::string> &inputs, const engine::Options &options,
                    int jobs, const std::string &folder = {})
{
    std::vector<FileTask> tasks;
    for (const std::string &input : inputs)
        tasks.push_back(FileTask{input, FileTask::Destination::InPlace, {}});
    // All tasks are in place, and nothing written to `out` is checked.
    std::istringstream in;
    std::ostringstream out;
    BatchResult result;
    result.allSucceeded = cli::runBatch(
        tasks, options, jobs, {in, out}, [&](std::size_t index, const FileOutcome &outcome) {
            // A copy, since the outcome is const and the folder name has to be replaced. The test
            // for an empty `folder` matters: an empty text is found at 0, and "<folder>" would be
            // put in front of every message.
            std::string message = outcome.message;
            if (const auto at = message.find(folder); !folder.empty() && at != std::string::npos)
                message.replace(at, folder.size(), "<folder>");
            result.reports.push_back(
                {index, outcome.succeeded, outcome.lengthBefore, outcome.lengthAfter, message});
        });
    return result;
}

// Rows that feed each other: a second run over "a" gives "c" where the first gave "b", so a
// file processed twice shows whether the second run saw the first one's result.
engine::Options chainedRows()
{
    engine::Options options;
    // The order counts: "b" to "c" stands before "a" to "b". The other way round, a single pass in
    // row order would take "a" on to "c", and one run could not be told from two.
    options.rows = {{"x", "b", "c"}, {"x", "a", "b"}};
    options.set(engine::Switch::P, true);
    return options;
}

// The run with one job is the reference: runs with 4 and 64 jobs must give the same reports and
// the same bytes.
TEST(RunBatch, parallelRunReportsInOrderAndMatchesTheSequentialOne)
{
    // The sizes jump about, so that files finish out of order when run in parallel: file 15 starts
    // with 1455 letters, file 16 with 1552 % 1500 = 52. File i also ends in i line feeds.
    std::vector<std::string> contents;
    for (int i = 0; i < 40; ++i)
        contents.push_back(std::string(static_cast<std::size_t>(i * 97 % 1500), 'a') + "<p>  z" +
                           std::string(static_cast<std::size_t>(i), '\n'));

    std::vector<BatchResult> results;
    std::vector<std::vector<std::string>> written;
    // 64 is more than the 46 inputs, so there can be more jobs than work.
    for (const int jobs : {1, 4, 64}) {
        SCOPED_TRACE(jobs);
        testsupport::ScratchFolder folder;
        std::vector<std::string> inputs;
        for (std::size_t i = 0; i < contents.size(); ++i) {
            inputs.push_back(folder.file("f" + std::to_string(i)));
            testsupport::putFile(inputs.back(), contents[i]);
            // Adds a name without a file after files 3, 10, 17, 24, 31 and 38, so failures fall
            // between successes.
            if (i % 7 == 3)
                inputs.push_back(folder.file("missing" + std::to_string(i)));
        }
        results.push_back(runOver(inputs, chainedRows(), jobs, folder.path().string()));
        EXPECT_FALSE(results.back().allSucceeded);
        // The callback's own index must equal its place in the sequence, which proves the order of
        // the reports.
        for (std::size_t i = 0; i < results.back().reports.size(); ++i)
            EXPECT_EQ(results.back().reports[i].index, i);
        written.emplace_back();
        for (const std::string &input : inputs) {
            // The missing names have no bytes to compare, so written[run][i] belongs to file i.
            if (std::filesystem::exists(input))
                written.back().push_back(testsupport::fileBytes(input));
        }
    }
    // 40 files and 6 missing names.
    EXPECT_EQ(results[0].reports.size(), 46u);
    EXPECT_EQ(results[1].reports, results[0].reports);
    EXPECT_EQ(results[2].reports, results[0].reports);
    EXPECT_EQ(written[1], written[0]);
    EXPECT_EQ(written[2], written[0]);
    // File 1 was 97 letters, "<p>", two spaces, "z" and a line feed. This pins the real result, as
    // equal runs alone could all be equally wrong.
    EXPECT_EQ(written[0][1], std::string(97, 'b') + " z\r\n");
}

TEST(RunBatch, aFileNamedTwiceIsRewrittenOnce)
{
    for (const int jobs : {1, 8}) {
        SCOPED_TRACE(jobs);
        testsupport::ScratchFolder folder;
        const std::string page = folder.file("page.htm");
        const std::string link = folder.file("link.htm");
        const std::string hardLink = folder.file("hard.htm");
        testsupport::putFile(page, "a");
        std::filesystem::create_symlink(page, link);
        std::filesystem::create_hard_link(page, hardLink);
        // The link follows the page directly, while the hard link is added after 20 other files,
        // so both a near and a distant repeat are tried.
        std::vector<std::string> inputs{page, link};
        for (int i = 0; i < 20; ++i)
            inputs.push_back(folder.file("other" + std::to_string(i)));
        // Starts at 2, as the first two names are the page, already filled, and its link.
        for (std::size_t i = 2; i < inputs.size(); ++i)
            testsupport::putFile(inputs[i], "a");
        inputs.push_back(hardLink);

        const BatchResult result = runOver(inputs, chainedRows(), jobs);
        EXPECT_TRUE(result.allSucceeded);
        // Named by its name, its link and its hard link, the page ran once: "a" -> "b", where
        // each further run would have gone on to "c". The later names report the file as the
        // first left it. Saving kept its inode, so both names hold the text.
        EXPECT_EQ(testsupport::fileBytes(page), "b\r\n");
        EXPECT_EQ(testsupport::fileBytes(hardLink), "b\r\n");
        ASSERT_EQ(result.reports.size(), inputs.size());
        // The length before is 3 although the file held one byte: "a" is counted as if it ended in
        // CR LF, like the result "b\r\n".
        EXPECT_EQ(result.reports[0], (Reported{0, true, 3, 3, ""}));
        EXPECT_EQ(result.reports[1], (Reported{1, true, 3, 3, ""}));
        EXPECT_EQ(result.reports.back(), (Reported{inputs.size() - 1, true, 3, 3, ""}));
        // The result went to the link's target and did not replace the link with a plain file.
        EXPECT_TRUE(std::filesystem::is_symlink(link));
        EXPECT_EQ(testsupport::fileBytes(inputs[2]), "b\r\n");
    }
}

// Runs 700 files with one that cannot be written, while a second thread keeps reading one of them.
TEST(RunBatch, commitsInWavesAndReportsEachFileOnceItIsInPlace)
{
    for (const int jobs : {1, 4}) {
        SCOPED_TRACE(jobs);
        testsupport::ScratchFolder folder;
        std::vector<std::string> inputs;
        for (int i = 0; i < 700; ++i) {
            inputs.push_back(folder.file("f" + std::to_string(i)));
            // Each file holds its own number, so a text put into the wrong file would show.
            testsupport::putFile(inputs.back(), "a " + std::to_string(i));
        }
        const std::size_t big = 333;
        testsupport::putFile(inputs[big], std::string(3000, 'a'));
        const std::string watched = inputs[500];

        // A reader meanwhile sees the old text or the new one, never a part of either.
        std::atomic<bool> stop{false};
        // Filled by the reader thread alone and looked at only after join(), so it needs no lock.
        std::set<std::string> seen;
        std::thread reader([&] {
            while (!stop)
                seen.insert(testsupport::fileBytes(watched));
        });
        // Filled by the callback without a lock, so the test relies on reports not overlapping.
        std::vector<std::size_t> failed;
        std::vector<FileTask> tasks;
        for (const std::string &input : inputs)
            tasks.push_back(FileTask{input, FileTask::Destination::InPlace, {}});
        std::istringstream in;
        std::ostringstream out;
        bool allSucceeded = false;
        {
            // 3000 letters exceed the 1000 bytes, while the other results have at most 7, as "b
            // 699\r\n". The block ends the limit before the checks below.
            const testsupport::RefusedFileWrites limit(1000); // the big one fails
            allSucceeded = cli::runBatch(tasks, chainedRows(), jobs, {in, out},
                                         [&](std::size_t index, const FileOutcome &outcome) {
                                             // The failed file still holds its old text, so the
                                             // check for the new one must not run on it.
                                             if (!outcome.succeeded) {
                                                 failed.push_back(index);
                                                 return;
                                             }
                                             // Reported once in place.
                                             EXPECT_EQ(testsupport::fileBytes(inputs[index]),
                                                       "b " + std::to_string(index) + "\r\n");
                                         });
        }
        // Has to come before join(), which would otherwise wait for a loop that never ends.
        stop = true;
        reader.join();

        EXPECT_FALSE(allSucceeded);
        EXPECT_EQ(failed, std::vector<std::size_t>{big});
        EXPECT_EQ(testsupport::fileBytes(inputs[big]), std::string(3000, 'a'));
        // One entry for each input: neither the successes nor the failure left an extra file in
        // the folder.
        EXPECT_EQ(testsupport::folderListing(folder.path()).size(), inputs.size());
        EXPECT_TRUE(seen.contains("b 500\r\n"));
        // Erasing an absent text does nothing, so the reader need not have caught the old one.
        // Whatever remains after both calls is a partial or foreign text.
        seen.erase("a 500");
        seen.erase("b 500\r\n");
        // The streamed part is evaluated only when the check fails, so begin() is not dereferenced
        // on an empty set.
        EXPECT_TRUE(seen.empty()) << *seen.begin();
    }
}

// For a child process: runs `tasks` with the hard descriptor limit lowered to `count` and
// tells whether every file got its new text.
bool allDoneUnderHardLimit(const std::vector<FileTask> &tasks, rlim_t count)
{
    // Lowers the soft and the hard limit together, so the soft one cannot simply be raised again
    // to the old hard one.
    const rlimit low{count, count};
    setrlimit(RLIMIT_NOFILE, &low);
    std::istringstream in;
    std::ostringstream out;
    const auto print = [](std::size_t, const FileOutcome &outcome) {
        // Written to stderr because GoogleTest shows the child's stderr when a death test fails.
        if (!outcome.succeeded)
            std::fprintf(stderr, "%s\n", outcome.message.c_str());
    };
    bool allDone = cli::runBatch(tasks, chainedRows(), 8, {in, out}, print);
    // Reads the files as well as trusting the return value; after the first mismatch the && reads
    // no more.
    for (const FileTask &task : tasks)
        allDone = allDone && testsupport::fileBytes(task.input) == "b\r\n";
    // The caller ends the process with _Exit, which need not flush streams.
    std::fflush(stderr);
    return allDone;
}

TEST(RunBatch, aLowDescriptorLimitMakesFewerWorkersAndSmallerWavesNotFailures)
{
    // The "threadsafe" style starts the test program again for the child, which runs this setup
    // once more before it reaches its own EXPECT_EXIT.
    testsupport::ScratchFolder folder;
    std::vector<FileTask> tasks;
    for (int i = 0; i < 300; ++i) {
        tasks.push_back(
            FileTask{folder.file("f" + std::to_string(i)), FileTask::Destination::InPlace, {}});
        testsupport::putFile(tasks.back().input, "a");
    }
    // In a child process: a lowered hard limit cannot always be raised again.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Both limits are far below the 300 files, so the files cannot all be open at once.
    for (const rlim_t count : {60, 24}) {
        SCOPED_TRACE(count);
        // Each round has to start from "a", as a file already at "b" would become "c" and count as
        // failed.
        for (const FileTask &task : tasks)
            testsupport::putFile(task.input, "a");
        // The exit code carries the result back, since a check that fails inside the child would
        // not be counted in this process.
        EXPECT_EXIT(std::_Exit(allDoneUnderHardLimit(tasks, count) ? 0 : 1),
                    testing::ExitedWithCode(0), "");
    }
}

} // namespace
