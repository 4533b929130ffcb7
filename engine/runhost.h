#pragma once

#include <chrono>
#include <string_view>

namespace engine {

class DocumentLines;

/// What a run needs of the window that hosts it. The command line implements it with no
/// effects; the main window with its editor, status line and commands.
class RunHost
{
public:
    virtual ~RunHost() = default;

    /// Gives the editor the keyboard focus.
    virtual void focusEditor() {}

    /// Turns the undo-of-a-run command pair on or off.
    virtual void setUndoEnabled(bool) {}

    /// Writes the undo snapshot of the document before the run. Throws FileError when it
    /// cannot be written, which stops the run before anything changes.
    virtual void writeSnapshot(const DocumentLines &) {}

    /// Status line text, Windows-1251 bytes.
    virtual void setStatusText(std::string_view) {}

    /// Called once per step of the line loop before the line is handled; by default shows
    /// the progress text.
    virtual void showProgress(int lineCount, int index);

    /// The wall clock, read at the start and at the end of a run.
    virtual std::chrono::system_clock::time_point now() { return std::chrono::system_clock::now(); }
};

} // namespace engine
