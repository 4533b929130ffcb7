// A mapped input that another process cuts short while the program reads it.
#include "cli/filesink.h"
#include "cli/interruptcleanup.h"
#include "files/filebytes.h"
#include "files/interruptdeferral.h"
#include "tests/support/scratchfolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

TEST(CutShortInput, EndsTheProgramWithAnErrorLeavingEveryFileWhole)
{
    // The default death test style forks: the child works on this folder's files.
    testsupport::ScratchFolder folder;
    const std::string input = folder.file("in.htm");
    const std::string output = folder.file("out.htm");
    const std::string large(files::kMapFromBytes + 4096, 'x');
    testsupport::putFile(input, large);
    testsupport::putFile(output, "old");

    const auto readWhileCutShort = [&] {
        cli::removeTemporaryFilesOnInterrupt();
        std::optional<files::FileBytes> bytes = files::readFileBytes(input);
        if (!bytes || !bytes->isMapped())
            std::_Exit(3);
        cli::FileSink sink(output, output); // a save under way, its temporary file made
        sink.write("new");
        const pid_t other = fork();
        if (other == 0)
            _exit(truncate(input.c_str(), 10) == 0 ? 0 : 1);
        int status = 0;
        if (waitpid(other, &status, 0) != other || status != 0)
            std::_Exit(4);
        const std::string_view view = bytes->view();
        volatile char last = view[view.size() - 1]; // past the new end: gone
        static_cast<void>(last);
        std::_Exit(5);
    };
    EXPECT_EXIT(readWhileCutShort(), testing::ExitedWithCode(1),
                "^quorvel-cli: Cannot read file .*in\\.htm: it was cut short while being read\n$");
    EXPECT_EQ(testsupport::folderListing(folder.path()),
              (std::set<std::string>{"in.htm", "out.htm"}))
        << "the temporary file removed";
    EXPECT_EQ(testsupport::fileBytes(output), "old");
    EXPECT_TRUE(testsupport::fileBytes(input) == large.substr(0, 10))
        << "as the other process left it";
}

// For a child process: a mapped input cut short while a rewrite in place is under way, read
// past its new end, then, when `dropBytes`, dropped and its memory used again before the
// rewrite ends, which ends the program.
[[noreturn]] void cutShortDuringARewrite(const std::string &input, bool dropBytes)
{
    cli::removeTemporaryFilesOnInterrupt();
    std::optional<files::FileBytes> bytes = files::readFileBytes(input);
    if (!bytes || !bytes->isMapped() || !files::beginRewrite())
        std::_Exit(3);
    if (truncate(input.c_str(), 10) != 0)
        std::_Exit(4);
    const std::string_view view = bytes->view();
    volatile char last = view[view.size() - 1]; // past the new end: gone
    if (last != '\0' || !files::interruptPending())
        std::_Exit(5);
    std::vector<std::string> reused;
    if (dropBytes) {
        bytes.reset();
        for (int i = 0; i < 64; ++i)
            reused.emplace_back(input.size(), 'U');
    }
    files::endRewrite(); // the last rewrite to end ends the program
    std::_Exit(6);
}

TEST(CutShortInput, WhileARewriteInPlaceIsUnderWayTheReadGoesOnUntilItEnds)
{
    // This thread holds the rewrite: were the handler to park it, the program would never end.
    // The worker may drop the input's bytes, and their memory be used again, before the last
    // rewrite ends: the report still names the input.
    testsupport::ScratchFolder folder;
    const std::string input = folder.file("in.htm");
    for (const bool dropBytes : {false, true}) {
        SCOPED_TRACE(dropBytes);
        testsupport::putFile(input, std::string(files::kMapFromBytes + 4096, 'x'));
        EXPECT_EXIT(
            cutShortDuringARewrite(input, dropBytes), testing::ExitedWithCode(1),
            "^quorvel-cli: Cannot read file .*in\\.htm: it was cut short while being read\n$");
    }
}

TEST(CutShortInput, AnyOtherBusErrorIsLeftToTheSystem)
{
    EXPECT_EXIT(
        {
            cli::removeTemporaryFilesOnInterrupt();
            raise(SIGBUS);
            std::_Exit(5);
        },
        testing::KilledBySignal(SIGBUS), "");
}

} // namespace
