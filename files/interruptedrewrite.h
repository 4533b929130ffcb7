#pragma once

#include <string>
#include <sys/stat.h>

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
/// set to the backup's path, which is then left as it is. `itself`, when given, is the status of
/// the file that `path` names, known to be no link (FileLock::namedItself), which spares
/// looking at it again. `*putBack`, when given, tells whether old content was put back, which
/// changes the file's length and time.
int restoreInterruptedRewrite(const std::string &path, std::string &backup,
                              const struct stat *itself = nullptr, bool *putBack = nullptr);

/// The path of the backup that a rewrite in place of the file at `path`, cut short by a crash,
/// left beside it; empty when there is none.
/// `itself` as for restoreInterruptedRewrite.
std::string interruptedRewriteBackup(const std::string &path, const struct stat *itself = nullptr);

} // namespace files
