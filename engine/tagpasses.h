#pragma once

#include <string>

namespace engine {

class OptionSet;

/// Rewrites one line as a whole: the strong, em and blockquote substitutions, the replacement
/// table row by row, the left trim, the deletion of closing p, li and font tags and the
/// &nbsp; substitution, each under its switch and in that order. Reads the switches and the
/// table when called.
void applyTagPasses(std::string &line, const OptionSet &options);

} // namespace engine
