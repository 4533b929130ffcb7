#pragma once

#include <QFileDialog>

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

} // namespace platform
