// quorvel-cli looking before it writes: --check, --list-different, --diff applied with GNU
// patch, the JSON Lines report, line ends kept, and files the run leaves as they are.
#include "executablefixture.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace clitest {
namespace {

namespace fs = std::filesystem;

// Pages of every kind the run meets: CR LF, LF and no final break, UTF-8 and Windows-1251
// text, a name with blanks, one the run leaves as it is, one in a subfolder.
const std::map<std::string, std::string> kSite = {
    {"site/crlf.htm", "<P>one</P>\r\n\r\n<td width=\"5\">Quorvel\r\nlast\r\n"},
    {"site/lf.htm", "a\nb\nc\nd\ne\nf\ng\n<p>h\ni\nj\nk\nl\nm\nn\no\n<font>p</font>\n"},
    {"site/nofinal.htm", "keep\r\nthis\r\n<p>end"},
    {"site/utf8.htm", "<p>\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 Quorvel</p>\n"},
    {"site/cp1251.htm", "<p>\xCF\xF0\xE8\xE2\xE5\xF2</p>\r\n<td align=\"x\">\xFF\r\n"},
    {"site/my page.htm", "<p>spaced  name\n"},
    {"site/done.htm", "already\r\ndone\r\n"},
    {"site/sub/deep.htm", "<P>deep</P>\r\n"},
};

// Writes every entry of `files` below `root`. The keys are paths relative to `root`, such as
// "site/sub/deep.htm", so the folders above each file are made first; making one that is already
// there is no error.
void putTree(const std::string &root, const std::map<std::string, std::string> &files)
{
    for (const auto &[name, bytes] : files) {
        fs::create_directories(fs::path(root + "/" + name).parent_path());
        putFile(root + "/" + name, bytes);
    }
}

// Reads every regular file below `root` into a map from its path relative to `root` to its bytes.
// Because the keys leave `root` out, trees in two different scratch folders compare equal when
// their files agree, and a stray file left beside the pages shows up as an extra key.
std::map<std::string, std::string> treeBytes(const std::string &root)
{
    std::map<std::string, std::string> bytes;
    for (const fs::directory_entry &entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file())
            bytes[fs::relative(entry.path(), root).string()] = fileBytes(entry.path().string());
    }
    return bytes;
}

// Wraps a path for /bin/sh so that blanks and other special characters in it stay literal. `text`
// must not hold a single quote itself, since that would end the quoting early.
std::string shellQuoted(const std::string &text)
{
    return "'" + text + "'";
}

// Lays out the same tree twice, lets the program rewrite one copy and patch change the other from
// the program's diff, then compares the two trees byte for byte, once for each line end mode.
TEST_F(ExecutableTest, aDiffAppliedWithPatchGivesWhatARunInPlaceWrites)
{
    for (const char *lineEndings : {"crlf", "keep"}) {
        SCOPED_TRACE(lineEndings);
        testsupport::ScratchFolder inPlace;
        testsupport::ScratchFolder patched;
        putTree(inPlace.path().string(), kSite);
        putTree(patched.path().string(), kSite);
        const std::string endings = std::string("--line-endings=") + lineEndings;

        const ProgramResult run =
            runWithoutSettings({"--settings", m_settings, endings, "-r", inPlace.file("site")});
        ASSERT_EQ(run.exitStatus, 0) << run.standardError;
        // As a user types it: relative paths, the diff piped straight into patch.
        const std::string command = "cd " + shellQuoted(patched.path().string()) + " && " +
                                    shellQuoted(cliExecutable()) + " --settings " +
                                    shellQuoted(m_settings) + " " + endings +
                                    " --diff -r site/ | patch -p1 --quiet";
        // The shell returns the status of patch, the last command of the pipe, so the status 1
        // that --diff gives when something would change does not show here. The command runs
        // inside the copy's root, so the diff's paths begin with "a/site/" and -p1 takes off the
        // "a/".
        const ProgramResult applied =
            testsupport::runProgram("/bin/sh", {"-c", command}, "", m_streams.path().string());
        EXPECT_EQ(applied.exitStatus, 0) << applied.standardError << applied.standardOutput;

        const std::map<std::string, std::string> expected = treeBytes(inPlace.file("site"));
        EXPECT_EQ(treeBytes(patched.file("site")), expected);
        // treeBytes() was called on the "site" folder itself, so its keys lack the "site/" that
        // those of kSite have.
        EXPECT_EQ(expected.at("done.htm"), kSite.at("site/done.htm"));
        // Compares two truth values, which checks both modes at once: with "keep" the LF page must
        // hold no CR, and with "crlf" it must hold one.
        EXPECT_EQ(expected.at("lf.htm").find('\r') == std::string::npos,
                  std::string(lineEndings) == "keep");
    }
}

TEST_F(ExecutableTest, theDiffIsUnifiedWithThreeLinesOfContextAndTheFilesOwnBytes)
{
    putFile(file("a.htm"), "1\n2\n3\n4\n<p>5\n6\n7\n8\n9\n10\n11\n12\n13\n<p>14");
    const ProgramResult diff = run({"--diff", "--line-endings", "keep", file("a.htm")});
    // As with --check, status 1 says that something would change, not that the run failed.
    EXPECT_EQ(diff.exitStatus, 1);
    EXPECT_EQ(diff.standardError, "");
    const std::string path = file("a.htm");
    EXPECT_EQ(diff.standardOutput, "--- a/" + path + "\n+++ b/" + path +
                                       "\n"
                                       "@@ -2,7 +2,7 @@\n"
                                       " 2\n 3\n 4\n-<p>5\n+5\n 6\n 7\n 8\n"
                                       "@@ -11,4 +11,4 @@\n"
                                       " 11\n 12\n 13\n-<p>14\n\\ No newline at end of file\n"
                                       "+14\n");
    EXPECT_EQ(fileBytes(file("a.htm")), "1\n2\n3\n4\n<p>5\n6\n7\n8\n9\n10\n11\n12\n13\n<p>14");

    // Standard input is the file "-"; colours only when asked for off a terminal.
    const ProgramResult piped = run({"--diff", "--color=always", "-"}, "<p>x\r\n");
    EXPECT_EQ(piped.exitStatus, 1);
    // The CR belongs to the line's own bytes, so it stands before the code that resets the colour,
    // and only the LF comes after it.
    EXPECT_EQ(piped.standardOutput, "\033[1m--- a/-\033[m\n\033[1m+++ b/-\033[m\n"
                                    "\033[36m@@ -1 +1 @@\033[m\n"
                                    "\033[31m-<p>x\r\033[m\n\033[32m+x\r\033[m\n");
    // This input already is what the run would give, so there is no header either, and the status
    // is 0.
    const ProgramResult same = run({"--diff", "-"}, "x\r\n");
    EXPECT_EQ(same.exitStatus, 0);
    EXPECT_EQ(same.standardOutput, "");
}

TEST_F(ExecutableTest, checkExitsByWhatWouldChange)
{
    putFile(file("done.htm"), "done\r\n");
    putFile(file("open.htm"), "<p>open");
    struct Row
    {
        // `intent` only names the row in a failure message. A `standardError` of "*" stands for a
        // message whose wording is not compared, just its "quorvel-cli: " prefix.
        const char *intent;
        std::vector<std::string> arguments;
        int exitStatus;
        std::string standardError;
    };
    // Status 0 means nothing would change, 1 that something would, and 2 a usage error or a file
    // that failed; 2 wins over 1 when a run meets both, as in the row with the missing file. The
    // closing count line appears in the rows that name two files and is absent from those that
    // name one.
    const Row rows[] = {
        {"nothing would change", {"--check", file("done.htm")}, 0, ""},
        {"one would change",
         {"--check", file("done.htm"), file("open.htm")},
         1,
         "would change: " + file("open.htm") + "\n1 file would change, 1 unchanged, 0 failed\n"},
        {"an unreadable file, the others still checked",
         {"--check", file("missing.htm"), file("open.htm")},
         2,
         "quorvel-cli: Cannot open file " + file("missing.htm") +
             ": No such file or directory\nwould change: " + file("open.htm") +
             "\n1 file would change, 0 unchanged, 1 failed\n"},
        {"a folder named as a file", {"--check", m_folder.path().string()}, 2, "*"},
        {"usage error: nowhere to write",
         {"--check", "-o", file("x.htm"), file("open.htm")},
         2,
         "*"},
        {"usage error: a bad --color", {"--diff", "--color=rainbow", file("open.htm")}, 2, "*"},
        {"standard input", {"--check", "-"}, 1, "would change: -\n"},
        {"list: the paths that would change",
         {"-l", file("done.htm"), file("open.htm")},
         1,
         "1 file would change, 1 unchanged, 0 failed\n"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.intent);
        // Every row gets the same standard input, though only the row that names "-" has a use for
        // it.
        const ProgramResult result = run(row.arguments, "<p>in");
        EXPECT_EQ(result.exitStatus, row.exitStatus);
        if (row.standardError != "*")
            EXPECT_EQ(result.standardError, row.standardError);
        else
            EXPECT_TRUE(result.standardError.starts_with("quorvel-cli: ")) << result.standardError;
        // Checked after each row, because the rows share these files: a row that wrote to one
        // would also spoil the rows after it.
        EXPECT_EQ(fileBytes(file("done.htm")), "done\r\n");
        EXPECT_EQ(fileBytes(file("open.htm")), "<p>open");
        EXPECT_FALSE(fs::exists(file("x.htm")));
    }

    // A line break is allowed in a file name, so a list with one path per line could not be split
    // again; -0 ends each path with a NUL byte, which no path can hold.
    putFile(file("two\nlines.htm"), "<p>2");
    const ProgramResult listed =
        run({"-l", "-0", file("open.htm"), file("done.htm"), file("two\nlines.htm")});
    EXPECT_EQ(listed.exitStatus, 1);
    // The NUL is added as a character, since a literal "\0" would be taken for an empty string.
    // The path of done.htm is missing because that file would not change.
    EXPECT_EQ(listed.standardOutput,
              file("open.htm") + std::string(1, '\0') + file("two\nlines.htm") + '\0');
    const ProgramResult lines = run({"--list-different", file("open.htm"), file("done.htm")});
    EXPECT_EQ(lines.standardOutput, file("open.htm") + "\n");
}

TEST_F(ExecutableTest, aFileTheRunLeavesAsItIsIsNotWritten)
{
    putFile(file("done.htm"), "done\r\n");
    // The second link makes a replacement visible: a new file put in place of done.htm would have
    // another inode and a link count of 1.
    ASSERT_EQ(link(file("done.htm").c_str(), file("link.htm").c_str()), 0);
    putFile(file("open.htm"), "<p>open\r\n");
    // A modification time long past, so that a rewrite would show.
    const timespec past[2] = {{1000000000, 0}, {1000000000, 0}};
    for (const char *name : {"done.htm", "open.htm"})
        ASSERT_EQ(utimensat(AT_FDCWD, file(name).c_str(), past, 0), 0);
    struct stat before
    {
    };
    // Taken after utimensat(), which itself moves the change time to now, and before the run, so
    // that any difference found later comes from the run.
    ASSERT_EQ(stat(file("done.htm").c_str(), &before), 0);

    const ProgramResult result = run({file("done.htm"), file("open.htm")});
    EXPECT_EQ(result.exitStatus, 0);
    // The unchanged file still counts as done and adds its bytes to both totals: 6 + 9 = 15
    // before, 6 + 6 = 12 after, and 3 of 15 is 20%.
    EXPECT_EQ(withoutElapsedTime(result.standardError),
              file("done.htm") + ": 6 -> 6 bytes, 0%, unchanged\n" + file("open.htm") +
                  ": 9 -> 6 bytes, 33%\n2 files done, 0 failed, 15 -> 12 bytes, 20% saved, T s\n");
    struct stat after
    {
    };
    ASSERT_EQ(stat(file("done.htm").c_str(), &after), 0);
    // The inode and link count rule out a replacement by a new file; the modification time, still
    // the one set above, rules out a rewrite in place.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_nlink, 2u);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_ctim.tv_sec, before.st_ctim.tv_sec);
    struct stat changed
    {
    };
    ASSERT_EQ(stat(file("open.htm").c_str(), &changed), 0);
    // The counterpart to the checks above: a file that does change loses its old time, which shows
    // that the time is a working sign of a write.
    EXPECT_NE(changed.st_mtim.tv_sec, past[1].tv_sec);
    EXPECT_EQ(fileBytes(file("open.htm")), "open\r\n");
    // Nothing is left beside them.
    EXPECT_EQ(folderListing(m_folder.path()),
              (std::set<std::string>{"done.htm", "link.htm", "open.htm", "options.ini"}));

    // Written elsewhere, the same result is still written.
    const ProgramResult copied = run({"-o", file("copy.htm"), file("done.htm")});
    // The "unchanged" in the message compares the result with the input and says nothing of the
    // output file, which is made all the same.
    EXPECT_EQ(copied.exitStatus, 0);
    EXPECT_EQ(copied.standardError, file("done.htm") + ": 6 -> 6 bytes, 0%, unchanged\n");
    EXPECT_EQ(fileBytes(file("copy.htm")), "done\r\n");
}

TEST_F(ExecutableTest, lineEndsAreKeptOnlyInAFileWithoutCr)
{
    // `crlf` is the result expected without the option, `keep` the one with --line-endings=keep.
    struct Row
    {
        const char *intent;
        std::string input;
        std::string crlf;
        std::string keep;
    };
    // A single CR anywhere is enough for CR LF throughout, as the mixed row shows. A text with no
    // break at all has no CR either, so with "keep" its added final break is a bare LF. In the
    // first row the blank line goes in both modes.
    const Row rows[] = {
        {"LF", "<p>a\n\nb\n", "a\r\nb\r\n", "a\nb\n"},
        {"no break at all", "<p>a", "a\r\n", "a\n"},
        {"CR LF", "<p>a\r\nb", "a\r\nb\r\n", "a\r\nb\r\n"},
        {"mixed", "<p>a\nb\r\nc", "a\r\nb\r\nc\r\n", "a\r\nb\r\nc\r\n"},
        {"already LF, left alone", "a\nb\n", "a\r\nb\r\n", "a\nb\n"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.intent);
        for (const bool keep : {false, true}) {
            // Written anew for each mode, since the run before has rewritten it in place.
            putFile(file("a.htm"), row.input);
            std::vector<std::string> arguments{file("a.htm")};
            if (keep)
                arguments.push_back("--line-endings=keep");
            EXPECT_EQ(run(arguments).exitStatus, 0);
            EXPECT_EQ(fileBytes(file("a.htm")), keep ? row.keep : row.crlf);
            // Without "keep", -q merely fills the argument's place; it quiets standard error, and
            // only standard output is compared here.
            const ProgramResult piped = run({keep ? "--line-endings=keep" : "-q", "-"}, row.input);
            EXPECT_EQ(piped.standardOutput, keep ? row.keep : row.crlf);
        }
    }
    // The option has no "lf" value, so this is a usage error.
    EXPECT_EQ(run({"--line-endings=lf", file("a.htm")}).exitStatus, 2);
}

// A report line parsed; fails the test when it is not JSON.
nlohmann::json parsed(const std::string &line)
{
    try {
        return nlohmann::json::parse(line);
    } catch (const nlohmann::json::parse_error &error) {
        ADD_FAILURE() << error.what() << " in " << line;
        // The failure is already recorded, so the test goes on with a null value in this line's
        // place and the lines after it keep their index.
        return nlohmann::json();
    }
}

// Base64 read back by the table of RFC 4648; "=" ends the data.
std::string fromBase64(const std::string &text)
{
    const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string bytes;
    // `bits` takes in 6 bits for each character, and `count` says how many of its low bits are
    // still to be given out. For "TWE=": T is 19 and W is 22, so bits = 1238 and count = 12;
    // taking 8 leaves 4, and 1238 >> 4 = 77, "M". E is 4, so bits = 79236 and count = 10; taking 8
    // leaves 2, and the low byte of 79236 >> 2 is 97, "a". The "=" ends the loop and the last 2
    // bits are dropped.
    unsigned bits = 0;
    int count = 0;
    for (const char c : text) {
        if (c == '=')
            break;
        // Bits already given out are never cleared; they move up and fall off the top, which is
        // well defined for an unsigned value. Each character must be in the table, as find() gives
        // no usable digit for another one.
        bits = bits << 6 | static_cast<unsigned>(digits.find(c));
        count += 6;
        if (count >= 8) {
            count -= 8;
            bytes += static_cast<char>(bits >> count & 0xFF);
        }
    }
    return bytes;
}

// Splits a JSON Lines text at its line breaks and parses each piece. Every line must end with a
// break, the last one too; an empty text gives no lines, and an empty line fails in parsed().
std::vector<nlohmann::json> reportLines(const std::string &text)
{
    std::vector<nlohmann::json> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        if (end == std::string::npos) {
            ADD_FAILURE() << "a report line without its end: " << text.substr(at);
            // The unfinished piece is not parsed, but the lines before it are still returned.
            break;
        }
        lines.push_back(parsed(text.substr(at, end - at)));
        at = end + 1;
    }
    return lines;
}

TEST_F(ExecutableTest, aLargePageHasItsEncodingAndLinesInTheReportWhicheverPathItTakes)
{
    // Pages of some megabytes, whose encoding and lines are found in pieces beside the run,
    // in place (a second link has it rewritten over its own bytes) and to another file.
    struct Case
    {
        const char *name;
        // Each sample line holds "<p>" and "Quorvel" for the run to change, and a "<br>" that must
        // stay.
        std::string line;     // repeated
        std::string lastLine; // once, at the end
        const char *encoding;
        const char *rule;
    };
    const std::string cyrillic = "\xD0\x9F\xD1\x80\xD0\xB8"; // "При" in UTF-8
    // In the third case the byte \xFF, which can occur nowhere in UTF-8, comes only in the last
    // line, so what the megabytes before it suggest has to be overturned at the very end.
    const Case cases[] = {
        {"utf-8", "<p>Quorvel " + cyrillic + " at<br>\r\n", "x\r\n", "utf-8", "multi-byte-text"},
        {"windows-1251", "<p>Quorvel \xCF\xF0\xE8 at<br>\r\n", "x\r\n", "windows-1251",
         "not-utf-8"},
        {"utf-8 but for its last line", "<p>Quorvel " + cyrillic + " at<br>\r\n", "\xFF\r\n",
         "windows-1251", "not-utf-8"},
        {"ascii", "<p>Quorvel at<br>\r\n", "x\r\n", "windows-1251", "ascii-only"},
    };
    constexpr std::size_t kLines = 150'000; // about 3 MB
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string page;
        for (std::size_t i = 0; i < kLines; ++i)
            page += c.line;
        page += c.lastLine;
        // "<p>" goes (chkP) and the row makes "Quorvel" "Q"; nothing else changes.
        std::string expected;
        // Drops the 10 bytes of "<p>Quorvel" and puts "Q" in front: the ASCII line goes from 19
        // bytes to 10.
        const std::string kept = "Q" + c.line.substr(std::string("<p>Quorvel").size());
        for (std::size_t i = 0; i < kLines; ++i)
            expected += kept;
        expected += c.lastLine;
        for (const bool inPlace : {true, false}) {
            SCOPED_TRACE(inPlace ? "in place" : "to another file");
            const std::string input = file("large.htm");
            const std::string output = inPlace ? input : file("large-out.htm");
            // Both names go before the page is written again: create_hard_link() throws when its
            // new name exists, and a link left from the case before would turn the run to another
            // file into one on a linked input.
            std::filesystem::remove(input);
            std::filesystem::remove(file("second-link.htm"));
            putFile(input, page);
            if (inPlace)
                std::filesystem::create_hard_link(input, file("second-link.htm"));
            const std::string report = file("large.jsonl");
            std::vector<std::string> arguments{"--report", report};
            if (!inPlace)
                arguments.insert(arguments.end(), {"-o", output});
            arguments.push_back(input);
            ASSERT_EQ(run(arguments).exitStatus, 0);
            // Compared as a truth value so that a failure does not print megabytes of text.
            EXPECT_TRUE(fileBytes(output) == expected);
            const std::vector<nlohmann::json> lines = reportLines(fileBytes(report));
            // One line for the file and one for the summary. The report's name is the same in
            // every round, so this also shows that a run starts the report afresh and does not
            // append to it.
            ASSERT_EQ(lines.size(), 2u);
            EXPECT_EQ(lines[0]["encoding"], c.encoding);
            EXPECT_EQ(lines[0]["encoding_rule"], c.rule);
            // The repeated lines and the one last line; the run removes none, so the count is the
            // same afterwards.
            EXPECT_EQ(lines[0]["lines_before"], kLines + 1);
            EXPECT_EQ(lines[0]["lines_after"], kLines + 1);
            EXPECT_EQ(lines[0]["bytes_before"], page.size());
            EXPECT_EQ(lines[0]["bytes_after"], expected.size());
        }
    }
}

TEST_F(ExecutableTest, theReportHasALineForEachFileAndASummary)
{
    // The bytes \xFF and \xFE cannot occur in UTF-8, so a JSON string cannot hold this name as it
    // is.
    const std::string strange = file("\xFF\xFE name.htm");
    putFile(file("done.htm"), "done\r\n");
    putFile(file("utf8.htm"), "<p>\xD0\xAF Quorvel\n");
    putFile(strange, "<P>x</P>\r\n");
    const std::string report = file("report.jsonl");
    const ProgramResult result =
        run({"--report", report, file("done.htm"), file("utf8.htm"), strange, file("missing.htm")});
    // An ordinary run gives 1 when a file failed, where --check gives 2; the files around the
    // missing one are still done.
    EXPECT_EQ(result.exitStatus, 1);
    const std::vector<nlohmann::json> lines = reportLines(fileBytes(report));
    ASSERT_EQ(lines.size(), 5u);

    // The whole object is compared, so a field added or missing fails too. The paths are pasted
    // into the JSON unescaped and must therefore hold no quote or backslash.
    EXPECT_EQ(lines[0], nlohmann::json::parse(R"({"type": "file", "path": {"text": ")" +
                                              file("done.htm") + R"("}, "settings": {"text": ")" +
                                              m_settings + R"("}, "status": "unchanged",
        "encoding": "windows-1251", "encoding_rule": "ascii-only", "bytes_before": 6,
        "bytes_after": 6, "measure_before": 6, "measure_after": 6, "saved_percent": 0,
        "lines_before": 1, "lines_after": 1, "hazards": [], "rules": []})"));
    EXPECT_EQ(lines[1]["status"], "changed");
    EXPECT_EQ(lines[1]["encoding"], "utf-8");
    EXPECT_EQ(lines[1]["encoding_rule"], "multi-byte-text");
    EXPECT_EQ(lines[1]["bytes_before"], 14);
    EXPECT_EQ(lines[1]["bytes_after"], 6);
    // The measure counts each line break as two bytes, so the LF page of 14 bytes measures 15. The
    // percentage is taken from it: 15 to 6 saves 9, which is 60%.
    EXPECT_EQ(lines[1]["measure_before"], 15);
    EXPECT_EQ(lines[1]["saved_percent"], 60);
    // The bytes of the rules add up to what the measure lost: 3 for "<p>" and 6 for "Quorvel" cut
    // to "Q", together 9.
    EXPECT_EQ(lines[1]["rules"], nlohmann::json::parse(R"([
        {"rule": "chkP <p tags", "bytes": 3, "count": 1},
        {"rule": "table row 1", "bytes": 6, "count": 1}])"));
    EXPECT_EQ(fileBytes(file("utf8.htm")), "\xD0\xAF Q\r\n");
    // The name that is not UTF-8, in base64: its bytes decode back.
    EXPECT_EQ(lines[2]["path"].size(), 1u);
    EXPECT_EQ(fromBase64(lines[2]["path"]["bytes"]), strange);
    EXPECT_EQ(lines[2]["lines_after"], 1);
    EXPECT_EQ(lines[3]["status"], "failed");
    EXPECT_EQ(lines[3]["error"]["text"],
              "Cannot open file " + file("missing.htm") + ": No such file or directory");
    // The failed file counts among the 4 files but adds no bytes: 6 + 14 + 10 = 30 before and 6 +
    // 6 + 3 = 15 after. The measure is 31 before, so 16 are saved, 52% when rounded, and the rules
    // share those 16 as 4 + 6 + 6. Unlike a file's line, the summary names hazards that were not
    // met, with a 0.
    EXPECT_EQ(lines[4], nlohmann::json::parse(R"({"type": "summary", "files": 4, "changed": 2,
        "unchanged": 1, "would_change": 0, "failed": 1, "bytes_before": 30, "bytes_after": 15,
        "measure_before": 31, "measure_after": 15, "saved_percent": 52, "skipped": 0,
        "hazards": {"tag-not-p": 0, "doctype": 0, "conditional-comment": 0,
        "server-include": 0, "comment-text-left": 0, "preformatted-spaces": 0,
        "preformatted-trim": 0, "script-string-spaces": 0, "face-outside-tag": 0,
        "value-needs-quotes": 0, "foreign-charset": 0}, "rules": [
            {"rule": "chkPe </p>", "bytes": 4, "count": 1},
            {"rule": "chkP <p tags", "bytes": 6, "count": 2},
            {"rule": "table row 1", "bytes": 6, "count": 1}]})"));
}

TEST_F(ExecutableTest, aReviewReportsToStandardOutputAndAReportThatCannotBeMadeStopsFirst)
{
    putFile(file("open.htm"), "<p>open");
    const ProgramResult checked = run({"--check", "--report", "-", file("open.htm")});
    EXPECT_EQ(checked.exitStatus, 1);
    // The report has standard output to itself; the usual message stays on standard error.
    EXPECT_EQ(checked.standardError, "would change: " + file("open.htm") + "\n");
    const std::vector<nlohmann::json> lines = reportLines(checked.standardOutput);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["status"], "would-change");
    // The size the result would have, "open" with CR LF, although the file itself still holds its
    // 7 bytes.
    EXPECT_EQ(lines[0]["bytes_after"], 6);
    EXPECT_EQ(lines[1]["would_change"], 1);

    // A folder cannot hold a file under a regular file: nothing is read or written.
    const ProgramResult refused =
        run({"--report", file("open.htm") + "/report.jsonl", file("open.htm")});
    // Status 2 and a message about the report alone: the run ends before it comes to the page.
    EXPECT_EQ(refused.exitStatus, 2);
    EXPECT_EQ(refused.standardError, "quorvel-cli: Cannot create file " + file("open.htm") +
                                         "/report.jsonl: Not a directory\n");
    EXPECT_EQ(fileBytes(file("open.htm")), "<p>open");
    // Nor may the report take an input's place, or share standard output.
    EXPECT_EQ(run({"--report", file("open.htm"), file("open.htm")}).exitStatus, 2);
    EXPECT_EQ(fileBytes(file("open.htm")), "<p>open");
    // The diff and the report would be mixed in one stream, as would the page's result and the
    // report in the run after this; both are usage errors.
    EXPECT_EQ(run({"--diff", "--report=-", file("open.htm")}).exitStatus, 2);
    EXPECT_EQ(run({"--report=-", "-"}, "x").exitStatus, 2);
}

} // namespace
} // namespace clitest
