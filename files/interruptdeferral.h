#pragma once

namespace files {

// An interrupt must not cut a rewrite in place short: the file would be left half new, and in
// a read-only folder nothing else holds its old text. A program that ends on SIGINT and the
// like lets its handler ask deferInterrupt() first. While rewrites in place are under way the
// signal is only noted: each of them stops at its next step before its commit and puts the
// old content back, and the last one to end calls the action given to setInterruptAction.

/// What ends the program after a deferred interrupt; called with the signal's number.
void setInterruptAction(void (*action)(int signal));

/// For a signal handler (async-signal-safe): notes `signal`, and returns true when a rewrite
/// in place is under way, which calls the action once it has ended; false when the handler
/// must act itself.
bool deferInterrupt(int signal) noexcept;

/// For a rewrite in place, before its first change to the file: false, and nothing may be
/// changed, when an interrupt is waiting. Every true is matched by endRewrite().
bool beginRewrite() noexcept;

/// True when an interrupt waits: a rewrite under way stops and puts the old content back.
bool interruptPending() noexcept;

/// Ends a rewrite begun by beginRewrite(); the last to end runs a waiting interrupt's action.
void endRewrite() noexcept;

} // namespace files
