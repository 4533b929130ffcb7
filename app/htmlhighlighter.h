#pragma once

#include <QSyntaxHighlighter>

#include <functional>

class QPlainTextEdit;
class QTextBlock;

namespace app {

/// The largest page, in characters, whose markup is coloured: the largest size at which
/// colouring added well under a fifth to opening the page, shown, in every measured round
/// (window_bench, BM_OpenPlain beside BM_OpenColoured: at 4 MB within the noise, at 8 MB up
/// to +22%).
/// Colouring itself costs one screen of lines at each showing, a few milliseconds; what grows
/// with the page is working out where the lines below a jump start.
inline constexpr qsizetype kColouredPageLimit = 4 << 20;

/// Colours the markup of the page in `editor`: tags, attribute names, attribute values,
/// comments and entities. Only colours are set, never the font, and the text is untouched (the
/// colours live in the layout, which the document's undo and modified state never see).
///
/// Only lines on screen are coloured: after each change and each scroll, from the event loop,
/// while `mayColour` allows (the window forbids it during a long operation). A tag, a quoted
/// value or a comment may run over several lines: where each line starts is found by reading
/// the lines above it, without colouring them. That state lives in each block's user data,
/// never in its user state, which the editor's document keeps for itself.
class HtmlHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT

public:
    explicit HtmlHighlighter(QPlainTextEdit &editor);
    ~HtmlHighlighter() override;

    void setColourCondition(std::function<bool()> mayColour) { m_mayColour = std::move(mayColour); }

    /// Off: nothing more is coloured (a page loaded afterwards shows none).
    void setEnabled(bool on);
    bool isEnabled() const { return m_enabled; }

protected:
    void highlightBlock(const QString &text) override;

private:
    int stateAtStartOf(const QTextBlock &block);
    void noteChange(int from, int charsAdded);
    void schedule(int delay = 0);
    void colourShownLines();

    QPlainTextEdit &m_editor;
    std::function<bool()> m_mayColour;
    bool m_enabled = true;
    bool m_scheduled = false;
    // The end state of every block before this one is known.
    int m_knownBlocks = 0;
};

} // namespace app
