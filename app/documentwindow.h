#pragma once

class QString;

/// What the file commands and the run host need of the main window: its command state,
/// status line, current file name, AutoStart switch and the optimization run.
class DocumentWindow
{
public:
    virtual ~DocumentWindow() = default;

    /// The Save pair's state, the document's modified flag.
    virtual bool isSavePairEnabled() const = 0;

    /// Switches `menuFileSave` and `btnFileSave` together.
    virtual void setSavePairEnabled(bool on) = 0;

    /// Switches `menuUndo` and `btnUndo` together.
    virtual void setUndoPairEnabled(bool on) = 0;

    /// The status line's one text field.
    virtual void setStatusText(const QString &text) = 0;

    /// Full path of the document's file, "Untitled" while it belongs to none.
    virtual QString currentFileName() const = 0;

    /// Sets the current file name and shows " " followed by it in the status line.
    virtual void SetCurrentFileName(const QString &name) = 0;

    /// Gives the editor the keyboard focus.
    virtual void focusEditor() = 0;

    /// The AutoStart check box's state.
    virtual bool isAutoStartOn() const = 0;

    /// One optimization run over the document, returning when it is complete.
    virtual void OptimizationRun() = 0;

    /// Marks a long operation (nestable): while one lasts the window takes no user input and
    /// refuses to close, and keepPainted() keeps it drawn.
    virtual void beginLongOperation() = 0;
    virtual void endLongOperation() = 0;

    /// During a long operation: when the last repaint is 100 ms old, repaints the window and
    /// handles pending window-system events other than user input.
    virtual void keepPainted() = 0;

    /// Whether keepPainted() would repaint now.
    virtual bool isRepaintDue() const = 0;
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
