#pragma once

#include "engine/outputsink.h"

#include <string>
#include <string_view>

namespace cli {

/// How a save writes the breaks between lines.
enum class LineEndings {
    /// Every break as CR LF, as the desktop program saves.
    CrLf,
    /// A file that holds no CR (keepsLfBreaks) is written with LF; every other with CR LF.
    Keep,
};

/// True when a file keeps LF line ends under --line-endings keep: it holds no CR, so each of
/// its breaks, if it has any, is a lone LF.
bool keepsLfBreaks(std::string_view bytes);

/// `text` with each CR LF written as LF.
void writeLfBreaks(std::string &text);

/// A run's output passed on to `target` with each CR LF written as LF. finish() passes on a CR
/// held back at the end of the last piece.
class LfSink final : public engine::OutputSink
{
public:
    explicit LfSink(engine::OutputSink &target) : m_target(target) {}

    void write(std::string_view bytes) override;
    void restart() override;
    void finish();

private:
    engine::OutputSink &m_target;
    std::string m_piece;
    bool m_heldCr = false; // the last piece ended with a CR, not passed on yet
};

} // namespace cli
