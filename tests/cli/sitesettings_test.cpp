// The settings search: nearest file wins, each file read once, a bad file fails its own
// inputs only.
#include "cli/sitesettings.h"

#include "tests/support/scratchfolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using testsupport::putFile;

TEST(SiteSettings, eachFileIsReadOnceAndServesTheFoldersBelowIt)
{
    testsupport::ScratchFolder folder;
    fs::create_directories(folder.path() / "site/a/b");
    fs::create_directories(folder.path() / "site/c");
    fs::create_directories(folder.path() / "plain");
    const std::string settings = folder.file("site/.quorvel.ini");
    putFile(settings, "[Quorvel]\nchkComment=1\n");

    auto fallback = std::make_shared<const engine::Options>();
    cli::SiteSettings site(fallback, {{engine::Switch::FONT, true}});
    const cli::SiteSettings::Choice &first = site.forInput(folder.file("site/a/b/p.htm"));
    ASSERT_TRUE(first.options);
    EXPECT_EQ(first.path, settings);
    EXPECT_TRUE(first.options->isOn(engine::Switch::Comment));
    EXPECT_TRUE(first.options->isOn(engine::Switch::FONT)); // --set on top

    // Changed on disk after its first read: the run keeps what it read.
    putFile(settings, "garbage");
    for (const char *input : {"site/a/q.htm", "site/c/r.htm", "site/s.htm"}) {
        SCOPED_TRACE(input);
        EXPECT_EQ(&site.forInput(folder.file(input)), &first);
    }
    const cli::SiteSettings::Choice &none = site.forInput(folder.file("plain/p.htm"));
    EXPECT_EQ(none.options, fallback);
    EXPECT_TRUE(none.path.empty());

    // A new search reads the file again, and fails it for its own inputs alone.
    cli::SiteSettings again(fallback, {});
    EXPECT_EQ(again.forInput(folder.file("site/a/p.htm")).failure,
              "settings file " + settings +
                  " cannot be used: line 1 is neither a section, a key nor a comment");
    EXPECT_FALSE(again.forInput(folder.file("site/a/p.htm")).options);
    EXPECT_EQ(again.forInput(folder.file("plain/p.htm")).options, fallback);
}

} // namespace
