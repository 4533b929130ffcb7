#pragma once

#include <QString>
#include <QTextCursor>

class QTextDocument;

namespace app {

enum class SearchDirection { Forward, Backward };

/// Where a search ended: the match selected in `match` (null when there is none), and whether
/// it was found only after going round the end (or the start) of the text.
struct SearchResult
{
    QTextCursor match;
    bool wrapped = false;
};

/// The next occurrence of `pattern` after the selection of `from` (Forward) or before it
/// (Backward), going round the text once. An occurrence lies within one line; letters compare
/// in either case unless `caseSensitivity` says otherwise. An empty pattern finds nothing.
SearchResult findText(const QTextDocument &document, const QString &pattern,
                      const QTextCursor &from, SearchDirection direction,
                      Qt::CaseSensitivity caseSensitivity);

/// True when the selection of `cursor` is exactly `pattern` (letters compared as findText does).
bool selectionMatches(const QTextCursor &cursor, const QString &pattern,
                      Qt::CaseSensitivity caseSensitivity);

/// Replaces every occurrence of `pattern` by `replacement`, from the start to the end, as one
/// edit that one undo takes back; the text put in is not searched again. The number replaced.
int replaceAll(QTextDocument &document, const QString &pattern, const QString &replacement,
               Qt::CaseSensitivity caseSensitivity);

} // namespace app
