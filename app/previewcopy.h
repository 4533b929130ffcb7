#pragma once

#include <string>
#include <string_view>

namespace engine {
class DocumentLines;
}

namespace app {

/// `page` with `<base href="FOLDER_URL">` added, so that a copy of it kept elsewhere finds its
/// relative pictures, style sheets and links in its own folder. The tag goes right after the
/// opening <head> tag, else after <html>, else after a <!DOCTYPE ...> (which must stay first),
/// else at the very start (after a UTF-8 byte-order mark, which must stay first); comments are
/// passed over, and the search stops at the first other
/// tag. A page that has a <base> tag of its own is returned as it is, as is any page when
/// `folderUrl` is empty.
std::string withBaseHref(std::string_view page, std::string_view folderUrl);

/// The file URL of a folder given as file-system bytes ending with "/": "file://" and the
/// path with every byte other than letters, digits, "/", "-", ".", "_" and "~" percent-encoded,
/// so that it reads the same in any encoding of the page.
std::string folderUrl(std::string_view folder);

/// Writes the preview copy of `document` to `previewPath` (document file format), replacing
/// an earlier one atomically. With `documentPath` non-empty, the copy gets the base of that
/// file's folder (withBaseHref); the document itself is untouched. Throws files::FileError
/// "Cannot create file" when it cannot be written.
void writePreviewCopy(const engine::DocumentLines &document, const std::string &documentPath,
                      const std::string &previewPath);

} // namespace app
