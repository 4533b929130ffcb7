#pragma once

#include <string>
#include <vector>

namespace cli {

/// The folders above an output file, once the missing ones are made.
struct FoldersAbove
{
    /// The folders to flush, besides the file's own, for the names of the folders on the way
    /// to it to last: the folder that holds each of them that this run made, whichever of its
    /// tasks made it. A folder that was there already holds no new name and is left alone.
    std::vector<std::string> newEntriesIn;
    /// True when this run made the file's own folder itself (its mkdir succeeded, for this
    /// task or another): no file is there that this run has not written, unless another
    /// program has made one since.
    bool ownMadeByThisRun = false;
};

/// Makes the folders missing above the output file `path`. A failure to make a folder shows
/// when the file is written into it.
FoldersAbove makeFoldersAbove(const std::string &path);

} // namespace cli
