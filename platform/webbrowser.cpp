/*
 * Finds a command that opens a local file in the user's default web browser on an XDG desktop.
 * webBrowserCommand gathers desktop entry names from the xdg-utils tools, then takes each through
 * lookup, parsing, Exec splitting and a search for the program; the first entry to pass every step
 * wins. A failed step only moves on to the next name, so the helpers report failure as an empty
 * result. The questions block the caller until the tools answer or time out, and the browser
 * itself is not started here.
 */
#include "webbrowser.h"

#include "runtimefolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>

namespace platform {

namespace {

// An xdg-utils question should answer at once; one that hangs is taken as no answer.
constexpr int kQuestionTimeoutMs = 5000;

// The keys that decide whether an entry can be used. A file that cannot be opened leaves these
// defaults, and the empty exec then makes webBrowserCommand skip the entry.
struct DesktopEntry
{
    QString exec;
    QString tryExec;
    bool hidden = false;
};

// The answer of an xdg-utils tool, one desktop entry name per line or ";"-separated.
QStringList askXdg(const QString &tool, const QStringList &arguments)
{
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty())
        return {};
    QProcess process;
    process.setProcessEnvironment(userEnvironment());
    // A tool that tries to read input meets the end of file at once instead of waiting for the
    // user.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, arguments);
    // This is also false when the tool fails to start. After the kill, the second wait lets the
    // process end before its QProcess is destroyed.
    if (!process.waitForFinished(kQuestionTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    const QString answer = QString::fromLocal8Bit(process.readAllStandardOutput());
    QStringList names;
    // A separator at the end leaves empty pieces, which are dropped: "a.desktop;b.desktop;" gives
    // two names.
    for (const QString &name : answer.split(QRegularExpression(QStringLiteral("[;\\n]")))) {
        if (!name.trimmed().isEmpty())
            names << name.trimmed();
    }
    return names;
}

// The folders in order of precedence, the user's own first. An unset or empty XDG_DATA_HOME is not
// an absolute path either, so the one test covers all cases that need the default.
QStringList dataFolders()
{
    QString home = qEnvironmentVariable("XDG_DATA_HOME");
    if (!QDir::isAbsolutePath(home))
        home = QDir::homePath() + QStringLiteral("/.local/share");
    QStringList folders{home};
    QString others = qEnvironmentVariable("XDG_DATA_DIRS");
    if (others.isEmpty())
        others = QStringLiteral("/usr/local/share:/usr/share");
    for (const QString &folder : others.split(u':', Qt::SkipEmptyParts)) {
        if (QDir::isAbsolutePath(folder))
            folders << folder;
    }
    return folders;
}

// The first match wins, so a user's copy of an entry replaces the system's entry of the same name,
// even when that copy is marked hidden.
QString findEntry(const QString &name)
{
    for (const QString &folder : dataFolders()) {
        const QString path = folder + QStringLiteral("/applications/") + name;
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

// A string value with its escapes undone: \s \n \t \r \\.
QString unescaped(const QString &value)
{
    QString text;
    for (qsizetype i = 0; i < value.size(); ++i) {
        // A single pass keeps an escaped backslash apart from what follows it: a\\s becomes a\s,
        // with no space made. A backslash at the very end has nothing to escape and is kept.
        if (value[i] != u'\\' || i + 1 == value.size()) {
            text += value[i];
            continue;
        }
        const QChar code = value[++i];
        text += code == u's'   ? QChar(u' ')
                : code == u'n' ? QChar(u'\n')
                : code == u't' ? QChar(u'\t')
                : code == u'r' ? QChar(u'\r')
                               : code;
    }
    return text;
}

DesktopEntry readEntry(const QString &path)
{
    DesktopEntry entry;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return entry;
    bool inMainGroup = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(u'[')) {
            // Other groups, such as those for extra actions, can hold an Exec of their own, which
            // must not replace the main one.
            inMainGroup = line == QStringLiteral("[Desktop Entry]");
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (!inMainGroup || equals < 0)
            continue;
        const QString key = line.left(equals).trimmed();
        const QString value = unescaped(line.mid(equals + 1).trimmed());
        if (key == QStringLiteral("Exec"))
            entry.exec = value;
        else if (key == QStringLiteral("TryExec"))
            entry.tryExec = value;
        else if (key == QStringLiteral("Hidden"))
            entry.hidden = value == QStringLiteral("true");
    }
    return entry;
}

// Gives the path to run, or an empty string. A bare name is searched for in PATH, while an
// absolute path must itself be an executable file.
QString findProgram(const QString &name)
{
    if (!QDir::isAbsolutePath(name))
        return QStandardPaths::findExecutable(name);
    const QFileInfo info(name);
    return info.isFile() && info.isExecutable() ? name : QString();
}

// Canonical paths are compared so that a symbolic link to this executable is recognised too. They
// are empty for a missing file, and the test of `own` keeps two empty results from matching.
bool isThisProgram(const QString &program)
{
    const QString own = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    return !own.isEmpty() && QFileInfo(program).canonicalFilePath() == own;
}

} // namespace

std::optional<QStringList> desktopEntryCommand(const QString &exec, const QString &path)
{
    const QString url = QString::fromLatin1(QUrl::fromLocalFile(path).toEncoded());
    QStringList command;
    QString argument;
    bool inArgument = false; // something was given for it, be it an empty pair of quotes
    bool quoted = false;
    bool fileGiven = false;
    const auto endArgument = [&] {
        if (inArgument)
            command << argument;
        argument.clear();
        inArgument = false;
    };
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (quoted) {
            // Inside quotes, blanks and "%" are plain characters, and a backslash takes the next
            // character as it is, so \" does not close the quotes.
            if (c == u'"')
                quoted = false;
            else if (c == u'\\' && i + 1 < exec.size())
                argument += exec[++i];
            else
                argument += c;
            continue;
        }
        if (c == u' ' || c == u'\t') {
            endArgument();
        } else if (c == u'"') {
            // Quotes do not end an argument: a"b c"d is the single argument ab cd.
            quoted = inArgument = true;
        } else if (c == u'%' && i + 1 < exec.size()) {
            const QChar code = exec[++i];
            if (code == u'u' || code == u'U') {
                argument += url;
                fileGiven = inArgument = true;
            } else if (code == u'f' || code == u'F') {
                argument += path;
                fileGiven = inArgument = true;
            } else if (code == u'%') {
                argument += u'%';
                inArgument = true;
            }
        } else {
            argument += c;
            inArgument = true;
        }
    }
    if (quoted)
        return std::nullopt;
    endArgument();
    if (command.isEmpty())
        return std::nullopt;
    if (!fileGiven)
        command << url;
    return command;
}

std::optional<QStringList> webBrowserCommand(const QString &path)
{
    const QString ownEntry = QGuiApplication::desktopFileName() + QStringLiteral(".desktop");
    // The order of the questions is the order of preference, since the loop below returns at the
    // first usable entry.
    QStringList names = askXdg(QStringLiteral("xdg-settings"),
                               {QStringLiteral("get"), QStringLiteral("default-web-browser")});
    for (const char *scheme : {"x-scheme-handler/https", "x-scheme-handler/http"}) {
        names << askXdg(
            QStringLiteral("xdg-mime"),
            {QStringLiteral("query"), QStringLiteral("default"), QString::fromLatin1(scheme)});
    }
    for (const QString &name : names) {
        if (name == ownEntry)
            continue;
        const QString entryPath = findEntry(name);
        if (entryPath.isEmpty())
            continue;
        const DesktopEntry entry = readEntry(entryPath);
        if (entry.hidden || (!entry.tryExec.isEmpty() && findProgram(entry.tryExec).isEmpty()))
            continue;
        std::optional<QStringList> command = desktopEntryCommand(entry.exec, path);
        if (!command)
            continue;
        // A returned command has at least one argument, so there is a first one to look up. The
        // path found replaces it below, so the caller starts the very file that was checked here.
        const QString program = findProgram(command->constFirst());
        if (program.isEmpty() || isThisProgram(program))
            continue;
        (*command)[0] = program;
        return command;
    }
    return std::nullopt;
}

} // namespace platform
