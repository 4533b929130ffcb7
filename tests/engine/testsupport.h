#pragma once

#include "engine/optimizationrun.h"
#include "engine/options.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace testsupport {

/// Options with exactly the given switches on and the given table rows.
inline engine::Options optionsWith(std::initializer_list<engine::Switch> on,
                                   std::vector<engine::ReplacementRow> rows = {{}})
{
    engine::Options options;
    for (engine::Switch s : on)
        options.set(s, true);
    options.rows = std::move(rows);
    return options;
}

/// Records the steps a run reports as "count{index}".
struct ProgressRecorder
{
    std::vector<std::string> steps;

    engine::RunProgress callback()
    {
        return [this](int count, int index) {
            steps.push_back(std::to_string(count) + "{" + std::to_string(index) + "}");
        };
    }
};

} // namespace testsupport
