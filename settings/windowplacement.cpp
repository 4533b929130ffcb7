/*
 * Keeps the main window's placement as five separate settings keys. Reading is all or nothing: one
 * number that is missing or bad, or a size that is not positive, gives no placement. Only the
 * maximized flag has a fallback, off.
 */
#include "windowplacement.h"

#include "settingsstore.h"

#include <array>
#include <string_view>

namespace settings {

namespace {

constexpr std::string_view kLeftKey = "WindowLeft";
constexpr std::string_view kTopKey = "WindowTop";
constexpr std::string_view kWidthKey = "WindowWidth";
constexpr std::string_view kHeightKey = "WindowHeight";
constexpr std::string_view kMaximizedKey = "WindowMaximized";

// Bypasses readNumber, whose default for a missing or bad value would look just like a stored
// number.
std::optional<std::int32_t> storedNumber(const SettingsSource &source, std::string_view key)
{
    return parseStoredNumber(source.readText(key, ""));
}

} // namespace

std::optional<WindowPlacement> readWindowPlacement(const SettingsSource &source)
{
    const std::array numbers = {storedNumber(source, kLeftKey), storedNumber(source, kTopKey),
                                storedNumber(source, kWidthKey), storedNumber(source, kHeightKey)};
    for (const std::optional<std::int32_t> &number : numbers) {
        if (!number)
            return std::nullopt;
    }
    WindowPlacement placement{*numbers[0], *numbers[1], *numbers[2], *numbers[3],
                              source.readFlag(kMaximizedKey, false)};
    // Only the size is checked; left and top may be negative.
    if (placement.width <= 0 || placement.height <= 0)
        return std::nullopt;
    return placement;
}

void storeWindowPlacement(SettingsStore &store, const WindowPlacement &placement)
{
    // Each call rewrites the file by itself through writeText, and the first one that throws ends
    // the sequence.
    store.writeNumber(kLeftKey, placement.left);
    store.writeNumber(kTopKey, placement.top);
    store.writeNumber(kWidthKey, placement.width);
    store.writeNumber(kHeightKey, placement.height);
    store.writeFlag(kMaximizedKey, placement.maximized);
}

} // namespace settings
