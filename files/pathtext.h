#pragma once

#include <string_view>

namespace files {

/// The folder part of a path, up to and including its last "/"; empty when it has none.
constexpr std::string_view folderOfPath(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
}

} // namespace files
