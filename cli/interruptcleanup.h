#pragma once

namespace cli {

/// On SIGINT, SIGTERM and SIGHUP the program deletes the temporary files of the saves under
/// way (files::removeTemporaryFiles) and exits with status 128 + the signal's number. A
/// rewrite in place under way first stops and puts the file's old content back.
/// A SIGBUS raised by reading a mapped input that another process cut short ends the program
/// the same way, with "Cannot read file <path>: it was cut short while being read" on standard
/// error and status 1; the input and every old output are left whole.
/// SIGXFSZ is ignored, so that exceeding the file size limit is a failed write like any other.
void removeTemporaryFilesOnInterrupt();

} // namespace cli
