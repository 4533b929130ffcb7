#pragma once

namespace cli {

/// On SIGINT, SIGTERM and SIGHUP the program deletes the temporary files of the saves under
/// way (engine::removeTemporaryFiles) and exits with status 128 + the signal's number. An
/// in-place rewrite already under way keeps its backup copy, which then holds the old text.
/// SIGXFSZ is ignored, so that exceeding the file size limit is a failed write like any other.
void removeTemporaryFilesOnInterrupt();

} // namespace cli
