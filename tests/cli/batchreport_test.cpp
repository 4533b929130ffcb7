// The summary and progress texts of a batch.
#include "cli/batchreport.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using std::chrono::duration;

// A file done whose bytes on disk are its lengths less `lfLines` (LF line ends before the
// run, CR LF after).
cli::FileOutcome done(std::uint64_t before, std::uint64_t after, std::uint64_t lfLines = 0,
                      cli::OutcomeStatus status = cli::OutcomeStatus::Changed)
{
    cli::FileOutcome outcome;
    outcome.succeeded = true;
    outcome.status = status;
    outcome.lengthBefore = before;
    outcome.lengthAfter = after;
    // An LF-ended line takes one byte less on disk than in length, where its end counts as two.
    // The subtraction is unsigned, so `lfLines` must not exceed `before`.
    outcome.bytesBefore = before - lfLines;
    outcome.bytesAfter = after;
    return outcome;
}

TEST(BatchSummary, countsDoneAndFailedAndTheBytesOfThoseDone)
{
    // On disk 900 + 2000 bytes become 600 + 1400, hence 2900 -> 2000. The lengths go from 3000 to
    // 2000, which gives the 33%; taken from the bytes it would be 31%.
    cli::BatchTotals totals;
    totals.add(done(1000, 600, 100));
    totals.add(cli::FileOutcome{}); // a failure's lengths never count
    totals.add(done(2000, 1400));
    // The bytes are those on disk; the per cent is of the lengths.
    EXPECT_EQ(cli::summaryLine(totals, duration<double>(1.254)),
              "2 files done, 1 failed, 2900 -> 2000 bytes, 33% saved, 1.25 s\n");
    // Only the count is set, so the lengths stay zero: the per cent must come out as 0 with
    // nothing to divide by, and "file" must be singular.
    cli::BatchTotals one;
    one.done = 1;
    EXPECT_EQ(cli::summaryLine(one, duration<double>(0)),
              "1 file done, 0 failed, 0 -> 0 bytes, 0% saved, 0.00 s\n");
}

TEST(BatchSummary, aReviewCountsTheFilesThatWouldChange)
{
    cli::BatchTotals totals;
    totals.add(done(10, 5, 0, cli::OutcomeStatus::WouldChange));
    totals.add(done(10, 10, 0, cli::OutcomeStatus::Unchanged));
    totals.add(cli::FileOutcome{});
    totals.add(done(10, 5, 0, cli::OutcomeStatus::WouldChange));
    EXPECT_EQ(cli::reviewSummaryLine(totals), "2 files would change, 1 unchanged, 1 failed\n");
    std::ostringstream err;
    // An unchanged file reported with an empty text writes no line of its own but still enters the
    // summary's count.
    cli::BatchReporter reporter(err, 2, false, cli::BatchReporter::Summary::Review);
    reporter.report(done(10, 10, 0, cli::OutcomeStatus::Unchanged), "");
    reporter.report(done(10, 5, 0, cli::OutcomeStatus::WouldChange), "would change: b\n");
    reporter.finish();
    EXPECT_EQ(err.str(), "would change: b\n1 file would change, 1 unchanged, 0 failed\n");
}

TEST(BatchProgress, filesRateAndTimeLeft)
{
    struct Row
    {
        std::size_t finished;
        std::size_t total;
        std::uint64_t bytes;
        double seconds;
        const char *text;
    };
    // With 500 files done in 2 s the pace is 250 a second, so the other 1500 need 6 s. The time
    // left follows files, not bytes, and is omitted while none is finished, as there is no pace
    // yet. A megabyte here is 1,000,000 bytes.
    const Row rows[] = {
        {0, 2000, 0, 1.0, "0 of 2000 files, 0.0 MB/s"},
        {500, 2000, 5'000'000, 2.0, "500 of 2000 files, 2.5 MB/s, 0:06 left"},
        {1, 3601, 1'000'000, 1.0, "1 of 3601 files, 1.0 MB/s, 1:00:00 left"},
        {10, 10, 1'500'000, 0.5, "10 of 10 files, 3.0 MB/s, 0:00 left"},
    };
    for (const Row &row : rows)
        EXPECT_EQ(
            cli::progressText(row.finished, row.total, row.bytes, duration<double>(row.seconds)),
            row.text);
}

TEST(BatchReporter, writesTheLinesThenTheSummaryForSeveralFiles)
{
    std::ostringstream err;
    cli::BatchReporter reporter(err, 2, true);
    reporter.report(done(10, 5), "a: 10 -> 5 bytes, 50%\n");
    reporter.report(done(4, 4), ""); // quiet: nothing but the count
    reporter.finish();
    // A batch under a second shows no progress.
    const std::string text = err.str();
    // The elapsed time at the end varies from run to run, so only the text before it is compared.
    // 5 of 14 bytes are saved, 35.7%, shown as 36%.
    EXPECT_TRUE(text.starts_with("a: 10 -> 5 bytes, 50%\n2 files done, 0 failed, 14 -> 9 bytes, "
                                 "36% saved, "))
        << text;
    EXPECT_EQ(text.find('\r'), std::string::npos);

    std::ostringstream single;
    // A batch of one file ends without a summary.
    cli::BatchReporter one(single, 1, false);
    one.report(done(10, 5), "a\n");
    one.finish();
    EXPECT_EQ(single.str(), "a\n");
}

} // namespace
