#pragma once

namespace app {

/// The application's name ("Quorvel", the caption of its boxes), version and desktop entry.
void nameProgram();

} // namespace app
