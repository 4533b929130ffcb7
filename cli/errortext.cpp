/*
 * Turns messages and file errors into text for reports and standard error. The escaping works one
 * byte at a time into the caller's buffer, and the string version and the error line are built on
 * it.
 */
#include "errortext.h"

#include "files/filefault.h"

namespace cli {

std::size_t escapeForReport(char c, char *shown) noexcept
{
    static constexpr char kHexDigits[] = "0123456789abcdef";
    const auto byte = static_cast<unsigned char>(c);
    // 0 means that no letter escape applies; a NUL byte gets 0 here too and goes on to the
    // hexadecimal form, \x00.
    const char named = c == '\\' ? '\\' : c == '\n' ? 'n' : c == '\r' ? 'r' : c == '\t' ? 't' : 0;
    if (named != 0) {
        shown[0] = '\\';
        shown[1] = named;
        return 2;
    }
    // Byte 0x1b becomes \x1b: the high four bits give the 1, the low four the b.
    if (byte < 0x20 || byte == 0x7f) {
        shown[0] = '\\';
        shown[1] = 'x';
        shown[2] = kHexDigits[byte >> 4];
        shown[3] = kHexDigits[byte & 0xf];
        return 4;
    }
    shown[0] = c;
    return 1;
}

std::string escapedForReport(std::string_view text)
{
    std::string shown;
    shown.reserve(text.size());
    char escaped[kMostEscapedBytes];
    for (const char c : text)
        shown.append(escaped, escapeForReport(c, escaped));
    return shown;
}

std::string fileFailureText(files::FileError::Kind kind, const std::string &path, int fault)
{
    std::string text = files::FileError(kind, path).what();
    if (fault != 0)
        text += ": " + files::faultReason(fault);
    return text;
}

std::string errorLine(std::string_view message)
{
    return kErrorLinePrefix + escapedForReport(message) + "\n";
}

} // namespace cli
