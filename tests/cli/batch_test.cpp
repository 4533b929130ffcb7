#include "cli/batch.h"

#include "engine/optionset.h"

#include "tests/support/scratchfolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <sstream>

namespace {

using cli::FileOutcome;
using cli::FileTask;

struct Reported
{
    std::size_t index;
    bool succeeded;
    std::uint64_t before;
    std::uint64_t after;
    std::string message;

    bool operator==(const Reported &) const = default;
};

void PrintTo(const Reported &reported, std::ostream *out)
{
    *out << reported.index << (reported.succeeded ? " ok " : " failed ") << reported.before
         << " -> " << reported.after << " '" << reported.message << "'";
}

struct BatchResult
{
    bool allSucceeded = false;
    std::vector<Reported> reports;
};

// The reports name files in `folder` as "<folder>/..." so that runs in different folders compare.
BatchResult runOver(const std::vector<std::string> &inputs, const engine::OptionSet &options,
                    int jobs, const std::string &folder = {})
{
    std::vector<FileTask> tasks;
    for (const std::string &input : inputs)
        tasks.push_back(FileTask{input, FileTask::Destination::InPlace, {}});
    std::istringstream in;
    std::ostringstream out;
    BatchResult result;
    result.allSucceeded = cli::runBatch(
        tasks, options, jobs, {in, out}, [&](std::size_t index, const FileOutcome &outcome) {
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
engine::PlainOptionSet chainedRows()
{
    engine::PlainOptionSet options;
    options.rows = {{"x", "b", "c"}, {"x", "a", "b"}};
    options.set(engine::Switch::P, true);
    return options;
}

TEST(RunBatch, parallelRunReportsInOrderAndMatchesTheSequentialOne)
{
    std::vector<std::string> contents;
    for (int i = 0; i < 40; ++i)
        contents.push_back(std::string(static_cast<std::size_t>(i * 97 % 1500), 'a') + "<p>  z" +
                           std::string(static_cast<std::size_t>(i), '\n'));

    std::vector<BatchResult> results;
    std::vector<std::vector<std::string>> written;
    for (const int jobs : {1, 4, 64}) {
        SCOPED_TRACE(jobs);
        testsupport::ScratchFolder folder;
        std::vector<std::string> inputs;
        for (std::size_t i = 0; i < contents.size(); ++i) {
            inputs.push_back(folder.file("f" + std::to_string(i)));
            testsupport::putFile(inputs.back(), contents[i]);
            if (i % 7 == 3)
                inputs.push_back(folder.file("missing" + std::to_string(i)));
        }
        results.push_back(runOver(inputs, chainedRows(), jobs, folder.path().string()));
        EXPECT_FALSE(results.back().allSucceeded);
        for (std::size_t i = 0; i < results.back().reports.size(); ++i)
            EXPECT_EQ(results.back().reports[i].index, i);
        written.emplace_back();
        for (const std::string &input : inputs) {
            if (std::filesystem::exists(input))
                written.back().push_back(testsupport::fileBytes(input));
        }
    }
    EXPECT_EQ(results[0].reports.size(), 46u);
    EXPECT_EQ(results[1].reports, results[0].reports);
    EXPECT_EQ(results[2].reports, results[0].reports);
    EXPECT_EQ(written[1], written[0]);
    EXPECT_EQ(written[2], written[0]);
    EXPECT_EQ(written[0][1], std::string(97, 'b') + " z\r\n");
}

TEST(RunBatch, aFileNamedTwiceIsProcessedTwiceInOrder)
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
        std::vector<std::string> inputs{page, link};
        for (int i = 0; i < 20; ++i)
            inputs.push_back(folder.file("other" + std::to_string(i)));
        for (std::size_t i = 2; i < inputs.size(); ++i)
            testsupport::putFile(inputs[i], "a");
        inputs.push_back(hardLink);

        const BatchResult result = runOver(inputs, chainedRows(), jobs);
        EXPECT_TRUE(result.allSucceeded);
        // The page ran three times, through its name, its link and its hard link: "a" -> "b"
        // -> "c" -> "c". Saving kept its inode, so both names hold the last text.
        EXPECT_EQ(testsupport::fileBytes(page), "c\r\n");
        EXPECT_EQ(testsupport::fileBytes(hardLink), "c\r\n");
        EXPECT_TRUE(std::filesystem::is_symlink(link));
        EXPECT_EQ(testsupport::fileBytes(inputs[2]), "b\r\n");
        EXPECT_EQ(result.reports.size(), inputs.size());
    }
}

} // namespace
