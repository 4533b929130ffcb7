#include "tableencoding.h"

namespace engine {

Options optionsForEncoding(Options options, TextEncoding encoding)
{
    if (encoding == TextEncoding::Windows1251)
        return options;
    for (ReplacementRow &row : options.rows) {
        row.find = windows1251ToUtf8(row.find);
        row.replacement = windows1251ToUtf8(row.replacement);
    }
    return options;
}

} // namespace engine
