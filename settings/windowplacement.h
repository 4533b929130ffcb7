#pragma once

#include <cstdint>
#include <optional>

namespace settings {

class SettingsSource;
class SettingsStore;

/// Where the main window was when it last closed: its frame's top left corner, its size and
/// whether it was maximized (the place and size are then those it goes back to).
struct WindowPlacement
{
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool maximized = false;

    bool operator==(const WindowPlacement &) const = default;
};

/// The stored placement (keys WindowLeft, WindowTop, WindowWidth, WindowHeight,
/// WindowMaximized); nothing unless all four numbers parse and the width and height are above
/// 0. Only reads.
std::optional<WindowPlacement> readWindowPlacement(const SettingsSource &source);

/// Stores the five keys; throws SettingsError as the store does.
void storeWindowPlacement(SettingsStore &store, const WindowPlacement &placement);

} // namespace settings
