// Folder walks as fd and rg walk: the patterns, hidden and version-control folders, letter
// case, exclusions, links and the order.
#include "cli/commandline.h"
#include "cli/folderwalk.h"
#include "cli/pathglob.h"

#include "tests/support/scratchfolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fnmatch.h>
#include <random>

namespace {

namespace fs = std::filesystem;
using cli::PathGlob;

// Where a slash stands decides the meaning. One at the start or in the middle ties the pattern to
// the whole path below the root, while one at the end just limits it to folders: "tmp/" still
// finds x/tmp at any depth.
TEST(PathGlob, matchesNamesPathsAndAnyDepth)
{
    struct Row
    {
        const char *pattern;
        const char *path;
        // Told by the caller, since PathGlob sees just the path's text and cannot know whether
        // "x/tmp" is a folder.
        bool isFolder;
        bool matches;
    };
    const Row rows[] = {
        {"*.bak", "a.bak", false, true},
        {"*.bak", "deep/down/a.bak", false, true}, // no "/": a name at any depth
        {"*.bak", "a.bak.htm", false, false},
        {"?.htm", "a.htm", false, true},
        {"?.htm", "ab.htm", false, false},
        {"[ab].htm", "b.htm", false, true},
        {"[!ab].htm", "b.htm", false, false},
        {"[^ab].htm", "c.htm", false, true},
        {"[a-c]x", "bx", false, true},
        {"[a-c]x", "dx", false, false},
        {"[]]x", "]x", false, true},
        {"\\*x", "*x", false, true},
        {"\\*x", "ax", false, false},
        {"drafts/*.htm", "drafts/a.htm", false, true},
        {"drafts/*.htm", "site/drafts/a.htm", false, false}, // a "/": the whole path
        {"drafts/*", "drafts/sub/a.htm", false, false},      // "*" stays within one name
        {"drafts/**", "drafts/sub/a.htm", false, true},
        {"**/old/*.htm", "old/a.htm", false, true}, // "**" may stand for no folder
        {"**/old/*.htm", "x/y/old/a.htm", false, true},
        {"a/**/b.htm", "a/b.htm", false, true},
        {"a/**/b.htm", "a/x/y/b.htm", false, true},
        {"a/**/b.htm", "a/x/y/c.htm", false, false},
        {"/top.htm", "top.htm", false, true},
        {"/top.htm", "sub/top.htm", false, false},
        {"tmp/", "x/tmp", true, true},
        {"tmp/", "x/tmp", false, false}, // folders only
        {"*.HTM", "a.htm", false, false},
        {"a*b*c", "aXbYbZc", false, true},
        {"a*b*c", "aXbYbZ", false, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.pattern) + " on " + row.path);
        EXPECT_EQ(PathGlob(row.pattern).matches(row.path, row.isFolder), row.matches);
    }
    // The second argument makes matching ignore letter case; without it "*.HTM" does not match
    // a.htm, as the table shows.
    EXPECT_TRUE(PathGlob("*.html", true).matches("Sub/INDEX.HtMl", false));
}

// Neither pieces nor letters contain "/", so fnmatch without FNM_PATHNAME is a fair judge: depth
// and whole-path rules, where PathGlob goes its own way, do not come into play.
TEST(PathGlob, aNameMatchesAsTheCLibrarysFnmatchHasIt)
{
    // Patterns and names drawn from a few pieces, so that stars, sets and escapes meet often.
    const char *pieces[] = {"a", "b", "B", "*", "?", "[ab]", "[!a]", "[^b]", "[a-c]", "\\*", "."};
    const char *letters[] = {"a", "b", "B", "c", "*", "."};
    // A fixed seed gives the same 20,000 cases on each run, so a failure can be repeated.
    std::mt19937 random(20);
    for (int round = 0; round < 20000; ++round) {
        std::string pattern;
        std::string name;
        // Counts down to zero inclusive, so a pattern has 1 to 5 pieces and is never empty, which
        // PathGlob would refuse. The pieces are complete sets and escapes, so joining them cannot
        // make an invalid pattern either.
        for (int i = static_cast<int>(random() % 5); i >= 0; --i)
            pattern += pieces[random() % std::size(pieces)];
        for (int i = static_cast<int>(random() % 6); i >= 0; --i)
            name += letters[random() % std::size(letters)];
        const bool caseFold = random() % 2 == 0;
        SCOPED_TRACE("'" + pattern + "' on '" + name + "'" + (caseFold ? " ignoring case" : ""));
        const bool expected =
            fnmatch(pattern.c_str(), name.c_str(), caseFold ? FNM_CASEFOLD : 0) == 0;
        ASSERT_EQ(PathGlob(pattern, caseFold).matches(name, false), expected);
    }
}

// Covers sets without a closing bracket, a backslash with nothing after it, a range that runs
// backwards, and patterns that leave no name to match.
TEST(PathGlob, refusesPatternsThatCannotBeParsed)
{
    for (const char *pattern : {"", "[ab", "a[", "x\\", "[z-a]", "/"}) {
        SCOPED_TRACE(pattern);
        try {
            PathGlob glob(pattern);
            ADD_FAILURE() << "accepted";
        } catch (const cli::UsageError &error) {
            // Searches for the pattern inside the message, so further text may follow it. An
            // exception of another type is not caught here and fails the test.
            EXPECT_NE(std::string(error.what()).find("invalid pattern '" + std::string(pattern)),
                      std::string::npos)
                << error.what();
        }
    }
}

// Has the same name as cli::WalkRules, so the tests must write the namespace to get the rules and
// not this fixture. GoogleTest builds a new fixture for each test, so links added by one are not
// seen by another.
class WalkRules : public ::testing::Test
{
protected:
    // Lays out site, which is walked, and outside, which links may lead to. Names mix letter case,
    // hidden files and version-control folders so that one tree serves all the rules.
    WalkRules()
    {
        for (const char *name :
             {"site/a.htm", "site/B.HTML", "site/.hidden.htm", "site/.git/c.htm", "site/.svn/d.htm",
              "site/.hg/e.htm", "site/.cache/f.htm", "site/sub/e.HTM", "site/sub/g.Htm",
              "site/sub/old/h.htm", "site/drafts/x/i.htm", "site/pic.png", "site/z.html",
              "outside/conf.html", "outside/tree/o.htm"})
            put(name);
    }

    void put(const std::string &name)
    {
        // Writing a file does not create its folders, so these come first; folders that already
        // exist are no error.
        fs::create_directories(fs::path(path(name)).parent_path());
        testsupport::putFile(path(name), "<p>" + name);
    }

    std::string path(const std::string &name) const { return m_folder.file(name); }

    // The files found below site/, as paths below it, optimized ones plain and others after
    // "+".
    std::vector<std::string> walked(const cli::WalkRules &rules,
                                    std::vector<std::string> roots = {"site"})
    {
        // The roots were passed by value, so they can be turned into full paths in place without
        // touching the caller's list.
        for (std::string &root : roots)
            root = path(root);
        cli::FolderWalker walker(roots, rules);
        std::vector<std::string> found;
        // Walks the first root only. Further roots are not listed, but they widen the area that
        // links may lead into.
        for (const cli::WalkedFile &file : walker.walk(0))
            found.push_back((file.optimized ? "" : "+") + file.belowRoot);
        return found;
    }

    testsupport::ScratchFolder m_folder;
};

TEST_F(WalkRules, hiddenAndVersionControlFoldersOnlyWithHidden)
{
    cli::WalkRules rules;
    EXPECT_EQ(walked(rules),
              (std::vector<std::string>{"B.HTML", "a.htm", "z.html", "drafts/x/i.htm", "sub/e.HTM",
                                        "sub/g.Htm", "sub/old/h.htm"}));
    rules.hidden = true;
    EXPECT_EQ(walked(rules),
              (std::vector<std::string>{".hidden.htm", "B.HTML", "a.htm", "z.html", ".cache/f.htm",
                                        ".git/c.htm", ".hg/e.htm", ".svn/d.htm", "drafts/x/i.htm",
                                        "sub/e.HTM", "sub/g.Htm", "sub/old/h.htm"}));
}

TEST_F(WalkRules, includesExcludesAndOthers)
{
    cli::WalkRules rules;
    // Given includes replace the built-in page patterns instead of adding to them, so B.HTML and
    // z.html drop out.
    rules.includes = {PathGlob("*.png"), PathGlob("a.*")};
    EXPECT_EQ(walked(rules), (std::vector<std::string>{"a.htm", "pic.png"}));

    rules.includes.clear();
    // Matching minds letter case here: "[ab]*" removes a.htm but keeps B.HTML. With the includes
    // cleared, the built-in page patterns apply again.
    rules.excludes = {PathGlob("drafts/**"), PathGlob("old/"), PathGlob("[ab]*")};
    EXPECT_EQ(walked(rules),
              (std::vector<std::string>{"B.HTML", "z.html", "sub/e.HTM", "sub/g.Htm"}));
    // A folder left out is not walked, whatever its files are.
    rules.excludes = {PathGlob("sub")};
    // Files that are not pages are listed as well, in their normal place among the others, and
    // walked marks them with "+": pic.png falls between a.htm and z.html.
    rules.others = true;
    EXPECT_EQ(walked(rules), (std::vector<std::string>{"B.HTML", "a.htm", "+pic.png", "z.html",
                                                       "drafts/x/i.htm"}));
}

TEST_F(WalkRules, linksAreFollowedOnlyWithFollowAndNeverOutOfTheNamedFolders)
{
    fs::create_symlink(path("outside/conf.html"), path("site/about.html"));
    fs::create_directory_symlink(path("outside/tree"), path("site/tree"));
    fs::create_symlink(path("site/a.htm"), path("site/sub/same.htm"));
    // Points back to its own parent folder, so following it blindly would never end; the expected
    // lists contain nothing below sub/old/loop.
    fs::create_directory_symlink(path("site/sub"), path("site/sub/old/loop"));
    fs::create_symlink(path("nowhere"), path("site/dangling.htm"));
    cli::WalkRules rules;
    rules.excludes = {PathGlob("drafts")};
    const std::vector<std::string> plain{"B.HTML",    "a.htm",     "z.html",
                                         "sub/e.HTM", "sub/g.Htm", "sub/old/h.htm"};
    EXPECT_EQ(walked(rules), plain);

    // Of the five links just sub/same.htm is added: two lead outside the named root, one loops and
    // one has no target. None of these stops the walk.
    rules.followLinks = true;
    EXPECT_EQ(walked(rules),
              (std::vector<std::string>{"B.HTML", "a.htm", "z.html", "sub/e.HTM", "sub/g.Htm",
                                        "sub/same.htm", "sub/old/h.htm"}));
    // With the outside folder named too, links may lead there.
    EXPECT_EQ(
        walked(rules, {"site", "outside"}),
        (std::vector<std::string>{"B.HTML", "a.htm", "about.html", "z.html", "sub/e.HTM",
                                  "sub/g.Htm", "sub/same.htm", "sub/old/h.htm", "tree/o.htm"}));

    // Checks place, which walked does not return: the path below the root of the file a link
    // finally leads to, while belowRoot keeps the path by which it was found.
    cli::FolderWalker walker({path("site")}, rules);
    for (const cli::WalkedFile &file : walker.walk(0)) {
        if (file.belowRoot == "sub/same.htm")
            EXPECT_EQ(file.place, "a.htm"); // the bytes are written where they are
        else
            EXPECT_EQ(file.place, file.belowRoot);
    }
}

// Naming a link as a root counts as a request to follow it, so this works with followLinks left at
// its default.
TEST_F(WalkRules, aNamedLinkIsFollowedAndANamedFileIsListedItself)
{
    fs::create_symlink(path("outside"), path("linked-root"));
    EXPECT_EQ(walked({}, {"linked-root"}), (std::vector<std::string>{"conf.html", "tree/o.htm"}));
    cli::FolderWalker walker({path("site/a.htm")}, {});
    const std::vector<cli::WalkedFile> notAFolder = walker.walk(0);
    // An assertion that ends the test, because the next line reads the first element.
    ASSERT_EQ(notAFolder.size(), 1u);
    EXPECT_EQ(notAFolder[0].path, path("site/a.htm")); // its task fails with the reason
}

} // namespace
