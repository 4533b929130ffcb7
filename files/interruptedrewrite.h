#pragma once

#include <string>

namespace files {

/// Puts back the old content of a file whose rewrite in place was cut short by a crash: the
/// backup that the rewrite left beside it (backupPathFor) holds that content whole, as it is
/// flushed before the file's first byte changes, while the file itself may be half new. The
/// content is copied back and flushed, then the backup removed. A backup that is not this
/// process's user's nor the file's owner's is left alone, as another user could have planted
/// it. New content that a save by rename left beside the file (replacementPathFor), linked
/// but not yet renamed when the program was killed, is removed. Call it holding the file's
/// lock (lockFile), before reading the file.
/// Returns 0 when nothing was left or the old content is back; else the fault, with `backup`
/// set to the backup's path, which is then left as it is.
int restoreInterruptedRewrite(const std::string &path, std::string &backup);

/// The path of the backup that a rewrite in place of the file at `path`, cut short by a crash,
/// left beside it; empty when there is none.
std::string interruptedRewriteBackup(const std::string &path);

} // namespace files
