#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace cli {

/// A shell pattern for the paths a folder walk finds, relative to the walked folder ("sub/a.htm").
/// `*` is any run of bytes within one name, `?` one byte, `[...]` one byte of a set (ranges
/// "a-z", "!" or "^" first for the bytes not in it, "]" first for itself), `\` takes the next
/// byte as it is, and a whole name `**` stands for any number of folders. A pattern holding a
/// "/" (other than at its end) is matched against the whole relative path, a leading "/" only
/// saying so; one without is matched against the last name, so that it applies at any depth.
/// A pattern ending in "/" matches folders only.
class PathGlob
{
public:
    /// The pattern `text`; throws UsageError ("invalid pattern 'TEXT': REASON") when it is
    /// empty, holds a "[" without its "]" or a range whose ends are reversed, or ends with a
    /// lone "\". `caseFold` matches ASCII letters in either case.
    explicit PathGlob(std::string_view text, bool caseFold = false);

    /// True when `relativePath` (names joined by "/", no "/" at either end) matches; a folder's
    /// path when `isFolder`.
    bool matches(std::string_view relativePath, bool isFolder) const;

    const std::string &text() const { return m_text; }

private:
    bool matchesFrom(std::size_t segment, const std::vector<std::string_view> &names,
                     std::size_t name) const;

    std::string m_text;
    std::vector<std::string> m_segments;
    bool m_wholePath = false;
    bool m_foldersOnly = false;
    bool m_caseFold = false;
};

/// True when `name` (one name, no "/") matches the single-name pattern `pattern`, which
/// PathGlob has checked.
bool nameMatches(std::string_view pattern, std::string_view name, bool caseFold);

} // namespace cli
