/*
 * Hands files and links to other programs, started detached so that they do not depend on this one
 * staying open. open() falls back to Qt's own service when xdg-open is missing or does not start,
 * while showInBrowser() reports the failure to its caller.
 */
#include "shell.h"

#include "runtimefolder.h"
#include "webbrowser.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace platform {

namespace {

// `command` must not be empty: its first entry is the program, the rest are its arguments.
bool startDetached(const QStringList &command)
{
    QProcess process;
    process.setProgram(command.constFirst());
    process.setArguments(command.mid(1));
    process.setProcessEnvironment(userEnvironment());
    process.setStandardInputFile(QProcess::nullDevice());
    return process.startDetached();
}

} // namespace

void DesktopShell::open(const QString &target)
{
    // A full path is not parsed as a URL, so a "#" or "?" in a file name stays part of the name.
    const QUrl url = QFileInfo(target).isAbsolute() ? QUrl::fromLocalFile(target)
                                                    : QUrl(target, QUrl::TolerantMode);
    const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (xdgOpen.isEmpty() || !startDetached({xdgOpen, url.toString(QUrl::FullyEncoded)}))
        QDesktopServices::openUrl(url);
}

bool DesktopShell::showInBrowser(const QString &path)
{
    const std::optional<QStringList> command = webBrowserCommand(path);
    return command && startDetached(*command);
}

} // namespace platform
