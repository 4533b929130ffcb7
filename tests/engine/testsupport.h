#pragma once

#include "engine/documentlines.h"
#include "engine/fileerror.h"
#include "engine/optionset.h"
#include "engine/runhost.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace testsupport {

/// Options with exactly the given switches on and the given table rows.
inline engine::PlainOptionSet optionsWith(std::initializer_list<engine::Switch> on,
                                          std::vector<engine::ReplacementRow> rows = {{}})
{
    engine::PlainOptionSet options;
    for (engine::Switch s : on)
        options.set(s, true);
    options.rows = std::move(rows);
    return options;
}

/// A host that records what the run asks of the window.
struct RecordingHost : engine::RunHost
{
    std::vector<std::string> calls;
    std::vector<std::string> statusTexts;
    bool failSnapshot = false;
    std::chrono::system_clock::time_point clock{};
    std::chrono::system_clock::duration tick{};

    void focusEditor() override { calls.push_back("focus"); }
    void setUndoEnabled(bool on) override { calls.push_back(on ? "undo on" : "undo off"); }
    void writeSnapshot(const engine::DocumentLines &) override
    {
        calls.push_back("snapshot");
        if (failSnapshot)
            throw engine::FileError(engine::FileError::Kind::Create, "/snapshot");
    }
    void setStatusText(std::string_view text) override { statusTexts.emplace_back(text); }
    std::chrono::system_clock::time_point now() override
    {
        const auto reading = clock;
        clock += tick;
        return reading;
    }
};

} // namespace testsupport
