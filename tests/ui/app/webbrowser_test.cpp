// Finding the user's web browser: the desktop entry's command line, and the choice among the
// entries that the desktop names, never this program's own.
#include "mainwindowfixture.h"
#include "platform/shell.h"
#include "platform/webbrowser.h"
#include "tests/support/scratchfolder.h"
#include "tests/ui/harness/qstringprinter.h"
#include "tests/ui/harness/qtpath.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

using platform::desktopEntryCommand;
using platform::webBrowserCommand;

// Checks the two steps from a desktop entry to a command: turning its Exec line into an argument
// list, and choosing the entry through the default handlers of https and http. The first step
// needs only strings. The other tests build a ScratchDesktop, which has to exist before the search
// starts, and those that need programs, entries and defaults write them into it first. The last
// test takes the window with the real shell through the case of no browser.
TEST(DesktopEntryCommand, FieldCodesAndQuotes)
{
    const QString path = QStringLiteral("/w/HTMLview.htm");
    const QString url = QStringLiteral("file:///w/HTMLview.htm");
    // In the line with quotes and escapes, the blank inside the quoted argument does not split it,
    // \" gives a plain quote, and %%x becomes the argument %x.
    const struct
    {
        const char *intent;
        QString exec;
        // No value means that no command can be made, because a quote is not closed or no program
        // name is left.
        std::optional<QStringList> expected;
    } cases[] = {
        {"nominal: %u", u"firefox %u"_qs, QStringList{u"firefox"_qs, url}},
        {"nominal: %U and other codes dropped", u"chromium --new-window %U %i %c %k"_qs,
         QStringList{u"chromium"_qs, u"--new-window"_qs, url}},
        {"nominal: %f gives the path", u"/opt/b/browse -f %f"_qs,
         QStringList{u"/opt/b/browse"_qs, u"-f"_qs, path}},
        {"nominal: no code: the URL is added", u"lynx"_qs, QStringList{u"lynx"_qs, url}},
        {"nominal: quotes and escapes", u"\"/opt/My Browser/run\" \"a \\\"b\\\"\" %%x %u"_qs,
         QStringList{u"/opt/My Browser/run"_qs, u"a \"b\""_qs, u"%x"_qs, url}},
        {"nominal: an empty quoted argument stays", u"b \"\" %u"_qs,
         QStringList{u"b"_qs, QString(), url}},
        {"robustness: blanks around", u"  b\t%u  "_qs, QStringList{u"b"_qs, url}},
        {"early endings: an unclosed quote", u"\"b %u"_qs, std::nullopt},
        {"early endings: empty", QString(), std::nullopt},
        {"early endings: only a dropped code", u"%i"_qs, std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(desktopEntryCommand(c.exec, path), c.expected) << c.intent;
}

namespace {

// A desktop of the test's own: the XDG folders in a scratch folder, so that only the entries
// written here exist. The environment is put back at the end.
class ScratchDesktop
{
public:
    ScratchDesktop()
    {
        // The last four names tell the xdg tools which desktop is running; left set, they could
        // send the search to that desktop's own settings.
        for (const char *name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DATA_DIRS",
                                 "XDG_CONFIG_DIRS", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION",
                                 "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID"}) {
            // An unset variable is kept apart from an empty one, so that the destructor can unset
            // it again.
            m_saved.emplace_back(name, qEnvironmentVariableIsSet(name)
                                           ? std::optional<QByteArray>(qgetenv(name))
                                           : std::nullopt);
            qunsetenv(name);
        }
        QDir().mkpath(applications());
        QDir().mkpath(config());
        qputenv("XDG_DATA_HOME", QFile::encodeName(root() + u"/data"_qs));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config()));
        // This folder is never made. Left unset, the variable would fall back to the system's
        // folders, and the browsers installed there could be found.
        qputenv("XDG_DATA_DIRS", QFile::encodeName(root() + u"/none"_qs));
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(root() + u"/none"_qs));
    }
    // Runs before m_folder is destroyed, so the environment no longer points into the folder when
    // it goes.
    ~ScratchDesktop()
    {
        for (const auto &[name, value] : m_saved) {
            if (value)
                qputenv(name, *value);
            else
                qunsetenv(name);
        }
    }

    QString root() const { return testing_ui::qtPath(m_folder.path()); }
    QString applications() const { return root() + u"/data/applications"_qs; }
    QString config() const { return root() + u"/config"_qs; }

    // An entry for `program`, and its own program file when `program` is not absolute.
    void addEntry(const QString &name, const QString &exec, const QString &more = {}) const
    {
        write(applications() + u'/' + name,
              u"[Desktop Entry]\nType=Application\nName=B\nExec="_qs + exec + u'\n' + more);
    }
    QString addProgram(const QString &name) const
    {
        const QString program = root() + u'/' + name;
        write(program, u"#!/bin/sh\n"_qs);
        // A new file has no execute permission, and without it the entry would name a program that
        // cannot be run.
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return program;
    }
    // The default handlers of https and http.
    void setDefaults(const QString &https, const QString &http = {}) const
    {
        QString list = u"[Default Applications]\nx-scheme-handler/https="_qs + https + u'\n';
        if (!http.isEmpty())
            list += u"x-scheme-handler/http="_qs + http + u'\n';
        // The file is written anew, so a second call replaces both handlers; with `http` empty,
        // none is left from the first.
        write(config() + u"/mimeapps.list"_qs, list);
    }

private:
    // ASSERT_TRUE can be used only in a function that returns void, and its failure leaves this
    // function but not the caller.
    static void write(const QString &path, const QString &text)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
    }

    testsupport::ScratchFolder m_folder;
    std::vector<std::pair<const char *, std::optional<QByteArray>>> m_saved;
};

// The tests in which a browser must be found skip themselves unless both tools are on the PATH.
bool haveXdgUtils()
{
    return !QStandardPaths::findExecutable(u"xdg-settings"_qs).isEmpty() &&
           !QStandardPaths::findExecutable(u"xdg-mime"_qs).isEmpty();
}

const QString kPreview = u"/w/HTMLview.htm"_qs;
const QString kPreviewUrl = u"file:///w/HTMLview.htm"_qs;

} // namespace

TEST(WebBrowser, TheDefaultBrowsersEntryGivesTheCommand)
{
    if (!haveXdgUtils())
        GTEST_SKIP() << "xdg-utils is not installed (scripts/setup.sh installs it)";
    const ScratchDesktop desktop;
    const QString program = desktop.addProgram(u"fakebrowser"_qs);
    desktop.addEntry(u"fake.desktop"_qs, program + u" --new %u"_qs);
    desktop.setDefaults(u"fake.desktop"_qs);
    EXPECT_EQ(webBrowserCommand(kPreview), (QStringList{program, u"--new"_qs, kPreviewUrl}));
}

TEST(WebBrowser, ThisProgramAndEntriesThatCannotRunAreSkipped)
{
    if (!haveXdgUtils())
        GTEST_SKIP() << "xdg-utils is not installed (scripts/setup.sh installs it)";
    const ScratchDesktop desktop;
    const QString program = desktop.addProgram(u"fakebrowser"_qs);
    // The desktop file name is global to the application; the checks below are EXPECTs, so the
    // line that puts it back is reached even when one fails.
    const QString previous = QGuiApplication::desktopFileName();
    QGuiApplication::setDesktopFileName(u"org.quorvel.Quorvel"_qs);

    // Our own entry as the https handler: a browser is still found through http.
    desktop.addEntry(u"org.quorvel.Quorvel.desktop"_qs, program + u" %F"_qs);
    desktop.addEntry(u"fake.desktop"_qs, program + u" %u"_qs);
    desktop.setDefaults(u"org.quorvel.Quorvel.desktop"_qs, u"fake.desktop"_qs);
    // Both entries start the same program, so the argument tells them apart: %F in our own entry
    // stands for file paths, while %u gives the URL.
    EXPECT_EQ(webBrowserCommand(kPreview), (QStringList{program, kPreviewUrl}));

    // Under another name, an entry that starts this very executable, one whose program is
    // missing, one that is hidden: no browser.
    desktop.addEntry(u"mine.desktop"_qs, QCoreApplication::applicationFilePath() + u" %F"_qs);
    desktop.addEntry(u"gone.desktop"_qs, u"/nonexistent/browser %u"_qs);
    // Its program can run, so only the Hidden key can rule this entry out.
    desktop.addEntry(u"hidden.desktop"_qs, program + u" %u"_qs, u"Hidden=true\n"_qs);
    desktop.setDefaults(u"mine.desktop"_qs, u"gone.desktop"_qs);
    // fake.desktop is still in the folder and could run, but no handler names it any more, so it
    // is not picked.
    EXPECT_EQ(webBrowserCommand(kPreview), std::nullopt);
    desktop.setDefaults(u"hidden.desktop"_qs, u"org.quorvel.Quorvel.desktop"_qs);
    EXPECT_EQ(webBrowserCommand(kPreview), std::nullopt);
    QGuiApplication::setDesktopFileName(previous);
}

TEST(WebBrowser, NoDefaultBrowserNoCommand)
{
    const ScratchDesktop desktop;
    EXPECT_EQ(webBrowserCommand(kPreview), std::nullopt);
}

// The window with the real shell on a desktop without a browser.
class RealShellPreviewTest : public MainWindowTest
{
protected:
    platform::DesktopShell desktopShell;
};

TEST_F(RealShellPreviewTest, WithNoBrowserOnTheDesktopF8LeavesTheStatusNote)
{
    // Has to stand before the menu item is triggered; otherwise the user's own browser could be
    // found and started.
    const ScratchDesktop desktop;
    window = std::make_unique<app::MainWindow>(prompts, desktopShell,
                                               locations(programFolder(), settingsPath()));
    window->show();
    trigger("menuView");
    EXPECT_EQ(statusText(), u" Веб-браузер не найден: просмотр невозможен... "_qs);
}
