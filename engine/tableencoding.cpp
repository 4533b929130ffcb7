#include "tableencoding.h"

#include "lineforecast.h"

namespace engine {

PlainOptionSet optionsForEncoding(const OptionSet &options, TextEncoding encoding)
{
    PlainOptionSet result = snapshotOf(options);
    if (encoding == TextEncoding::Windows1251)
        return result;
    for (ReplacementRow &row : result.rows) {
        row.find = windows1251ToUtf8(row.find);
        row.replacement = windows1251ToUtf8(row.replacement);
    }
    return result;
}

} // namespace engine
