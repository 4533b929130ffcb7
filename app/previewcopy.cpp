/*
 * Writes the edited page to a preview file that a browser can open. The copy lies elsewhere than
 * the document, so writePreviewCopy has folderUrl turn the document's folder into a URL and
 * withBaseHref insert it as a base tag, which keeps relative links working. Tags are found by a
 * simple scan, not by a full HTML parse.
 */
#include "previewcopy.h"

#include "engine/documentlines.h"
#include "engine/textencoding.h"
#include "files/atomicfile.h"
#include "files/fileerror.h"
#include "files/pathtext.h"

#include <cctype>

namespace app {

namespace {

char lowered(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether `text` at `at` starts the tag `<name` (ASCII case ignored) followed by a blank, ">"
// or "/".
bool isTagAt(std::string_view text, std::size_t at, std::string_view name)
{
    if (at + 1 + name.size() > text.size() || text[at] != '<')
        return false;
    // Only the text is lowered, so `name` must be given in lower case.
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (lowered(text[at + 1 + i]) != name[i])
            return false;
    }
    const std::size_t after = at + 1 + name.size();
    if (after == text.size())
        return true;
    // Keeps longer names apart: "<basefont" has an "f" here and is no base tag.
    const char next = text[after];
    return next == '>' || next == '/' || next == ' ' || next == '\t' || next == '\r' ||
           next == '\n' || next == '\f';
}

bool hasBaseTag(std::string_view page)
{
    for (std::size_t at = page.find('<'); at != std::string_view::npos;
         at = page.find('<', at + 1)) {
        if (isTagAt(page, at, "base"))
            return true;
    }
    return false;
}

// Where the base tag goes; see withBaseHref.
std::size_t basePlace(std::string_view page)
{
    // A byte-order mark tells the browser the encoding only as the very first bytes.
    std::size_t place =
        page.starts_with(engine::kUtf8ByteOrderMark) ? engine::kUtf8ByteOrderMark.size() : 0;
    // Steps past the doctype and the html tag and stops behind the head tag; another tag ends the
    // walk at the place reached. In "<!DOCTYPE html><html><body>" that is 15 + 6 = 21, just before
    // the body. A tag ahead of the doctype would switch browsers to quirks mode.
    std::size_t at = page.find('<');
    while (at != std::string_view::npos) {
        if (page.substr(at, 4) == "<!--") {
            const std::size_t end = page.find("-->", at + 4);
            if (end == std::string_view::npos)
                return place;
            // A comment is skipped without moving `place`.
            at = page.find('<', end + 3);
            continue;
        }
        const bool head = isTagAt(page, at, "head");
        const bool html = isTagAt(page, at, "html");
        const bool doctype = isTagAt(page, at, "!doctype");
        if (!head && !html && !doctype)
            return place;
        const std::size_t end = page.find('>', at);
        if (end == std::string_view::npos)
            return place;
        place = end + 1;
        if (head)
            return place;
        at = page.find('<', place);
    }
    return place;
}

} // namespace

std::string folderUrl(std::string_view folder)
{
    static constexpr char kHexDigits[] = "0123456789ABCDEF";
    std::string url = "file://";
    // Works byte by byte: a space (0x20) becomes "%20", and a quote is escaped too, so it cannot
    // end the href attribute.
    for (const char c : folder) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) != 0 || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            url += c;
            continue;
        }
        url += '%';
        url += kHexDigits[byte >> 4];
        url += kHexDigits[byte & 0xf];
    }
    return url;
}

std::string withBaseHref(std::string_view page, std::string_view baseUrl)
{
    if (baseUrl.empty() || hasBaseTag(page))
        return std::string(page);
    const std::size_t place = basePlace(page);
    std::string copy;
    // The fixed parts of the tag take 14 characters, so 16 is enough.
    copy.reserve(page.size() + baseUrl.size() + 16);
    copy.append(page.substr(0, place));
    copy.append("<base href=\"").append(baseUrl).append("\">");
    copy.append(page.substr(place));
    return copy;
}

void writePreviewCopy(const engine::DocumentLines &document, const std::string &documentPath,
                      const std::string &previewPath)
{
    std::string copy = document.text();
    // A document without a file has no folder to point at and is copied unchanged.
    if (!documentPath.empty())
        copy = withBaseHref(copy, folderUrl(files::folderOfPath(documentPath)));
    int fault = 0;
    if (!files::writeFileAtomically(previewPath, copy, &fault))
        throw files::FileError(files::FileError::Kind::Create, previewPath, fault);
}

} // namespace app
