#pragma once

#include "userprompts.h"

#include <QString>

#include <exception>
#include <utility>

namespace platform {

/// Runs a command handler the way the program's top-level error report does: an exception
/// that escapes it ends the command at the failing step and is shown in the error box as its
/// text followed by "." (and the system's reason on a second line, see errorBoxText); what the
/// earlier steps did stands. Returns false when it failed.
template <typename Handler> bool runGuarded(UserPrompts &prompts, Handler &&handler)
{
    try {
        std::forward<Handler>(handler)();
        return true;
    } catch (const std::exception &error) {
        prompts.errorBox(errorBoxText(error));
        return false;
    }
}

} // namespace platform
