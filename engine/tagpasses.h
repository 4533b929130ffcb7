#pragma once

#include <string>

namespace engine {

class OptionSet;
struct RunRules;

/// Rewrites one line as a whole: the strong, em and blockquote substitutions, the replacement
/// table row by row, the left trim, the deletion of closing p, li and font tags and the
/// &nbsp; substitution, each under its switch and in that order.
void applyTagPasses(std::string &line, const RunRules &rules);

/// The same, reading the switches and the table when called.
void applyTagPasses(std::string &line, const OptionSet &options);

} // namespace engine
