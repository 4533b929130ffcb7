#pragma once

#include "linetally.h"

#include "engine/outputsink.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace cli {

/// A run's output compared, as it comes, with the bytes it would replace: while it is the same
/// as their beginning nothing reaches `target`; at the first byte that differs, the bytes in
/// common and everything after go to `target`, and the lines passed on are counted (unless
/// asked not to). Call finish() at the end.
class ChangeDetectingSink final : public engine::OutputSink
{
public:
    /// Counts the lines passed on only with `countsLines`.
    ChangeDetectingSink(std::string_view original, engine::OutputSink &target,
                        bool countsLines = true)
        : m_original(original), m_target(target), m_countsLines(countsLines)
    {}

    void write(std::string_view bytes) override;
    void restart() override;

    /// An output shorter than the original goes to `target` now; so does an output equal to
    /// it when `evenUnchanged`.
    void finish(bool evenUnchanged);

    /// Whether the output differs from the original.
    bool changed() const { return m_changed; }
    /// The bytes of the output so far.
    std::uint64_t size() const { return m_size; }
    /// The lines passed on to `target`.
    std::uint64_t linesPassedOn() const { return m_lines.lines(); }

private:
    void passOn();
    void pass(std::string_view bytes);

    const std::string_view m_original;
    engine::OutputSink &m_target;
    const bool m_countsLines;
    std::uint64_t m_size = 0;
    LineTally m_lines;
    bool m_passedOn = false;
    bool m_changed = false;
};

} // namespace cli
