// What the window keeps in the settings file for the next start: the recent files and its
// place and size.
#include "mainwindowfixture.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>

using Kind = testing_ui::ScriptedPrompts::Kind;

class WindowMemoryTest : public MainWindowTest
{
protected:
    // The recent-files menu's entries (or the note of an empty list) as shown, in order.
    QStringList recentEntries() const
    {
        QStringList shown;
        for (const QAction *entry :
             window->findChild<QMenu *>(QStringLiteral("menuRecent"))->actions()) {
            if (entry->isVisible() && entry->objectName() != QStringLiteral("menuRecentClear") &&
                !entry->isSeparator())
                shown << entry->text() +
                             (entry->isEnabled() ? QString() : QStringLiteral(" (off)"));
        }
        return shown;
    }

    // Closes the window by its Exit command and starts a new one on the same settings.
    void restart()
    {
        trigger("menuExit");
        ASSERT_FALSE(window->isVisible());
        window.reset();
        createWindow();
    }
};

TEST_F(WindowMemoryTest, RecentFilesListTheLastOpenedOrSavedAsFirstAndOpenThem)
{
    const QString a = page("a.htm", "a");
    const QString b = page("b & c.htm", "b");
    createWindow();
    EXPECT_EQ(recentEntries(), QStringList{QStringLiteral("Список пуст (off)")});

    open(a);
    open(b);
    open(a);
    EXPECT_EQ(recentEntries(), (QStringList{u"&1 "_qs + a, u"&2 "_qs + path(u"b && c.htm"_qs)}));
    EXPECT_TRUE(settingsFile().contains("RecentFile1=" + QFile::encodeName(a) + "\r\n"));

    prompts.saveResults.push_back(path(QStringLiteral("saved.htm")));
    trigger("menuFileSaveAs");
    EXPECT_EQ(recentEntries().size(), 3) << recentEntries().join(u'|').toStdString();
    EXPECT_EQ(recentEntries().at(0), u"&1 "_qs + path(QStringLiteral("saved.htm")));

    // A batch's files are not listed.
    turnAutoStartOn();
    prompts.openResults.push_back({page("x.htm", "x"), page("y.htm", "y")});
    trigger("menuFileOpen");
    ASSERT_EQ(prompts.texts(Kind::Notice).size(), 1);
    EXPECT_EQ(recentEntries().size(), 3);
    window->findChild<QCheckBox *>(QStringLiteral("chkAuto"))->setChecked(false);

    // The next start shows the same list; choosing an entry opens it as the Open dialog would.
    restart();
    EXPECT_EQ(recentEntries().size(), 3);
    trigger("menuRecentFile3");
    EXPECT_EQ(window->currentFileName(), b);
    EXPECT_EQ(editorBytes(), "b");
    EXPECT_EQ(recentEntries().at(0), u"&1 "_qs + path(u"b && c.htm"_qs));

    // A file gone meanwhile: the notice, and it leaves the list.
    QFile::remove(a);
    trigger("menuRecentFile3");
    EXPECT_EQ(prompts.texts(Kind::Notice).last(), QStringLiteral("Невозможно открыть файл ") + a);
    EXPECT_EQ(recentEntries().size(), 2);
    EXPECT_FALSE(recentEntries().join(u'|').contains(a));

    trigger("menuRecentClear");
    EXPECT_EQ(recentEntries(), QStringList{QStringLiteral("Список пуст (off)")});
}

TEST_F(WindowMemoryTest, TenFilesAtMostAndTheFirstStaysFirst)
{
    createWindow();
    QStringList files;
    for (int i = 0; i < 12; ++i) {
        files << page(("p" + std::to_string(i) + ".htm").c_str(), "p");
        open(files.last());
    }
    const QStringList shown = recentEntries();
    ASSERT_EQ(shown.size(), 10);
    EXPECT_EQ(shown.at(0), u"&1 "_qs + files.at(11));
    EXPECT_EQ(shown.at(9), u"1&0 "_qs + files.at(2));
    EXPECT_TRUE(action("menuRecentClear")->isVisible());
}

TEST_F(WindowMemoryTest, SizeAndPlaceComeBackAtTheNextStart)
{
    createWindow();
    window->resize(600, 400);
    window->move(30, 40);
    restart();
    EXPECT_EQ(window->size(), QSize(600, 400));
    EXPECT_EQ(window->pos(), QPoint(30, 40));
    EXPECT_TRUE(settingsFile().contains("WindowLeft=30\r\nWindowTop=40\r\nWindowWidth=600\r\n"
                                        "WindowHeight=400\r\nWindowMaximized=0\r\n"));

    // A place off every screen is not taken, a size beyond the screen shrinks to it.
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    writeSettings("[Quorvel]\r\nWindowLeft=-30000\r\nWindowTop=-30000\r\nWindowWidth=99999\r\n"
                  "WindowHeight=480\r\n");
    window.reset();
    createWindow();
    EXPECT_EQ(window->size(), QSize(screen.width(), 480));
    EXPECT_GE(window->pos().x(), 0);

    writeSettings("[Quorvel]\r\nWindowLeft=10\r\nWindowTop=10\r\nWindowWidth=500\r\n"
                  "WindowHeight=350\r\nWindowMaximized=1\r\n");
    window.reset();
    createWindow();
    EXPECT_TRUE(window->windowState() & Qt::WindowMaximized);

    // Broken values: the first start's size.
    writeSettings("[Quorvel]\r\nWindowLeft=10\r\nWindowTop=10\r\nWindowWidth=wide\r\n"
                  "WindowHeight=350\r\n");
    window.reset();
    createWindow();
    EXPECT_EQ(window->size(), QSize(460, 329));
}

TEST_F(WindowMemoryTest, ASettingsFileThatCannotBeWrittenDoesNotKeepTheWindowOpen)
{
    createWindow();
    ASSERT_TRUE(QFile::remove(settingsPath()));
    ASSERT_TRUE(QDir().mkdir(settingsPath()));
    trigger("menuExit");
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(prompts.records.empty());
}
