#pragma once

#include <QPlainTextEdit>

namespace app {

/// The document editor: a plain-text editor with the numbers of its lines in a gutter at its
/// left (object name "lineNumberArea"), counted from 1, in the editor's font. The gutter is
/// as wide as the largest number needs.
class CodeEditor : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit CodeEditor(QWidget *parent = nullptr);

    /// The gutter's width in pixels for the current line count and font.
    int lineNumberAreaWidth() const;

    /// Sizes the gutter for a text of `lines` lines about to be put in. Called while the
    /// editor is empty, it spares the text's whole layout that a change of the gutter's width,
    /// and so of the text's, brings once the lines are in.
    void sizeGutterFor(int lines);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    class LineNumberArea;

    int gutterWidthFor(int lines) const;
    void updateGutterWidth();
    void setGutterWidth(int width);
    void placeGutter();
    void updateGutter(const QRect &rect, int dy);
    void paintGutter(QPaintEvent *event);

    LineNumberArea *m_gutter;
    int m_gutterWidth = 0;
};

} // namespace app
