#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace platform {

/// The command that a desktop entry's Exec value gives for opening the local file `path`:
/// split into arguments as the desktop entry format quotes them, %u and %U replaced by the
/// file's URL, %f and %F by its path, %% by "%", other field codes dropped; the URL is added
/// at the end when the value names no file. Nothing for an empty value or an unclosed quote.
/// `exec` is the value as read, its string escapes (\s, \\, ...) already undone.
std::optional<QStringList> desktopEntryCommand(const QString &exec, const QString &path);

/// The user's default web browser as a command that shows the local file `path`. The browser is
/// the desktop entry named by `xdg-settings get default-web-browser`, else by the default
/// handler of x-scheme-handler/https, then of http (`xdg-mime query default`); entries are
/// looked up in $XDG_DATA_HOME and $XDG_DATA_DIRS. An entry is skipped when it is this
/// program's own (its desktop file name, or an Exec that starts this executable), hidden, or
/// names a program that cannot be found. Nothing when no browser remains: the HTML handler is
/// never asked, since it may be this program.
std::optional<QStringList> webBrowserCommand(const QString &path);

} // namespace platform
