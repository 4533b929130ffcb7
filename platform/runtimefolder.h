#pragma once

#include <QProcessEnvironment>

#include <string>

namespace platform {

/// The folder for the user's runtime files ($XDG_RUNTIME_DIR) while the program runs. Qt asks
/// for it at start-up and, when the variable is unset, prints a warning and makes
/// /tmp/runtime-USER, which nothing then uses. Without the variable (unset, or not an absolute
/// path), this names one of the program's own: `privateFolder` when it is a folder of this
/// user with no rights for others (the work folder outside portable mode), otherwise a new
/// private folder in the temporary folder, removed again when the program exits (unless
/// something was left in it). Call it before the application object, while no other thread
/// runs.
void nameRuntimeFolder(const std::string &privateFolder);

/// The environment as the user started the program, for the programs it starts: without a
/// runtime folder that nameRuntimeFolder() named.
QProcessEnvironment userEnvironment();

} // namespace platform
