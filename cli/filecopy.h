#pragma once

#include "filetask.h"

namespace cli {

/// A copy (FileTask::copies) up to the moment it takes the output file's place: the input's
/// bytes written beside the output file, with the input's permission bits (no set-user-ID,
/// set-group-ID or sticky bit) and modification time, for a batch to commit with the others.
/// An output file of the input's size and modification time is up to date and left alone. A
/// link in the input's place is not followed. A failure leaves the output file as it was.
PreparedFile prepareCopy(const FileTask &task);

} // namespace cli
