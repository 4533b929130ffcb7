#pragma once

#include "engine/textencoding.h"

#include <QString>
#include <QStringView>

#include <cstddef>
#include <string>
#include <vector>

namespace platform {

/// The pieces of `text` between its `separator`s, each encoded as encodeText does: "a|b" is
/// "a" and "b", "a|" is "a" and "", the empty text is one empty piece. A long text is worked
/// on the shared pool's threads in parts, with the same result.
std::vector<std::string> encodeBlocks(engine::TextEncoding encoding, QStringView text,
                                      QChar separator);

/// The blocks decoded as decodeText does, the first without its first `skipFirst` bytes,
/// joined with `separator`. Many blocks are worked on the shared pool's threads in parts, with
/// the same result.
QString decodeBlocks(engine::TextEncoding encoding, const std::vector<std::string> &blocks,
                     std::size_t skipFirst, QChar separator);

} // namespace platform
