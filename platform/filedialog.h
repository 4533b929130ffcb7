#pragma once

#include <QFileDialog>
#include <QStringList>

#include <memory>

class QString;
class QWidget;

namespace platform {

/// A file dialog starting in `startFolder` with the name filters of `filter` (entries
/// "Text (patterns)" separated by ";;", the first one selected). Each entry is shown without
/// its last parenthesised pattern list, which alone gives its blank-separated patterns, so an
/// entry can show a text of its own: "HTML (*.htm; *.html) (*.htm *.html)" shows
/// "HTML (*.htm; *.html)" and matches "*.htm" and "*.html".
std::unique_ptr<QFileDialog> createFileDialog(QWidget *parent, const QString &startFolder,
                                              const QString &filter);

/// Shows the Open dialog, built as by createFileDialog, and returns the chosen files as full
/// paths (empty when cancelled). Several files may be chosen at once; typed names come back
/// as they are, in the order typed, whether or not they name existing files: telling the user
/// that a file cannot be opened is the caller's business. A typed folder is entered, as usual.
QStringList chooseFilesToOpen(QWidget *parent, const QString &startFolder, const QString &filter);

} // namespace platform
