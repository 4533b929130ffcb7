#pragma once

namespace cli {

/// On SIGINT, SIGTERM and SIGHUP the program deletes the temporary files of the saves under
/// way (engine::removeTemporaryFiles) and exits with status 128 + the signal's number. A
/// rewrite in place under way first stops and puts the file's old content back.
/// SIGXFSZ is ignored, so that exceeding the file size limit is a failed write like any other.
void removeTemporaryFilesOnInterrupt();

} // namespace cli
