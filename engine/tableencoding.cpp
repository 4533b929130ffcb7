/*
 * Re-encodes the replacement table's texts for a UTF-8 document, and tells whether any text needs
 * it.
 */
#include "tableencoding.h"

#include <algorithm>

namespace engine {

Options optionsForEncoding(Options options, TextEncoding encoding)
{
    if (encoding == TextEncoding::Windows1251)
        return options;
    // Rewrites the by-value parameter alone.
    for (ReplacementRow &row : options.rows) {
        row.find = windows1251ToUtf8(row.find);
        row.replacement = windows1251ToUtf8(row.replacement);
    }
    return options;
}

bool encodingChangesOptions(const Options &options)
{
    const auto ascii = [](const std::string &text) {
        // Where char is signed, bytes from 0x80 up would compare as negative and pass without the
        // cast.
        return std::all_of(text.begin(), text.end(),
                           [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    };
    // An empty table gives false.
    return !std::all_of(options.rows.begin(), options.rows.end(), [&](const ReplacementRow &row) {
        return ascii(row.find) && ascii(row.replacement);
    });
}

} // namespace engine
