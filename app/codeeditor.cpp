/*
 * Adds a gutter of line numbers to Qt's plain-text editor as a child widget beside the viewport,
 * in space freed by a viewport margin. A change in the number of blocks or the font leads to a new
 * width, which sets the margin and then places the gutter. Scrolls and repaints of the text are
 * passed on to the gutter, whose paint event comes back to the editor, where the block positions
 * are known.
 */
#include "codeeditor.h"

#include <QPainter>
#include <QTextBlock>

#include <algorithm>

namespace app {

class CodeEditor::LineNumberArea : public QWidget
{
public:
    explicit LineNumberArea(CodeEditor &editor) : QWidget(&editor), m_editor(editor)
    {
        setObjectName(QStringLiteral("lineNumberArea"));
    }

    QSize sizeHint() const override { return {m_editor.lineNumberAreaWidth(), 0}; }

protected:
    void paintEvent(QPaintEvent *event) override { m_editor.paintGutter(event); }

private:
    CodeEditor &m_editor;
};

CodeEditor::CodeEditor(QWidget *parent)
    : QPlainTextEdit(parent), m_gutter(new LineNumberArea(*this))
{
    connect(this, &QPlainTextEdit::blockCountChanged, this, &CodeEditor::updateGutterWidth);
    connect(this, &QPlainTextEdit::updateRequest, this, &CodeEditor::updateGutter);
    updateGutterWidth();
}

int CodeEditor::lineNumberAreaWidth() const
{
    return gutterWidthFor(blockCount());
}

int CodeEditor::gutterWidthFor(int lines) const
{
    int digits = 1;
    // Counts digits by division: 1234 passes through 123, 12 and 1, giving 4. An empty text counts
    // as one line.
    for (int count = std::max(1, lines); count >= 10; count /= 10)
        ++digits;
    // Room for at least three digits, so the text does not jump for the first hundred lines.
    const int shown = std::max(digits, 3);
    const int margin = fontMetrics().horizontalAdvance(u' ');
    return 2 * margin + fontMetrics().horizontalAdvance(u'9') * shown;
}

void CodeEditor::sizeGutterFor(int lines)
{
    setGutterWidth(gutterWidthFor(lines));
}

void CodeEditor::updateGutterWidth()
{
    setGutterWidth(lineNumberAreaWidth());
}

void CodeEditor::setGutterWidth(int width)
{
    // A new margin changes the text's width and may lay it all out again, so an unchanged width
    // stops here.
    if (width == m_gutterWidth)
        return;
    // Stored before the margin is set, as that can resize the viewport and so call placeGutter(),
    // which reads it.
    m_gutterWidth = width;
    setViewportMargins(width, 0, 0, 0);
    placeGutter();
}

// Beside the text, as high as it: the corner under it, beside the scroll bar, stays empty.
void CodeEditor::placeGutter()
{
    const QRect text = viewport()->geometry();
    m_gutter->setGeometry(QRect(contentsRect().left(), text.top(), m_gutterWidth, text.height()));
}

void CodeEditor::updateGutter(const QRect &rect, int dy)
{
    // A scroll shifts the numbers already painted and repaints only the strip uncovered; otherwise
    // the gutter repaints beside the changed part of the text.
    if (dy != 0)
        m_gutter->scroll(0, dy);
    else
        m_gutter->update(0, rect.y(), m_gutter->width(), rect.height());
}

void CodeEditor::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    placeGutter();
}

void CodeEditor::changeEvent(QEvent *event)
{
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // Clearing the stored width keeps setGutterWidth() from returning early, so margin and
        // gutter are set anew for the new font.
        m_gutterWidth = 0;
        updateGutterWidth();
    }
}

void CodeEditor::paintGutter(QPaintEvent *event)
{
    QPainter painter(m_gutter);
    painter.fillRect(event->rect(), palette().color(QPalette::Window));
    painter.setPen(palette().color(QPalette::PlaceholderText));
    const int margin = fontMetrics().horizontalAdvance(u' ');
    const int textWidth = m_gutter->width() - margin;
    QTextBlock block = firstVisibleBlock();
    // Gutter and viewport share the same top, so a block's place in the viewport is also its
    // number's place here.
    qreal top = blockBoundingGeometry(block).translated(contentOffset()).top();
    while (block.isValid() && top <= event->rect().bottom()) {
        const qreal height = blockBoundingRect(block).height();
        // Blocks above the area to repaint are passed over but still add their height. The number
        // is drawn one text line high at the block's top, so a wrapped line has it beside its
        // first row.
        if (block.isVisible() && top + height >= event->rect().top())
            painter.drawText(QRectF(0, top, textWidth, fontMetrics().height()),
                             Qt::AlignRight | Qt::AlignVCenter,
                             QString::number(block.blockNumber() + 1));
        top += height;
        block = block.next();
    }
}

} // namespace app
