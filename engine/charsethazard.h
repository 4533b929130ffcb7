#pragma once

#include "hazard.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class DocumentLines;

/// The first bytes of a document that a charset declaration is looked for in
/// (foreignCharsetDeclaration), its lines joined with CR LF: a window's worth and one byte.
std::string documentHead(const DocumentLines &document);

/// Puts the foreign-charset hazard of the text that begins with `head` among `hazards`, which
/// are in the order of their lines: at the line and column of the declared label, before the
/// hazards of later lines. Nothing when the page declares no foreign charset.
void addForeignCharsetHazard(std::vector<Hazard> &hazards, std::string_view head);

} // namespace engine
