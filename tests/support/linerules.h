#pragma once

// The whole-line tag passes and the inline scanner on one line with plain options, outside a
// run: the rules are worked out of the options for each call, and the line may grow without
// limit. A run works them out once and gives each line its room.

#include "engine/inlinescanner.h"
#include "engine/options.h"
#include "engine/runrules.h"
#include "engine/scanstate.h"
#include "engine/tagpasses.h"

#include <string>

namespace testsupport {

/// engine::applyTagPasses under `options`, with no limit on the line's size.
inline void applyTagPasses(std::string &line, const engine::Options &options)
{
    engine::LineRoom room;
    engine::applyTagPasses(line, engine::RunRules(options), room);
}

/// engine::scanLine under `options`.
inline void scanLine(std::string &line, engine::ScanState &state, const engine::Options &options)
{
    engine::scanLine(line, state, engine::RunRules(options));
}

} // namespace testsupport
