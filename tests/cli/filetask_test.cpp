/*
 * Runs single-file jobs through cli::processFile on real files in a fresh scratch folder and
 * compares the bytes left on disk, the outcome fields and the message. Expected bytes come either
 * from literals or from desktopRun, which drives the engine directly and so serves as a second
 * opinion on the command-line path. Where something has to happen between reading and saving, the
 * job is split into cli::prepareFile and cli::commitAlone, with the interference placed between
 * the two calls. Failure cases take a folder listing beforehand and compare it afterwards, so
 * leftover temporary files count as errors too.
 */
#include "cli/filetask.h"

#include "engine/compressionfigure.h"
#include "engine/memorydocument.h"
#include "engine/optimizationrun.h"
#include "engine/options.h"
#include "files/documentfile.h"

#include "tests/support/refusedwrites.h"
#include "tests/support/scratchfolder.h"
#include "tests/support/socketfile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using cli::FileOutcome;
using cli::FileTask;
using engine::Switch;

// Callers use the one switch left off to pick the mode: turning off Scroll gives working-copy
// mode, while turning off another switch such as P leaves Scroll on and gives live mode.
engine::Options everySwitchBut(Switch off)
{
    engine::Options options;
    // The fill has to come before the set below, or it would turn the excepted switch back on.
    options.switches.fill(true);
    options.set(off, false);
    // The expected texts show the first two rows at work: "Quorvel" comes out as "Q" and "<hr>"
    // disappears. Tests that need other replacements assign a new list over this one.
    options.rows = {{"x", "Quorvel", "Q"}, {"x", "<hr>", ""}, {"", "never", "used"}};
    return options;
}

// The destination keeps its default, which the tests rely on to mean that the input file itself
// receives the result.
FileTask inPlace(const std::string &path)
{
    FileTask task;
    task.input = path;
    return task;
}

// A page that wakes most rules: tags split over lines, scripts, comments, Cyrillic text.
const std::string kPage = "<HTML>\r\n"
                          "   <P align=\"center\"><FONT face=\"Arial\" size=\"2\">\xCF\xF0\xE8"
                          "&nbsp;Quorvel</FONT></P>  \r\n"
                          "\r\n"
                          "<!-- a comment\n"
                          "that ends here --> <STRONG>x</STRONG>\r"
                          "<script>var s = '\xFF';</script><hr>\n"
                          "<table width=\"100%\" border=\"0\"><tr><td\n"
                          "valign=\"top\">\xE0\xE1</td></tr></table>";

// What the desktop program saves after loading `path` and one run.
struct DesktopResult
{
    // Read back from the saved file rather than taken from the document in memory, so line-ending
    // conversion done while saving is part of the comparison.
    std::string saved;
    std::int64_t compressionFigure = 0;
};
// Reads path and writes savePath, so the two must differ if the same input is to be run again
// afterwards. Call it before cli::processFile rewrites the input in place, otherwise it would
// optimize text that is already optimized.
DesktopResult desktopRun(const std::string &path, const std::string &savePath,
                         const engine::Options &options)
{
    engine::MemoryDocument document;
    files::loadDocument(document, path);
    const engine::RunResult result = engine::optimizationRun(document, options);
    files::saveDocument(document, savePath);
    // The figure comes from the lengths the run reports, not from file sizes. For kPage in
    // working-copy mode that is 255 before and 125 after, a saving of 130 / 255 = 50.98%, given as
    // 51.
    return {testsupport::fileBytes(savePath),
            engine::compressionFigure(result.lengthBefore, result.lengthAfter)};
}

TEST(ProcessFile, writesWhatTheDesktopProgramSavesInBothModes)
{
    // The desktop program's results for kPage, lines counted with CR LF. Working-copy mode
    // leaves a line break after the last line; live mode keeps the text's own ending.
    const struct
    {
        // Goes into the failure trace, since both modes share the same assertions.
        const char *mode;
        Switch off;
        std::string saved;
        // Counts a CR LF for the last line even when the file has none. In live mode the saved
        // text is 139 bytes but this is 141; in working-copy mode the break is really written, so
        // both are 125.
        std::uint64_t lengthAfter;
        int figure;
    } modes[] = {
        {"working-copy mode", Switch::Scroll,
         "<HTML>\r\n\xCF\xF0\xE8 Q <b>x</b>\r\n<script>var s = '\\\xFF';</script>\r\n"
         "<table width=100% border=0><tr><td\r\nvalign=top>\xE0\xE1</td></tr></table>\r\n",
         125, 51},
        {"live mode", Switch::P,
         "<HTML>\r\n<P align=center>\xCF\xF0\xE8 Q <b>x</b>\r\n"
         "<script>var s = '\\\xFF';</script>\r\n"
         "<table width=100% border=0><tr><td\r\nvalign=top>\xE0\xE1</td></tr></table>",
         141, 45},
    };
    testsupport::ScratchFolder folder;
    for (const auto &m : modes) {
        // Every switch on but chkScroll (working-copy mode), or but chkP (live mode).
        const engine::Options options = everySwitchBut(m.off);
        SCOPED_TRACE(m.mode);
        const std::string page = folder.file("page.htm");
        testsupport::putFile(page, kPage);
        // Has to run while page.htm still holds kPage. Its result is checked against the literals
        // first, so a mismatch there points at the engine and not at the command-line path.
        const DesktopResult desktop = desktopRun(page, folder.file("desktop.htm"), options);
        EXPECT_EQ(desktop.saved, m.saved);
        EXPECT_EQ(desktop.compressionFigure, m.figure);

        std::istringstream in;
        std::ostringstream out;
        const FileOutcome outcome = cli::processFile(inPlace(page), options, {in, out});
        ASSERT_TRUE(outcome.succeeded) << outcome.message;
        EXPECT_EQ(testsupport::fileBytes(page), m.saved);
        // kPage takes 249 bytes on disk. Four of its lines end in a lone CR or LF, adding one byte
        // each when counted as CR LF, and the unterminated last line adds two: 249 + 4 + 2 = 255.
        EXPECT_EQ(outcome.lengthBefore, 255u);
        EXPECT_EQ(outcome.lengthAfter, m.lengthAfter);
        EXPECT_EQ(outcome.compressionFigure, m.figure);
        // An in-place job must leave standard output alone, as anything written there would mix
        // with the output of a pipeline.
        EXPECT_EQ(out.str(), "");
    }
}

// Runs with default options, so the changes seen here are those made without any switch: runs of
// blanks shrink to one, blanks at a line's end go, and line endings become CR LF.
TEST(ProcessFile, keepsEveryByteAndLongLines)
{
    struct Row
    {
        const char *intent;
        // A std::string rather than a C string, because inputs may contain NUL bytes that would
        // end a C string early.
        std::string input;
        std::string output;
    };
    std::string longLine;
    std::string longResult;
    for (int i = 0; i < 40000; ++i) {
        // Ten bytes a turn, so 40,000 turns make the 400,000 byte line. The expected piece is nine
        // bytes, one of the two blanks being dropped.
        longLine += "<b>x</b>  ";
        longResult += "<b>x</b> ";
    }
    // The blank after the last piece stands at the line's end, where none survives, so the
    // expected line is 9 * 40,000 - 1 = 359,999 bytes.
    longResult.pop_back();
    const Row rows[] = {
        {"NUL, 0xFF and a lone CR", std::string("a\0  b\xFF\r\r\nc", 11),
         std::string("a\0 b\xFF\r\n\r\nc\r\n", 12)},
        {"only NULs", std::string(3, '\0'), std::string(3, '\0') + "\r\n"},
        {"an empty file stays empty", "", ""},
        {"a line of 400,000 bytes", longLine + "\n" + longLine,
         longResult + "\r\n" + longResult + "\r\n"},
    };
    testsupport::ScratchFolder folder;
    const engine::Options noSwitches;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.intent);
        const std::string path = folder.file("bytes.htm");
        testsupport::putFile(path, row.input);
        std::istringstream in;
        std::ostringstream out;
        const FileOutcome outcome = cli::processFile(inPlace(path), noSwitches, {in, out});
        ASSERT_TRUE(outcome.succeeded) << outcome.message;
        // Compared inside EXPECT_TRUE because EXPECT_EQ would print both strings on a mismatch,
        // here up to several hundred thousand bytes.
        EXPECT_TRUE(testsupport::fileBytes(path) == row.output);

        // The same through the standard streams.
        FileTask piped;
        // A lone "-" as input stands for the standard input stream, which is the first of the two
        // streams handed to processFile.
        piped.input = "-";
        piped.destination = FileTask::Destination::StandardOutput;
        std::istringstream pipedIn(row.input);
        std::ostringstream pipedOut;
        // Uses row.input again and not the file, which by now holds the optimized text.
        EXPECT_TRUE(cli::processFile(piped, noSwitches, {pipedIn, pipedOut}).succeeded);
        EXPECT_TRUE(pipedOut.str() == row.output);
    }
}

TEST(ProcessFile, streamsALargeFileAndTakesBackLinesThatJoinsReach)
{
    // Megabytes of lines, then continued tags that each empty the line they are joined to
    // ("a" + "b" is deleted, "<p" deletes to the line's end): the joins reach back over
    // lines already written to the file.
    std::string page;
    // These lines come before the part that collapses, so they must come through with nothing but
    // their quotes removed; the last one, with width 199999, is checked literally at the end.
    for (int i = 0; i < 200000; ++i)
        page += "<td width=\"" + std::to_string(i) + "\">cell</td>\r\n";
    // With the "a" of the next line there are 400,001 of them against 400,000 "b" pieces below.
    // Each join cancels one pair, so a single "a" remains and meets "end" on the last line, giving
    // "aend".
    for (int i = 0; i < 400000; ++i)
        page += "a\n";
    page += "a<p\n";
    for (int i = 0; i < 400000; ++i)
        page += "x>b<p\r\n";
    page += "x>end";
    engine::Options options = everySwitchBut(Switch::Scroll);
    // Replaces the helper's rows, so that deleting "ab" is the one text replacement in play.
    options.rows = {{"x", "ab", ""}};

    testsupport::ScratchFolder folder;
    const std::string path = folder.file("large.htm");
    testsupport::putFile(path, page);
    const DesktopResult desktop = desktopRun(path, folder.file("desktop.htm"), options);
    std::istringstream in;
    std::ostringstream out;
    const FileOutcome outcome = cli::processFile(inPlace(path), options, {in, out});
    ASSERT_TRUE(outcome.succeeded) << outcome.message;
    EXPECT_TRUE(testsupport::fileBytes(path) == desktop.saved);
    // Checks the reference itself. Without this line, both paths could agree on a result in which
    // the joins never reached back.
    EXPECT_TRUE(desktop.saved.ends_with("<td width=199999>cell</td>\r\naend\r\n"));
}

TEST(ProcessFile, aLargeFileRewrittenInPlaceIsReadWholeFirst)
{
    // Large enough to be mapped rather than read; its hard link has it rewritten in place,
    // and the row makes the output outgrow the input, so writing overtakes reading.
    std::string page;
    for (int i = 0; i < 400000; ++i)
        page += "ab\r\n";
    engine::Options options;
    // Turns each 4 byte line "ab" into the 7 byte line "aaaab", counting CR LF, so 1,600,000 bytes
    // grow to 2,800,000.
    options.rows = {{"x", "a", "aaaa"}};

    testsupport::ScratchFolder folder;
    const std::string path = folder.file("large.htm");
    testsupport::putFile(path, page);
    const DesktopResult desktop = desktopRun(path, folder.file("desktop.htm"), options);
    // A second name for the same file rules out replacement by rename, which would leave link.htm
    // holding the old text.
    std::filesystem::create_hard_link(path, folder.file("link.htm"));
    std::istringstream in;
    std::ostringstream out;
    const FileOutcome outcome = cli::processFile(inPlace(path), options, {in, out});
    ASSERT_TRUE(outcome.succeeded) << outcome.message;
    EXPECT_TRUE(testsupport::fileBytes(path) == desktop.saved);
    // Holds only if the bytes went into the shared file itself; a replaced page.htm would pass the
    // check above but fail here.
    EXPECT_TRUE(testsupport::fileBytes(folder.file("link.htm")) == desktop.saved);
    EXPECT_EQ(desktop.saved.size(), page.size() + 3 * 400000);
}

TEST(ProcessFile, aWriteFailingPartWayLeavesTheFileWhole)
{
    testsupport::ScratchFolder folder;
    const std::string path = folder.file("page.htm");
    std::string page;
    for (int i = 0; i < 100000; ++i)
        page += "<p>line " + std::to_string(i) + "</p>\n";
    testsupport::putFile(path, page);
    const std::set<std::string> before = testsupport::folderListing(folder.path());
    // Declared outside the block so that it outlives the write limit and can be examined once that
    // is gone.
    FileOutcome outcome;
    {
        // Half the input's size makes the failure come after part of the output is written.
        // Nothing is removed under default options and each LF grows to CR LF, so the output is
        // certain to pass this limit.
        const testsupport::RefusedFileWrites limit(page.size() / 2);
        std::istringstream in;
        std::ostringstream out;
        outcome = cli::processFile(inPlace(path), engine::Options(), {in, out});
    }
    EXPECT_FALSE(outcome.succeeded);
    // The path named is that of the page, not of a temporary file, and the reason is the system's
    // text for EFBIG.
    EXPECT_EQ(outcome.message, "Cannot create file " + path + ": File too large");
    EXPECT_TRUE(testsupport::fileBytes(path) == page);
    EXPECT_EQ(testsupport::folderListing(folder.path()), before);
}

TEST(ProcessFile, failuresLeaveEveryFileAsItWas)
{
    testsupport::ScratchFolder folder;
    const std::string page = folder.file("page.htm");
    const std::string plainFile = folder.file("plain");
    // The options used below would drop the tag and one of the blanks, so finding this text
    // unchanged at the end shows that no row wrote to it.
    testsupport::putFile(page, "<p>a  b");
    testsupport::putFile(plainFile, "not a folder");
    std::filesystem::create_directory(folder.file("sub"));
    testsupport::putFile(folder.file("sub/inside.htm"), "kept");

    struct Row
    {
        const char *intent;
        FileTask task;
        std::string message;
    };
    // Takes the readable page as input, so that the failure can come only from the output path.
    auto toFile = [&](const std::string &output) {
        FileTask task = inPlace(page);
        task.destination = FileTask::Destination::File;
        task.outputPath = output;
        return task;
    };
    const std::string missing = folder.file("missing.htm");
    const std::string sub = folder.file("sub");
    const std::string underFile = plainFile + "/out.htm";
    // A FIFO, a device and a socket are refused at once: opening a FIFO waits for a writer.
    const std::string fifo = folder.file("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    const std::string socketPath = folder.file("socket");
    // Must stay alive until the loop is done, since the rows refer to the socket at this path.
    const testsupport::SocketFile socketFile(socketPath);
    ASSERT_TRUE(socketFile.bound());
    const Row rows[] = {
        {"a missing input", inPlace(missing),
         "Cannot open file " + missing + ": No such file or directory"},
        {"a folder as input", inPlace(sub), "Cannot open file " + sub + ": Is a directory"},
        {"a path under a regular file", inPlace(underFile),
         "Cannot open file " + underFile + ": Not a directory"},
        {"a FIFO as input", inPlace(fifo), "Cannot open file " + fifo + ": Not a regular file"},
        {"a device as input", inPlace("/dev/null"),
         "Cannot open file /dev/null: Not a regular file"},
        {"a socket as input", inPlace(socketPath),
         "Cannot open file " + socketPath + ": Not a regular file"},
        {"an output under a regular file", toFile(underFile),
         "Cannot create file " + underFile + ": Not a directory"},
        {"a folder as output", toFile(sub), "Cannot create file " + sub + ": Is a directory"},
        {"a FIFO as output", toFile(fifo), "Cannot create file " + fifo + ": Not a regular file"},
    };
    // Taken after the FIFO and the socket exist and before the first row runs. Nothing is reset
    // between rows, so damage done by one of them shows in the checks after the loop.
    const std::set<std::string> before = testsupport::folderListing(folder.path());
    for (const Row &row : rows) {
        SCOPED_TRACE(row.intent);
        std::istringstream in;
        std::ostringstream out;
        const FileOutcome outcome =
            cli::processFile(row.task, everySwitchBut(Switch::Scroll), {in, out});
        EXPECT_FALSE(outcome.succeeded);
        EXPECT_EQ(outcome.message, row.message);
        // The last argument silences the line for a successful file, as the ReportLine test shows,
        // but a failure has to be reported even then.
        EXPECT_EQ(cli::reportLine(row.task, outcome, true), "quorvel-cli: " + row.message + "\n");
    }
    EXPECT_EQ(testsupport::fileBytes(page), "<p>a  b");
    EXPECT_EQ(testsupport::fileBytes(plainFile), "not a folder");
    EXPECT_EQ(testsupport::fileBytes(folder.file("sub/inside.htm")), "kept");
    EXPECT_EQ(testsupport::folderListing(folder.path()), before);
}

TEST(ProcessFile, refusedStandardStreamsAreFailures)
{
    FileTask piped;
    piped.input = "-";
    piped.destination = FileTask::Destination::StandardOutput;
    const engine::Options options;

    std::istringstream in("abc");
    std::ostringstream closedOut;
    // Set before the call, so the input can be read normally and the failure belongs to the output
    // alone.
    closedOut.setstate(std::ios::badbit);
    const FileOutcome unwritten = cli::processFile(piped, options, {in, closedOut});
    EXPECT_FALSE(unwritten.succeeded);
    EXPECT_EQ(unwritten.message, "Cannot write standard output");

    std::istringstream brokenIn("abc");
    brokenIn.setstate(std::ios::badbit);
    std::ostringstream out;
    const FileOutcome unread = cli::processFile(piped, options, {brokenIn, out});
    EXPECT_FALSE(unread.succeeded);
    EXPECT_EQ(unread.message, "Cannot read standard input");
    // The read error has to be noticed before anything is written; a reader of the pipe must not
    // get part of a page.
    EXPECT_EQ(out.str(), "");
}

// Covers shrinking, growing and unchanged files. A file that grew, 4 to 6 bytes, is shown with 0%
// and not with a negative figure, and the blank in the path is printed without quotes.
TEST(ReportLine, showsPathBytesOnDiskAndFigure)
{
    struct Row
    {
        std::uint64_t before;
        std::uint64_t after;
        std::int64_t figure;
        cli::OutcomeStatus status;
        std::string line;
    };
    using cli::OutcomeStatus;
    const Row rows[] = {
        {8, 5, 38, OutcomeStatus::Changed, "dir/a b.htm: 8 -> 5 bytes, 38%\n"},
        {4, 6, 0, OutcomeStatus::Changed, "dir/a b.htm: 4 -> 6 bytes, 0%\n"},
        {0, 0, 0, OutcomeStatus::Unchanged, "dir/a b.htm: 0 -> 0 bytes, 0%, unchanged\n"},
        {7, 7, 0, OutcomeStatus::Unchanged, "dir/a b.htm: 7 -> 7 bytes, 0%, unchanged\n"},
    };
    for (const Row &row : rows) {
        FileOutcome outcome;
        outcome.succeeded = true;
        outcome.status = row.status;
        // Sizes on disk, kept apart from lengthBefore and lengthAfter, which count line ends as CR
        // LF and can differ from the file's real size.
        outcome.bytesBefore = row.before;
        outcome.bytesAfter = row.after;
        outcome.compressionFigure = row.figure;
        EXPECT_EQ(cli::reportLine(inPlace("dir/a b.htm"), outcome, false), row.line);
        // The same successful outcome yields an empty string when the last argument is true, so
        // the caller can print the result without checking.
        EXPECT_EQ(cli::reportLine(inPlace("dir/a b.htm"), outcome, true), "");
    }
}

} // namespace

// Calls the two halves of a save separately, because the commit is where the change must be
// noticed: the result is ready by then, but putting it in place would lose the other program's
// lines.
TEST(ProcessFile, aFileWrittenByAnotherProgramDuringTheRunIsLeftAsThatProgramLeftIt)
{
    // Replaced by a rename (one name) and rewritten in place (two names), the file gets lines
    // appended after it was read and before the result would take its place.
    for (const bool linked : {false, true}) {
        SCOPED_TRACE(linked ? "in place" : "by a rename");
        testsupport::ScratchFolder folder;
        const std::string path = folder.file("page.htm");
        testsupport::putFile(path, kPage);
        if (linked)
            std::filesystem::create_hard_link(path, folder.file("other.htm"));
        std::istringstream in;
        std::ostringstream out;
        cli::PreparedFile prepared =
            cli::prepareFile(inPlace(path), everySwitchBut(Switch::Scroll), {in, out});
        // Stops here if nothing is waiting to be saved, as the commit below would then prove
        // nothing.
        ASSERT_TRUE(prepared.save.has_value());
        {
            // The inner block closes the stream, so the added line has reached the file before the
            // commit looks at it.
            std::ofstream append(path, std::ios::app | std::ios::binary);
            append << "<p>added meanwhile</p>\r\n";
        }
        const FileOutcome outcome = cli::commitAlone(prepared);
        EXPECT_FALSE(outcome.succeeded);
        EXPECT_EQ(outcome.message, path + ": changed while being optimized, left as it is");
        EXPECT_EQ(testsupport::fileBytes(path), kPage + "<p>added meanwhile</p>\r\n");
        EXPECT_EQ(testsupport::folderListing(folder.path()).size(), linked ? 2u : 1u)
            << "nothing left beside it";
    }
}

TEST(ProcessFile, aFileNamedThroughALinkHasTheBackupBesideItPutBackFirst)
{
    // A rewrite of outside/page.htm cut short left its old text beside it; the file is named
    // through a link in another folder.
    testsupport::ScratchFolder folder;
    std::filesystem::create_directories(folder.path() / "outside");
    std::filesystem::create_directories(folder.path() / "site");
    const std::string page = folder.file("outside/page.htm");
    testsupport::putFile(page, "<p>half new");
    std::filesystem::create_symlink(page, folder.file("site/link.htm"));
    // Defines a zeroed variable, not a type: the braces are its initializer, and "struct" is
    // needed because stat is also a function.
    struct stat info
    {
    };
    ASSERT_EQ(::stat(page.c_str(), &info), 0);
    // The name is built from the page's own name and its inode number, in the folder of the real
    // file and not in that of the link. It must match what the program looks for, or the backup
    // would be passed over.
    const std::string backup =
        folder.file("outside/.page.htm.quorvel-" + std::to_string(info.st_ino) + ".bak");
    testsupport::putFile(backup, "<p>old, whole");
    engine::Options options;
    // Removes the "<p>", which tells the cases apart: the backup's text becomes "old, whole",
    // whereas optimizing the cut-short page would give "half new".
    options.set(Switch::P, true);
    std::istringstream in;
    std::ostringstream out;
    const FileOutcome outcome =
        cli::processFile(inPlace(folder.file("site/link.htm")), options, {in, out});
    EXPECT_TRUE(outcome.succeeded) << outcome.message;
    EXPECT_EQ(testsupport::fileBytes(page), "old, whole\r\n");
    EXPECT_FALSE(std::filesystem::exists(backup));
    // The result has to go to the file the link leads to; a rename onto the link's own path would
    // have turned it into a regular file.
    EXPECT_TRUE(std::filesystem::is_symlink(folder.file("site/link.htm")));
}

namespace {

TEST(ProcessFile, aFileAnotherProgramMakesInAFolderThisRunMadeIsSavedOverAsAnyFileFoundThere)
{
    // Made after the run made its folder: before the save starts, and while the result waits
    // for its commit. The file keeps its mode, as a file found there at the start would.
    for (const bool whileWaiting : {false, true}) {
        SCOPED_TRACE(whileWaiting ? "while the result waits" : "before the save starts");
        testsupport::ScratchFolder folder;
        const std::string input = folder.file("page.htm");
        testsupport::putFile(input, kPage);
        FileTask task;
        task.input = input;
        task.destination = FileTask::Destination::File;
        // The out folder does not exist yet; the first processFile call below creates it, and the
        // later save then meets a folder made by this run.
        task.createsFolders = true;
        const engine::Options options = everySwitchBut(Switch::Scroll);
        std::istringstream in;
        std::ostringstream out;

        task.outputPath = folder.file("out/alone.htm");
        ASSERT_TRUE(cli::processFile(task, options, {in, out}).succeeded);
        // Saved to an undisturbed path with the same options, this gives the bytes that the
        // contested path must end up with.
        const std::string result = testsupport::fileBytes(task.outputPath);
        ASSERT_NE(result, kPage);

        task.outputPath = folder.file("out/theirs.htm");
        // Captures by reference, so it acts on the output path set just above. The mode is set
        // after writing, which makes it exactly 0600 whatever the umask is. A failed assertion in
        // here leaves the lambda but not the test.
        const auto theirs = [&] {
            testsupport::putFile(task.outputPath, "theirs");
            ASSERT_EQ(chmod(task.outputPath.c_str(), 0600), 0);
        };
        if (!whileWaiting)
            theirs();
        cli::PreparedFile prepared = cli::prepareFile(task, options, {in, out});
        ASSERT_TRUE(prepared.save.has_value());
        if (whileWaiting)
            theirs();
        EXPECT_TRUE(cli::commitAlone(prepared).succeeded);
        EXPECT_EQ(testsupport::fileBytes(task.outputPath), result);
        struct stat info
        {
        };
        ASSERT_EQ(stat(task.outputPath.c_str(), &info), 0);
        // The mask drops the file type bits and keeps the permission bits, including set-user-ID,
        // set-group-ID and sticky.
        EXPECT_EQ(info.st_mode & 07777, 0600u);
        EXPECT_EQ(testsupport::folderListing(folder.path() / "out"),
                  (std::set<std::string>{"alone.htm", "theirs.htm"}));
    }
}

} // namespace
