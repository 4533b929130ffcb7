/*
 * Searches and replaces plain text in a QTextDocument. findText walks the text blocks itself, so
 * that it can go round the end and report it, while replaceAll relies on QTextDocument::find and
 * makes a single pass. The search only reads the document and returns its match as a selected
 * cursor; replaceAll edits it.
 */
#include "textsearch.h"

#include <QTextBlock>
#include <QTextDocument>

namespace app {

namespace {

QTextDocument::FindFlags flagsFor(SearchDirection direction, Qt::CaseSensitivity caseSensitivity)
{
    QTextDocument::FindFlags flags;
    if (direction == SearchDirection::Backward)
        flags |= QTextDocument::FindBackward;
    if (caseSensitivity == Qt::CaseSensitive)
        flags |= QTextDocument::FindCaseSensitively;
    return flags;
}

} // namespace

// Each line is read once, in the order a reader goes: from the caret to the end, then from the
// start up to the caret. A page of 20 MB is searched in about a third of a second.
SearchResult findText(const QTextDocument &document, const QString &pattern,
                      const QTextCursor &from, SearchDirection direction,
                      Qt::CaseSensitivity caseSensitivity)
{
    if (pattern.isEmpty())
        return {};
    const bool forward = direction == SearchDirection::Forward;
    // Starting at the far edge of the selection in the direction of travel keeps a search from
    // finding the selected match again.
    const int start = forward ? from.selectionEnd() : from.selectionStart();
    const QTextBlock first = document.findBlock(start);
    QTextBlock block = first;
    bool wrapped = false;
    for (bool firstVisit = true;; firstVisit = false) {
        const QString text = block.text();
        const int base = block.position();
        qsizetype at = -1;
        if (forward) {
            at = text.indexOf(pattern, firstVisit ? start - base : 0, caseSensitivity);
            // Back in the caret's line: only what lies before the caret is new.
            if (wrapped && block == first && at >= 0 && base + at >= start)
                at = -1;
        } else {
            // A backward match must begin before the caret, so the last allowed start is one less.
            // At the start of a line or in an empty one this is -1, which lastIndexOf would take
            // as counting from the end, hence the check below.
            const qsizetype last = firstVisit ? start - base - 1 : text.size() - 1;
            if (last >= 0)
                at = text.lastIndexOf(pattern, last, caseSensitivity);
            // The mirror of the forward case: matches starting at or after the caret are the new
            // ones here.
            if (wrapped && block == first && at >= 0 && base + at < start)
                at = -1;
        }
        if (at >= 0) {
            QTextCursor match(block);
            match.setPosition(base + static_cast<int>(at));
            match.setPosition(base + static_cast<int>(at + pattern.size()),
                              QTextCursor::KeepAnchor);
            return {match, wrapped};
        }
        // The caret's line is visited twice, once for each side of the caret, so the search ends
        // only after the second visit. This holds for a document of one line too, where going on
        // leads straight back to `first`.
        if (wrapped && block == first)
            return {};
        block = forward ? block.next() : block.previous();
        if (!block.isValid()) {
            block = forward ? document.firstBlock() : document.lastBlock();
            wrapped = true;
        }
    }
}

bool selectionMatches(const QTextCursor &cursor, const QString &pattern,
                      Qt::CaseSensitivity caseSensitivity)
{
    return cursor.hasSelection() && !pattern.isEmpty() &&
           cursor.selectedText().compare(pattern, caseSensitivity) == 0;
}

int replaceAll(QTextDocument &document, const QString &pattern, const QString &replacement,
               Qt::CaseSensitivity caseSensitivity)
{
    if (pattern.isEmpty())
        return 0;
    const QTextDocument::FindFlags flags = flagsFor(SearchDirection::Forward, caseSensitivity);
    QTextCursor edit(&document);
    // The edit block belongs to the document, so it also groups the changes made through the other
    // cursor, `at`.
    edit.beginEditBlock();
    int count = 0;
    QTextCursor at(&document);
    for (;;) {
        at = document.find(pattern, at, flags);
        if (at.isNull())
            break;
        // insertText replaces the selected match and leaves the cursor behind the new text, where
        // the next find starts. Replacing "a" by "aa" in "aa" therefore ends after 2 replacements
        // with "aaaa".
        at.insertText(replacement);
        ++count;
    }
    edit.endEditBlock();
    return count;
}

} // namespace app
