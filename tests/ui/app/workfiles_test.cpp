// The work folder shared by programs running at the same time: one lock, private subfolders.
#include "app/workfolderclaim.h"
#include "mainwindowfixture.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QPlainTextEdit>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sys/stat.h>

using app::MainWindow;
using app::WorkFolderClaim;

namespace {

namespace fs = std::filesystem;

std::string folderOf(const testsupport::ScratchFolder &folder)
{
    return folder.path().string() + '/';
}

// The entries of a folder, hidden ones included, by name.
std::set<std::string> entriesOf(const std::string &folder)
{
    std::set<std::string> names;
    for (const auto &entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

} // namespace

TEST(WorkFolderClaim, theFirstHoldsTheFolderAndEveryOtherGetsAPrivateSubfolder)
{
    const testsupport::ScratchFolder scratch;
    const std::string folder = folderOf(scratch);

    auto first = std::make_unique<WorkFolderClaim>(folder);
    EXPECT_EQ(first->folder(), folder);
    EXPECT_FALSE(first->isPrivateSubfolder());
    EXPECT_EQ(entriesOf(folder), std::set<std::string>{".quorvel.lock"});

    auto second = std::make_unique<WorkFolderClaim>(folder);
    const WorkFolderClaim third(folder);
    ASSERT_TRUE(second->isPrivateSubfolder());
    ASSERT_TRUE(third.isPrivateSubfolder());
    EXPECT_NE(second->folder(), third.folder());
    for (const WorkFolderClaim *each :
         {static_cast<const WorkFolderClaim *>(second.get()), &third}) {
        const std::string &sub = each->folder();
        EXPECT_TRUE(sub.starts_with(folder + "instance-")) << sub;
        EXPECT_TRUE(sub.ends_with('/')) << sub;
        struct stat status
        {
        };
        ASSERT_EQ(stat(sub.c_str(), &status), 0) << sub;
        EXPECT_EQ(status.st_mode & 0777, 0700u) << sub;
    }

    // A subfolder goes with its claim, whatever it holds.
    const std::string secondFolder = second->folder();
    std::ofstream(secondFolder + "HTMLsave.$$$") << "text";
    second.reset();
    EXPECT_FALSE(fs::exists(secondFolder));
    EXPECT_TRUE(fs::exists(third.folder()));

    // Once the first has gone, the folder is free for the next program.
    first.reset();
    const WorkFolderClaim next(folder);
    EXPECT_EQ(next.folder(), folder);
    EXPECT_TRUE(fs::exists(third.folder())) << "its program still runs";
}

TEST(WorkFolderClaim, theFirstRemovesSubfoldersThatEndedProgramsLeftBehind)
{
    const testsupport::ScratchFolder scratch;
    const std::string folder = folderOf(scratch);
    fs::create_directory(folder + "instance-abc123");
    std::ofstream(folder + "instance-abc123/HTMLsave.$$$") << "old";
    std::ofstream(folder + "instance-abc123/.quorvel.lock");
    fs::create_directory(folder + "pages");

    const WorkFolderClaim claim(folder);
    EXPECT_EQ(claim.folder(), folder);
    EXPECT_EQ(entriesOf(folder), (std::set<std::string>{".quorvel.lock", "pages"}));
}

TEST(WorkFolderClaim, aFolderThatCannotHoldALockIsUsedAsItIs)
{
    const testsupport::ScratchFolder scratch;
    std::ofstream(folderOf(scratch) + "plain") << "x";
    for (const std::string &folder :
         {folderOf(scratch) + "plain/work/", folderOf(scratch) + "missing/"}) {
        const WorkFolderClaim claim(folder);
        EXPECT_EQ(claim.folder(), folder);
        EXPECT_FALSE(claim.isPrivateSubfolder());
    }
}

// Two windows over one work folder, as two programs started by one user: each undoes its own
// run, and the second one's files go when it closes.
class TwoWindowsTest : public MainWindowTest
{
protected:
    void TearDown() override
    {
        other.reset();
        MainWindowTest::TearDown();
    }

    void createOther()
    {
        other = std::make_unique<MainWindow>(otherPrompts, shell,
                                             locations(programFolder(), settingsPath()));
        other->setOptions([this] { return options; }, {});
        other->show();
    }

    QPlainTextEdit *otherMemo() const { return other->findChild<QPlainTextEdit *>(u"Memo"_qs); }
    void triggerInOther(const char *name) const
    {
        other->findChild<QAction *>(QLatin1String(name))->trigger();
    }

    testing_ui::ScriptedPrompts otherPrompts;
    std::unique_ptr<MainWindow> other;
};

TEST_F(TwoWindowsTest, EachWindowUndoesItsOwnRun)
{
    options.set(engine::Switch::P, true);
    createWindow();
    createOther();
    memo()->setPlainText(u"<p>первый</p>"_qs);
    otherMemo()->setPlainText(u"<p>второй</p>"_qs);

    trigger("menuGo");
    triggerInOther("menuGo");
    EXPECT_EQ(memo()->toPlainText(), u"первый</p>\n"_qs);
    EXPECT_EQ(otherMemo()->toPlainText(), u"второй</p>\n"_qs);

    trigger("menuUndo");
    triggerInOther("menuUndo");
    EXPECT_EQ(memo()->toPlainText(), u"<p>первый</p>"_qs);
    EXPECT_EQ(otherMemo()->toPlainText(), u"<p>второй</p>"_qs);
    EXPECT_TRUE(prompts.records.empty());
    EXPECT_TRUE(otherPrompts.records.empty());

    // The first window's snapshot is where it always was; the other's is in its subfolder.
    EXPECT_EQ(readFile(path(u"HTMLsave.$$$"_qs)), cp1251(u8"<p>первый</p>"));
    const QStringList subfolders =
        QDir(folderPath()).entryList({u"instance-*"_qs}, QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(subfolders.size(), 1);
    const QString otherFolder = path(subfolders.constFirst());
    EXPECT_EQ(readFile(otherFolder + u"/HTMLsave.$$$"_qs), cp1251(u8"<p>второй</p>"));

    // Closing the other window removes its work files and then, with it, its subfolder.
    otherPrompts.answers.push_back(platform::Answer::No); // do not save the changes
    ASSERT_TRUE(other->close());
    EXPECT_FALSE(QFileInfo::exists(otherFolder + u"/HTMLsave.$$$"_qs));
    other.reset();
    EXPECT_FALSE(QFileInfo::exists(otherFolder));
    EXPECT_TRUE(QFileInfo::exists(path(u"HTMLsave.$$$"_qs)));
}
