/*
 * Exercises the settings store against real files: parsing of numbers, typed reads with defaults,
 * writes that change one line, and writes that are refused. Most tests put raw bytes on disk, make
 * one call, and compare the returned value or the whole file byte for byte. They change the file
 * behind a live store, so they depend on each read going back to the disk. The refused writes
 * compare a snapshot of the whole scratch folder taken before and after the call.
 */
#include "settings/settingsstore.h"

#include "engine/options.h"
#include "settings/settingskeys.h"
#include "tests/support/refusedwrites.h"
#include "tests/support/scratchfolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace settings {
namespace {

using testsupport::fileBytes;
using testsupport::putFile;
using testsupport::ScratchFolder;

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// A stored text with the result expected for it. In the parser test nullopt means the text is
// refused; in the readNumber test the value is the final result, with the default already applied.
struct NumberCase
{
    const char *text;
    std::optional<std::int32_t> value;
};

TEST(ParseStoredNumber, acceptsDecimalAndHexFormsOnly)
{
    // A leading zero does not mean octal, so "012" is 12, and extra zeros do not count towards the
    // range. Hex needs "$" or "0x" and reads as a 32-bit pattern, which makes $FFFFFFFF -1, while
    // nine significant digits are refused. Spaces may come before "$" or a decimal number but not
    // before "0x".
    const NumberCase cases[] = {
        // nominal: the forms of 12
        {"12", 12},
        {"+12", 12},
        {"012", 12},
        {"00000000000000000012", 12},
        {"0x0C", 12},
        {"0X0c", 12},
        {"$c", 12},
        {"$0000000C", 12},
        {"0x0000000c", 12},
        // nominal: signs and range ends
        {"0", 0},
        {"-0", 0},
        {"-12", -12},
        {"2147483647", kMax},
        {"-2147483648", kMin},
        {"+0002147483647", kMax},
        // hex digits are a 32-bit pattern
        {"$FFFFFFFF", -1},
        {"$80000000", kMin},
        {"$7fffffff", kMax},
        {"0xFFFFFFFE", -2},
        // leading spaces are skipped
        {" 12", 12},
        {"   -7", -7},
        {"  $1", 1},
        // robustness: out of range
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"99999999999999999999999", std::nullopt},
        {"$123456789", std::nullopt},
        {"0x123456789", std::nullopt},
        // robustness: other characters anywhere
        {"12pt", std::nullopt},
        {"12 ", std::nullopt},
        {"1 2", std::nullopt},
        {"\t12", std::nullopt},
        {"1.5", std::nullopt},
        {"1e3", std::nullopt},
        {"$G", std::nullopt},
        {"$1 ", std::nullopt},
        {"0x 1", std::nullopt},
        {"0x-1", std::nullopt},
        {" 0x1", std::nullopt},
        {"00x1", std::nullopt},
        {"yes", std::nullopt},
        {"\xb3", std::nullopt},
        // robustness: signs in the wrong place
        {"-$1", std::nullopt},
        {"+$1", std::nullopt},
        {"--1", std::nullopt},
        {"+-1", std::nullopt},
        {"- 1", std::nullopt},
        // early endings
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"$", std::nullopt},
        {"0x", std::nullopt},
        {"0X", std::nullopt},
    };
    for (const NumberCase &c : cases) {
        SCOPED_TRACE(std::string("text \"") + c.text + "\"");
        EXPECT_EQ(parseStoredNumber(c.text), c.value);
    }
}

/// A store on a file in a fresh scratch folder.
class SettingsStoreTest : public ::testing::Test
{
protected:
    // Writes the file directly, past the store, so a test can set up content the store itself
    // would not produce.
    void storeRaw(const std::string &bytes) { putFile(m_store.path(), bytes); }
    std::string storedBytes() const { return fileBytes(m_store.path()); }

    // Declared before the store, whose path is taken from this folder during construction.
    ScratchFolder m_folder;
    SettingsStore m_store{m_folder.file("quorvel.ini")};
};

TEST_F(SettingsStoreTest, readsFallBackToTheDefaultOnlyWhenSomethingIsMissing)
{
    struct Case
    {
        const char *name;
        // nullopt stands for no file at all, which differs from a file without the section or key.
        std::optional<std::string> file;
        std::string expected;
    };
    const Case cases[] = {
        {"missing: file", std::nullopt, "dflt"},
        {"missing: section", "[Other]\r\nFontName=Arial\r\n", "dflt"},
        {"missing: key", "[Quorvel]\r\nFontSize=9\r\n", "dflt"},
        {"present: empty value is not the default", "[Quorvel]\r\nFontName=\r\n", ""},
        {"present: value", "[Quorvel]\r\nFontName=Arial\r\n", "Arial"},
        {"present: section and key names in capitals", "[QUORVEL]\nFONTNAME=Arial\n", "Arial"},
        {"present: after a UTF-8 byte-order mark", "\xEF\xBB\xBF[Quorvel]\r\nFontName=Arial\r\n",
         "Arial"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the file of the previous case; removing a file that does not exist is not an
        // error here.
        std::filesystem::remove(m_store.path());
        if (c.file)
            storeRaw(*c.file);
        EXPECT_EQ(m_store.readText(kFontNameKey, "dflt"), c.expected);
        EXPECT_EQ(std::filesystem::exists(m_store.path()), c.file.has_value())
            << "a read must never create the file";
    }
}

TEST_F(SettingsStoreTest, aFifoInPlaceOfTheFileIsNeitherWaitedOnNorReplaced)
{
    // Opening a FIFO for reading normally blocks until a writer appears, so a store that opened it
    // plainly would hang this test. The read has to give the default and the write has to throw,
    // and the last check shows that no regular file was put in its place.
    ASSERT_EQ(mkfifo(m_store.path().c_str(), 0644), 0);
    EXPECT_EQ(m_store.readText(kFontNameKey, "dflt"), "dflt");
    EXPECT_THROW(m_store.writeText(kFontNameKey, "Arial"), SettingsError);
    EXPECT_TRUE(std::filesystem::is_fifo(m_store.path()));
}

TEST_F(SettingsStoreTest, readNumberGivesTheDefaultWhenTheTextDoesNotParse)
{
    // The empty value gives the default here, although readText returns an empty value as it is:
    // empty text is present but is no number.
    const NumberCase cases[] = {
        {"12", 12},
        {"+12", 12},
        {"0x0C", 12},
        {"$c", 12},
        {"012", 12},
        {"-2147483648", kMin},
        {"12pt", kFontSizeDefault},
        {"0x", kFontSizeDefault},
        {"2147483648", kFontSizeDefault},
        {"", kFontSizeDefault},
    };
    for (const NumberCase &c : cases) {
        SCOPED_TRACE(std::string("FontSize=") + c.text);
        storeRaw(std::string("[Quorvel]\r\nFontSize=") + c.text + "\r\n");
        // The optional is dereferenced unchecked, so each row of this table must hold a value.
        EXPECT_EQ(m_store.readNumber(kFontSizeKey, kFontSizeDefault), *c.value);
    }
}

TEST_F(SettingsStoreTest, flagIsOnForEveryNonZeroNumberAndDefaultsOtherwise)
{
    struct Case
    {
        std::optional<std::string> stored;
        bool withDefaultOff;
        bool withDefaultOn;
    };
    // Words such as "yes" and "true" are no numbers, so they give the default and never switch a
    // flag on by themselves. "1 " falls back too, because of the blank after the digit.
    const Case cases[] = {
        {"1", true, true},     {"0", false, false},         {"2", true, true},
        {"-1", true, true},    {"$1", true, true},          {"0x1", true, true},
        {"$0", false, false},  {"000", false, false},       {"yes", false, true},
        {"true", false, true}, {"on", false, true},         {"", false, true},
        {"1 ", false, true},   {std::nullopt, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored ? "chkP=" + *c.stored : std::string("chkP missing"));
        storeRaw(c.stored ? "[Quorvel]\r\nchkP=" + *c.stored + "\r\n" : "[Quorvel]\r\n");
        // The same text is read with both defaults. Equal results show that the stored number
        // decided, and different ones show that the default did.
        EXPECT_EQ(m_store.readFlag(settings::switchKey(engine::Switch::P), false),
                  c.withDefaultOff);
        EXPECT_EQ(m_store.readFlag(settings::switchKey(engine::Switch::P), true), c.withDefaultOn);
    }
}

TEST_F(SettingsStoreTest, firstWriteCreatesTheFileWithTheSection)
{
    // The scratch folder is still empty, so this single write has to produce the file, the section
    // header and the key line, with CRLF line ends.
    m_store.writeText(kIniDirKey, "/opt/quorvel/");
    EXPECT_EQ(storedBytes(), "[Quorvel]\r\nIniDir=/opt/quorvel/\r\n");
}

TEST_F(SettingsStoreTest, typedWritesStoreTheirTextForms)
{
    struct Case
    {
        const char *name;
        std::function<void(SettingsStore &)> write;
        std::string stored;
    };
    const Case cases[] = {
        {"flag on", [](SettingsStore &s) { s.writeFlag(kAutoStartKey, true); }, "1"},
        {"flag off", [](SettingsStore &s) { s.writeFlag(kAutoStartKey, false); }, "0"},
        {"number", [](SettingsStore &s) { s.writeNumber(kAutoStartKey, 12); }, "12"},
        {"negative number", [](SettingsStore &s) { s.writeNumber(kAutoStartKey, -5); }, "-5"},
        {"smallest number", [](SettingsStore &s) { s.writeNumber(kAutoStartKey, kMin); },
         "-2147483648"},
        {"empty text", [](SettingsStore &s) { s.writeText(kAutoStartKey, ""); }, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The 7 is a value no case writes, so a write that did nothing would show up in the
        // comparison.
        storeRaw("[Quorvel]\r\nchkAuto=7\r\n");
        c.write(m_store);
        EXPECT_EQ(storedBytes(), "[Quorvel]\r\nchkAuto=" + c.stored + "\r\n");
    }
}

TEST_F(SettingsStoreTest, writeReplacesInPlaceAndKeepsOtherLinesAndSections)
{
    // The content mixes LF and CRLF, spells the section and key in lower case, repeats the key in
    // another section and has no line end at the bottom. A write may disturb none of this.
    storeRaw(
        "; kept\n[Other]\nFontSize=3\n[quorvel]\r\nfontsize=9\nchkAuto=1\r\n\r\n[Tail]\r\nx=y");
    // Only the value changes: the line keeps its spelling "fontsize" and its bare LF, and
    // FontSize=3 under [Other] stays.
    m_store.writeNumber(kFontSizeKey, 12);
    // The key is new, so its line goes after the last filled line of the section, before the blank
    // line that separates it from [Tail], and ends in CRLF.
    m_store.writeText(kFontNameKey, "Arial");
    EXPECT_EQ(storedBytes(), "; kept\n[Other]\nFontSize=3\n[quorvel]\r\nfontsize=12\nchkAuto=1\r\n"
                             "FontName=Arial\r\n\r\n[Tail]\r\nx=y");
}

TEST_F(SettingsStoreTest, everyReadSeesTheFileAsItIsNow)
{
    storeRaw("[Quorvel]\r\nFontName=Arial\r\n");
    EXPECT_EQ(m_store.readText(kFontNameKey, ""), "Arial");
    storeRaw("[Quorvel]\r\nFontName=Tahoma\r\n");
    EXPECT_EQ(m_store.readText(kFontNameKey, ""), "Tahoma");

    // A second store on the same path stands in for another writer. The first store must see the
    // new flag, and the write must not lose the font name already on disk.
    SettingsStore other(m_store.path());
    other.writeFlag(kAutoStartKey, true);
    EXPECT_TRUE(m_store.readFlag(kAutoStartKey, false));
    EXPECT_EQ(m_store.readText(kFontNameKey, ""), "Tahoma");
}

TEST_F(SettingsStoreTest, textValuesComeBackWholeAndByteForByte)
{
    // Bytes 0x80 to 0xFF in a row are not valid UTF-8, so any conversion of the text on the way
    // would change them.
    std::string allHighBytes;
    for (int b = 128; b < 256; ++b)
        allHighBytes += static_cast<char>(b);
    std::string longPattern;
    // The running numbers make each stretch of the text different, so a lost, repeated or shifted
    // block cannot go unnoticed as it could in a run of one letter. The loop stops at the first
    // length of 5000 or more.
    for (int i = 0; longPattern.size() < 5000; ++i)
        longPattern += std::to_string(i) + "|";
    // The lengths lie on both sides of 1024. The last two values hold blanks at the ends, which
    // must not be trimmed, and characters that have a meaning elsewhere in the file's syntax.
    const std::string cases[] = {
        std::string(1023, 'a'),
        std::string(1024, 'b'),
        std::string(1500, 'c'),
        longPattern,
        allHighBytes,
        " \t leading and trailing blanks \t ",
        "a=b;c[d]",
    };
    for (const std::string &value : cases) {
        SCOPED_TRACE("value of " + std::to_string(value.size()) + " bytes");
        // The cases share one file, so each write also replaces the value before it; a short value
        // after a long one must leave no remainder.
        m_store.writeText(kReplacementTableKey, value);
        EXPECT_EQ(m_store.readText(kReplacementTableKey, ""), value);
    }
}

TEST_F(SettingsStoreTest, handEditedLongValueIsReadWhole)
{
    // The "end" marks the tail, so a value cut short differs, and so does one that runs on into
    // the FontSize line.
    const std::string value = std::string(3000, 'x') + "end";
    storeRaw("[Quorvel]\nTBreplace=" + value + "\nFontSize=9\n");
    EXPECT_EQ(m_store.readText(kReplacementTableKey, ""), value);
}

TEST_F(SettingsStoreTest, invalidKeyIsRejectedWithoutTouchingTheFile)
{
    storeRaw("[Quorvel]\r\nA=1\r\n");
    // An empty name, a "=" or a line break could not be read back as the same key. Such a key
    // raises std::invalid_argument, not the SettingsError used for failed writes.
    for (const std::string key : {"", "A=B", "A\nB", "A\rB"}) {
        SCOPED_TRACE("key \"" + key + "\"");
        EXPECT_THROW(m_store.writeText(key, "1"), std::invalid_argument);
        EXPECT_EQ(storedBytes(), "[Quorvel]\r\nA=1\r\n");
    }
}

/// Every entry below a folder: relative path to its bytes, or "<folder>" for a folder.
std::map<std::string, std::string> folderContent(const std::filesystem::path &root)
{
    // The map sorts by path, so two snapshots compare equal whatever order the folder iterator
    // delivers its entries in.
    std::map<std::string, std::string> content;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(root)) {
        const std::string relative = std::filesystem::relative(entry.path(), root).string();
        // Folders get a marker because they have no bytes to read; this way an added or removed
        // empty folder shows too.
        content[relative] = entry.is_directory() ? "<folder>" : fileBytes(entry.path().string());
    }
    return content;
}

using testsupport::RefusedFileWrites;

constexpr auto kReadOnly = std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                           std::filesystem::perms::others_read;
// On a folder the execute bit allows reaching the entries inside. Without it, the snapshot could
// not read the file in a locked folder.
constexpr auto kSearchable = std::filesystem::perms::owner_exec |
                             std::filesystem::perms::group_exec |
                             std::filesystem::perms::others_exec;

/// Gives the owner write access to everything below `root` again, so it can be removed.
void makeWritable(const std::filesystem::path &root)
{
    // Only the entries below the root change, not the root itself, and the "add" option leaves
    // their other permission bits as they are.
    for (const auto &entry : std::filesystem::recursive_directory_iterator(root)) {
        std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::add);
    }
}

TEST(SettingsStoreRefusedWrite, throwsUnableToWriteAndChangesNothing)
{
    struct Case
    {
        const char *name;
        // Builds the obstacle in the fresh folder. It runs before the store is constructed, as the
        // store needs the path it returns.
        std::function<std::string(const ScratchFolder &)> prepare; // returns the settings path
        std::string value;
        bool diskFull = false;
    };
    const Case cases[] = {
        {"folder path runs through a regular file",
         [](const ScratchFolder &f) {
             // The regular file is used as a folder in the path, so the settings file can be
             // neither opened nor created there.
             putFile(f.file("regularfile"), "plain\n");
             return f.file("regularfile") + "/quorvel.ini";
         },
         "1"},
        {"a folder stands where the file should be",
         [](const ScratchFolder &f) {
             std::filesystem::create_directory(f.file("quorvel.ini"));
             // The file inside lets the snapshot show that the folder was not emptied or replaced.
             putFile(f.file("quorvel.ini") + "/inside.txt", "kept\r\n");
             return f.file("quorvel.ini");
         },
         "1"},
        {"disk full while the new content is written",
         [](const ScratchFolder &f) {
             // The old content has to survive. The 4096-character value is far larger than the 64
             // passed to the write limit, so the failure comes while content is being written.
             putFile(f.file("quorvel.ini"), "[Quorvel]\r\nFontSize=9\r\n");
             return f.file("quorvel.ini");
         },
         std::string(4096, '7'), true},
        {"read-only file",
         [](const ScratchFolder &f) {
             putFile(f.file("quorvel.ini"), "[Quorvel]\r\nFontSize=9\r\n");
             // The folder stays writable, so renaming a new file over this one would succeed. The
             // mode of the file itself has to stop the write.
             std::filesystem::permissions(f.file("quorvel.ini"), kReadOnly);
             return f.file("quorvel.ini");
         },
         "1"},
        {"read-only folder, no file yet",
         [](const ScratchFolder &f) {
             std::filesystem::create_directory(f.file("locked"));
             std::filesystem::permissions(f.file("locked"), kReadOnly | kSearchable);
             return f.file("locked") + "/quorvel.ini";
         },
         "1"},
        {"read-only folder holding the file",
         [](const ScratchFolder &f) {
             std::filesystem::create_directory(f.file("locked"));
             putFile(f.file("locked") + "/quorvel.ini", "[Quorvel]\r\nFontSize=9\r\n");
             // The permissions are taken away after the file is in place, since nothing can be
             // created in the folder afterwards.
             std::filesystem::permissions(f.file("locked"), kReadOnly | kSearchable);
             return f.file("locked") + "/quorvel.ini";
         },
         "1"},
        {"value holding a line break",
         [](const ScratchFolder &f) {
             // Written as it is, the value "1\r\n[Other]" would end its line and open a new
             // section, so it must be refused although the file is writable.
             putFile(f.file("quorvel.ini"), "[Quorvel]\r\nFontSize=9\r\n");
             return f.file("quorvel.ini");
         },
         "1\r\n[Other]"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ScratchFolder folder;
        SettingsStore store(c.prepare(folder));
        // Taken after the preparation, so the later comparison shows only what writeText did.
        const auto before = folderContent(folder.path());
        // Declared outside the inner block so it can be checked once the limit is gone. It stays
        // empty when no SettingsError is thrown, and the comparison below then fails.
        std::optional<std::string> message;
        {
            // Nothing may be printed while the limit holds: the output may go to a file.
            std::optional<RefusedFileWrites> limit;
            if (c.diskFull)
                limit.emplace(64);
            try {
                store.writeText(kFontSizeKey, c.value);
            } catch (const SettingsError &error) {
                message = error.what();
            }
        }
        EXPECT_EQ(message, "Unable to write to " + store.path());
        // This catches a changed file as well as a temporary one left behind, which would appear
        // as an extra entry.
        EXPECT_EQ(folderContent(folder.path()), before);
        // Must come after the comparison and before the folder goes out of scope at the end of
        // this round, because entries of a locked folder cannot be deleted.
        makeWritable(folder.path());
    }
}

TEST(SettingsPath, currentExecutableIsThisTestProgram)
{
    const std::filesystem::path path = currentExecutablePath();
    ASSERT_TRUE(path.is_absolute()) << path;
    // This ties the test to the name of its executable; renaming the program means changing this
    // text too.
    EXPECT_EQ(path.filename(), "settings_tests");
    // The path has to name the program itself, with links already resolved.
    EXPECT_FALSE(std::filesystem::is_symlink(path));
    EXPECT_TRUE(std::filesystem::is_regular_file(path));
}

} // namespace
} // namespace settings
