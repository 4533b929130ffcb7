#pragma once

namespace app {

/// What the file commands need of the main window besides the document and its state: the
/// editor's focus, the AutoStart switch, the optimization run and long operations.
class DocumentWindow
{
public:
    virtual ~DocumentWindow() = default;

    /// Gives the editor the keyboard focus.
    virtual void focusEditor() = 0;

    /// The AutoStart check box's state.
    virtual bool isAutoStartOn() const = 0;

    /// One optimization run over the document, returning when it is complete. False when it
    /// stopped because the text would have grown too large: the status line says so, and Undo
    /// brings back the text from before the run.
    virtual bool runOptimization() = 0;

    /// Marks a long operation (nestable): while one lasts the window takes no user input and
    /// refuses to close, and keepPainted() keeps it drawn.
    virtual void beginLongOperation() = 0;
    virtual void endLongOperation() = 0;

    /// During a long operation: when the last repaint is 100 ms old, repaints the window and
    /// handles pending window-system events other than user input.
    virtual void keepPainted() = 0;

    /// A batch of files begins, or has ended: the runs between add up to its totals.
    virtual void batchStarts() {}
    virtual void batchEnds() {}
};

/// Holds a long operation of the window for its own lifetime.
class LongOperation
{
public:
    explicit LongOperation(DocumentWindow &window) : m_window(window)
    {
        m_window.beginLongOperation();
    }
    ~LongOperation() { m_window.endLongOperation(); }
    LongOperation(const LongOperation &) = delete;
    LongOperation &operator=(const LongOperation &) = delete;

private:
    DocumentWindow &m_window;
};

} // namespace app
