// The window notices the disk: a document's file changed or deleted by another program since
// the window read it brings a question at Save and when the window is activated again.
#include "mainwindowfixture.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>

using Kind = testing_ui::ScriptedPrompts::Kind;

namespace {

const std::string kPage = "<p>page</p>\r\n";
const std::string kChanged = "<p>page</p>\r\n<p>added outside</p>\r\n";

} // namespace

class DiskChangesTest : public MainWindowTest
{
protected:
    QString openPage()
    {
        const QString file = page("page.htm", kPage);
        open(file);
        prompts.records.clear();
        return file;
    }
    // Another program appends to the file (or replaces it: a new inode).
    static void changeOutside(const QString &file, const std::string &bytes = kChanged)
    {
        writeFile(file, bytes);
    }
    // The window comes back from another program.
    void activate() const
    {
        QEvent activation(QEvent::WindowActivate);
        QCoreApplication::sendEvent(window.get(), &activation);
        QCoreApplication::processEvents();
    }
    QString changedQuestion(const QString &file) const
    {
        return QStringLiteral("Файл ") + file +
               QStringLiteral(" изменён на диске после того, как был прочитан. Перезаписать его "
                              "или перечитать?");
    }
};

TEST_F(DiskChangesTest, SaveOverAFileChangedOnDiskAsksOverwriteReloadOrCancel)
{
    createWindow();
    const QString file = openPage();
    type(QStringLiteral("x"));
    changeOutside(file);
    const QString status = statusText();

    // Cancel: nothing written, the edit kept.
    press(Qt::Key_F2);
    ASSERT_EQ(prompts.texts(Kind::Choice), QStringList{changedQuestion(file)});
    EXPECT_EQ(prompts.records.back().filter, QStringLiteral("Перезаписать|Перечитать"));
    EXPECT_EQ(readFile(file), kChanged);
    EXPECT_TRUE(savePairOn());
    EXPECT_EQ(statusText(), status);

    // Reload: the disk's text replaces the edit, and nothing is written.
    prompts.answers.push_back(platform::Answer::No);
    press(Qt::Key_F2);
    EXPECT_EQ(prompts.texts(Kind::Choice).size(), 2) << "Save asks again after a Cancel";
    EXPECT_EQ(editorBytes(), kChanged);
    EXPECT_EQ(readFile(file), kChanged);
    EXPECT_FALSE(savePairOn());
    EXPECT_FALSE(undoPairOn());

    // Now the window holds the disk's version: Save asks nothing. A later outside change and
    // Overwrite: the editor's text replaces it.
    type(QStringLiteral("y"));
    press(Qt::Key_F2);
    EXPECT_EQ(prompts.texts(Kind::Choice).size(), 2);
    EXPECT_EQ(readFile(file), editorBytes());
    type(QStringLiteral("z"));
    changeOutside(file, "replaced\r\n");
    prompts.answers.push_back(platform::Answer::Yes);
    press(Qt::Key_F2);
    EXPECT_EQ(prompts.texts(Kind::Choice).size(), 3);
    EXPECT_EQ(readFile(file), editorBytes());
    EXPECT_FALSE(savePairOn());
    EXPECT_EQ(statusText(), u' ' + file + QStringLiteral(" сохранен..."));
}

TEST_F(DiskChangesTest, SaveOverADeletedFileAsksBeforeMakingItAgain)
{
    createWindow();
    const QString file = openPage();
    type(QStringLiteral("x"));
    ASSERT_TRUE(QFile::remove(file));
    const QString question =
        QStringLiteral("Файл ") + file + QStringLiteral(" удалён с диска. Сохранить его заново?");

    prompts.answers.push_back(platform::Answer::No);
    press(Qt::Key_F2);
    EXPECT_EQ(prompts.texts(Kind::YesNo), QStringList{question});
    EXPECT_FALSE(QFile::exists(file)) << "a deleted page is not silently made again";
    EXPECT_TRUE(savePairOn());

    prompts.answers.push_back(platform::Answer::Yes);
    press(Qt::Key_F2);
    EXPECT_EQ(prompts.texts(Kind::YesNo), (QStringList{question, question}));
    EXPECT_EQ(readFile(file), editorBytes());
    EXPECT_FALSE(savePairOn());
}

TEST_F(DiskChangesTest, ActivationAsksOnceForEachOutsideVersion)
{
    createWindow();
    const QString file = openPage();
    activate();
    EXPECT_TRUE(prompts.records.empty()) << "an unchanged file: no question";

    changeOutside(file);
    activate();
    EXPECT_EQ(prompts.texts(Kind::Choice), QStringList{changedQuestion(file)});
    EXPECT_EQ(editorBytes(), kPage) << "Cancel keeps the window's text";
    activate();
    EXPECT_EQ(prompts.texts(Kind::Choice).size(), 1) << "the same version is not asked again";

    changeOutside(file, kChanged + "<p>more</p>\r\n");
    prompts.answers.push_back(platform::Answer::No);
    activate();
    EXPECT_EQ(prompts.texts(Kind::Choice).size(), 2);
    EXPECT_EQ(editorBytes(), kChanged + "<p>more</p>\r\n");
    EXPECT_EQ(statusText(), u' ' + file + QStringLiteral(" загружен... "));

    // The window's own save is no outside change.
    type(QStringLiteral("x"));
    press(Qt::Key_F2);
    activate();
    EXPECT_EQ(prompts.texts(Kind::Choice).size(), 2);

    // Overwrite from the question at activation writes the window's text at once.
    type(QStringLiteral("y"));
    changeOutside(file, "other\r\n");
    prompts.answers.push_back(platform::Answer::Yes);
    activate();
    EXPECT_EQ(prompts.texts(Kind::Choice).size(), 3);
    EXPECT_EQ(readFile(file), editorBytes());
    EXPECT_FALSE(savePairOn());
}

TEST_F(DiskChangesTest, AnUntitledDocumentAsksNothing)
{
    createWindow();
    type(QStringLiteral("x"));
    activate();
    EXPECT_TRUE(prompts.records.empty());
}
