#pragma once

#include "options.h"
#include "textencoding.h"

namespace engine {

/// The options for a run on a document in `encoding`: the switches, and the
/// replacement table's find and replacement texts, held as Windows-1251, turned into that
/// encoding (the same characters in UTF-8 for a UTF-8 document, so a Cyrillic row finds and
/// writes UTF-8 text). ASCII texts and every text for a Windows-1251 document stay byte for
/// byte; the marks stay as they are, since only their blankness counts.
Options optionsForEncoding(Options options, TextEncoding encoding);

/// False when optionsForEncoding gives the same options in either encoding: every text of the
/// table is ASCII.
bool encodingChangesOptions(const Options &options);

} // namespace engine
