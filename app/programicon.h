#pragma once

#include <QIcon>

namespace app {

/// The program's own icon, the one installed in the icon theme, in every size it ships
/// (16 to 256 pixels): the window icon.
QIcon programIcon();

} // namespace app
