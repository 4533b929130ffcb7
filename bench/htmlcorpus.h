#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace bench {

/// Realistic Windows-1251 HTML pages, one after another, of at least `targetBytes` bytes:
/// tables with quoted layout attributes, font tags with face, paragraphs, comments, scripts
/// and styles over several lines, &nbsp;, indentation, tags broken over two lines, blank lines,
/// Cyrillic text, LF and CR LF line ends. The same seed gives the same bytes.
std::string generateCorpus(std::size_t targetBytes, std::uint32_t seed);

/// One line of about `targetBytes` bytes holding `tagCount` tags: the worst case of a page
/// written without line breaks. The same seed gives the same bytes.
std::string generateDenseLine(std::size_t targetBytes, std::size_t tagCount, std::uint32_t seed);

} // namespace bench
