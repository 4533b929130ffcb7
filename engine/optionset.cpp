/*
 * Copies a live option set into a plain value that later changes to the source don't reach.
 */
#include "optionset.h"

namespace engine {

PlainOptionSet snapshotOf(const OptionSet &options)
{
    PlainOptionSet snapshot;
    for (std::size_t i = 0; i < kSwitchCount; ++i)
        snapshot.switches[i] = options.isOn(static_cast<Switch>(i));
    // Drops the default blank row; otherwise two rows would become three.
    snapshot.rows.clear();
    const std::size_t rows = options.replacementRowCount();
    for (std::size_t i = 0; i < rows; ++i)
        snapshot.rows.push_back(options.replacementRow(i));
    return snapshot;
}

} // namespace engine
