#include "errortext.h"

#include "engine/filefault.h"

namespace cli {

std::string escapedForReport(std::string_view text)
{
    static constexpr char kHexDigits[] = "0123456789abcdef";
    std::string shown;
    shown.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '\\':
            shown += "\\\\";
            continue;
        case '\n':
            shown += "\\n";
            continue;
        case '\r':
            shown += "\\r";
            continue;
        case '\t':
            shown += "\\t";
            continue;
        default:
            break;
        }
        if (byte < 0x20 || byte == 0x7f) {
            shown += "\\x";
            shown += kHexDigits[byte >> 4];
            shown += kHexDigits[byte & 0xf];
        } else {
            shown += c;
        }
    }
    return shown;
}

std::string fileFailureText(engine::FileError::Kind kind, const std::string &path, int fault)
{
    std::string text = engine::FileError(kind, path).what();
    if (fault != 0)
        text += ": " + engine::faultReason(fault);
    return text;
}

std::string errorLine(std::string_view message)
{
    return "quorvel-cli: " + escapedForReport(message) + "\n";
}

} // namespace cli
