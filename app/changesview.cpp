/*
 * Draws two columns of text lines straight onto the viewport, with the scroll bar's value as the
 * index of the top row. For a row in sight, painting looks up the line on either side, compares
 * the two if both exist and the row is changed, and draws them in pieces by their marks. Moving
 * between changes sets the current row, scrolls only if it is out of sight and repaints. The
 * scroll range depends on row height and viewport height, so it is worked out again on a resize.
 */
#include "changesview.h"

#include "platform/textcodec.h"

#include <QFontDatabase>
#include <QKeySequence>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QShortcut>

#include <algorithm>

namespace app {

namespace {

// The row tints are paler than the byte marks, which are painted over them and must still stand
// out.
const QColor kRemovedRow(255, 236, 236);
const QColor kAddedRow(234, 250, 234);
const QColor kRemovedBytes(255, 180, 180);
const QColor kAddedBytes(170, 235, 170);

// A line is drawn from at most this many bytes: a page on one line stays quick to show.
constexpr std::size_t kShownBytes = 2000;
// A change far into a line is shown with this many bytes before it.
constexpr std::size_t kLead = 24;

// Where to start showing a line whose first changed byte is `begin`: at a character's start,
// which in UTF-8 is no continuation byte.
std::size_t shownFrom(std::string_view bytes, std::size_t begin, engine::TextEncoding encoding)
{
    // A change within the first 48 bytes shows the line from its start. Beyond that, the start is
    // 24 bytes before the change: 100 gives 76, and in UTF-8 perhaps a little less, to reach a
    // character's first byte.
    if (begin <= 2 * kLead)
        return 0;
    std::size_t from = begin - kLead;
    while (encoding == engine::TextEncoding::Utf8 && from > 0 &&
           (static_cast<unsigned char>(bytes[from]) & 0xC0) == 0x80)
        --from;
    return from;
}

// In UTF-8 a mark on any byte of a character marks the character's every byte, so that no
// character is drawn in pieces.
void widenToCharacters(std::string_view bytes, std::vector<bool> &marks)
{
    // A group is one byte and the continuation bytes after it, so the loop moves on by at least
    // one even in malformed text. If only the second byte of a two-byte character differs, both
    // get marked. The marks must be at least as many as the bytes.
    for (std::size_t at = 0; at < bytes.size();) {
        std::size_t length = 1;
        while (at + length < bytes.size() &&
               (static_cast<unsigned char>(bytes[at + length]) & 0xC0) == 0x80)
            ++length;
        const bool marked =
            std::any_of(marks.begin() + at, marks.begin() + at + length, [](bool b) { return b; });
        std::fill(marks.begin() + at, marks.begin() + at + length, marked);
        at += length;
    }
}

} // namespace

// The lines before the run are views, so the text they point into must stay alive and unchanged
// while this widget can draw.
ChangesView::ChangesView(RunChanges changes, std::vector<std::string_view> beforeLines,
                         AfterLine afterLine, engine::TextEncoding encoding, QWidget *parent)
    : QAbstractScrollArea(parent), m_changes(std::move(changes)),
      m_beforeLines(std::move(beforeLines)), m_afterLine(std::move(afterLine)), m_encoding(encoding)
{
    setObjectName(QStringLiteral("changesView"));
    // Comes before updateScrollRange() below, which counts rows by this font's height.
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    verticalScrollBar()->setSingleStep(1);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, viewport(),
            [this] { viewport()->update(); });
    auto *next = new QShortcut(QKeySequence(Qt::Key_F7), this);
    connect(next, &QShortcut::activated, this, &ChangesView::goToNextChange);
    auto *previous = new QShortcut(QKeySequence(Qt::ShiftModifier | Qt::Key_F7), this);
    connect(previous, &QShortcut::activated, this, &ChangesView::goToPreviousChange);
    updateScrollRange();
}

std::size_t ChangesView::topRow() const
{
    return static_cast<std::size_t>(verticalScrollBar()->value());
}

void ChangesView::showRow(std::size_t row)
{
    // A row past the end becomes the last one, and with no rows the current row is 0.
    m_current = std::min(row, m_changes.rowCount() > 0 ? m_changes.rowCount() - 1 : 0);
    const std::size_t top = topRow();
    // Only rows seen whole count as in sight; visibleRows() includes the one that may be cut at
    // the bottom.
    const auto rows = static_cast<std::size_t>(visibleRows() - 1);
    // The target lands two rows below the top, for context: row 50 scrolls to 48. The scroll bar
    // itself limits the value to its range.
    if (m_current < top || m_current >= top + rows)
        verticalScrollBar()->setValue(static_cast<int>(m_current > 2 ? m_current - 2 : 0));
    // Needed even without scrolling, because the mark of the current row has moved.
    viewport()->update();
}

void ChangesView::goToNextChange()
{
    showRow(m_changes.nextChange(m_current));
}

void ChangesView::goToPreviousChange()
{
    showRow(m_changes.previousChange(m_current));
}

QString ChangesView::beforeText(std::size_t row) const
{
    const RunChanges::Row &shown = m_changes.row(row);
    // A row may lack a line on one side, as where a line was removed; kNone is no index and must
    // not reach the line lookup.
    if (shown.before == RunChanges::kNone)
        return QString();
    return platform::decodeText(m_encoding, m_beforeLines[shown.before]);
}

QString ChangesView::afterText(std::size_t row) const
{
    const RunChanges::Row &shown = m_changes.row(row);
    if (shown.after == RunChanges::kNone)
        return QString();
    return platform::decodeText(m_encoding, m_afterLine(shown.after));
}

int ChangesView::rowHeight() const
{
    // At least 1, since visibleRows() divides by it.
    return std::max(1, fontMetrics().height());
}

int ChangesView::visibleRows() const
{
    return viewport()->height() / rowHeight() + 1;
}

void ChangesView::updateScrollRange()
{
    const int rows = static_cast<int>(std::min<std::size_t>(m_changes.rowCount(), INT_MAX));
    // The last top row still fills the view: with 100 rows of 20 pixels in a height of 205,
    // visibleRows() is 11 and the maximum is 90, so rows 90 to 99 show whole.
    verticalScrollBar()->setRange(0, std::max(0, rows - visibleRows() + 1));
    verticalScrollBar()->setPageStep(visibleRows());
}

void ChangesView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollRange();
}

void ChangesView::drawLine(QPainter &painter, int x, int y, int width, std::string_view bytes,
                           std::size_t shown, const std::vector<bool> *marks, const QColor &mark)
{
    const int height = rowHeight();
    const int baseline = y + fontMetrics().ascent();
    int at = x;
    // The sign tells that the line's beginning is left out, and the text starts after it.
    if (shown > 0) {
        const QString more = QStringLiteral("…");
        painter.drawText(at, baseline, more);
        at += fontMetrics().horizontalAdvance(more);
    }
    const std::size_t end = std::min(bytes.size(), shown + kShownBytes);
    if (!marks) {
        painter.drawText(at, baseline,
                         platform::decodeText(m_encoding, bytes.substr(shown, end - shown)));
        return;
    }
    // Runs of marked and unmarked bytes, each drawn after the one before.
    for (std::size_t from = shown; from < end && at < x + width;) {
        // Marks 0 0 1 1 0 give three pieces. The first comparison is of a byte with itself, so a
        // piece is never empty and the outer loop advances. The marks must reach as far as the
        // bytes drawn.
        std::size_t to = from;
        while (to < end && (*marks)[to] == (*marks)[from])
            ++to;
        const QString text = platform::decodeText(m_encoding, bytes.substr(from, to - from));
        const int advance = fontMetrics().horizontalAdvance(text);
        if ((*marks)[from])
            painter.fillRect(at, y, advance, height, mark);
        painter.drawText(at, baseline, text);
        at += advance;
        from = to;
    }
}

void ChangesView::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), palette().base());
    const int height = rowHeight();
    const int half = viewport()->width() / 2;
    const std::size_t first = topRow();
    const std::size_t last = std::min(m_changes.rowCount(), first + visibleRows());
    for (std::size_t index = first; index < last; ++index) {
        const RunChanges::Row &row = m_changes.row(index);
        const int y = static_cast<int>(index - first) * height;
        const bool hasBefore = row.before != RunChanges::kNone;
        const bool hasAfter = row.after != RunChanges::kNone;
        if (row.changed) {
            if (hasBefore)
                painter.fillRect(0, y, half, height, kRemovedRow);
            // The right column takes the rest of the width, so an odd width leaves no gap: 801
            // splits into 400 and 401.
            if (hasAfter)
                painter.fillRect(half, y, viewport()->width() - half, height, kAddedRow);
        }
        const std::string_view before = hasBefore ? m_beforeLines[row.before] : std::string_view();
        // Kept as a string for this pass of the loop, since the comparison and drawLine() work on
        // views of it.
        const std::string after = hasAfter ? m_afterLine(row.after) : std::string();
        // Keeps a long line on the left from running into the right column.
        painter.setClipRect(0, y, half - 2, height);
        if (row.changed && hasBefore && hasAfter) {
            ChangedBytes marked = changedBytes(before, after);
            // Done before drawing, because drawLine() decodes each piece on its own and a
            // character split between two pieces would not decode.
            if (m_encoding == engine::TextEncoding::Utf8) {
                widenToCharacters(before, marked.beforeMarks);
                widenToCharacters(after, marked.afterMarks);
            }
            drawLine(painter, 2, y, half - 4, before,
                     shownFrom(before, marked.beforeBegin, m_encoding), &marked.beforeMarks,
                     kRemovedBytes);
            painter.setClipRect(half + 2, y, viewport()->width() - half - 2, height);
            drawLine(painter, half + 4, y, viewport()->width() - half - 4, after,
                     shownFrom(after, marked.afterBegin, m_encoding), &marked.afterMarks,
                     kAddedBytes);
        } else {
            drawLine(painter, 2, y, half - 4, before, 0, nullptr, kRemovedBytes);
            painter.setClipRect(half + 2, y, viewport()->width() - half - 2, height);
            drawLine(painter, half + 4, y, viewport()->width() - half - 4, after, 0, nullptr,
                     kAddedBytes);
        }
        // The clip is still on the right column here and would hide both the current row's bar at
        // the left edge and the next row's tint.
        painter.setClipping(false);
        if (index == m_current)
            painter.fillRect(0, y, 2, height, palette().highlight());
    }
    painter.setPen(palette().mid().color());
    painter.drawLine(half, 0, half, viewport()->height());
}

} // namespace app
