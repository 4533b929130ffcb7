#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace files {

/// A new file beside `folder`'s file `name`: ".NAME.XXXXXX" followed by `suffix`, with NAME cut
/// (at a UTF-8 character boundary) so that the whole name stays within the folder's name
/// limit. The file is created empty with mode 0600, open for reading and writing, and registered
/// until forgetTemporaryFile(), so that removeTemporaryFiles() can delete it when the program is
/// interrupted. Returns the open descriptor and sets `path`, or returns -1 with errno set.
/// `folder` is empty or ends with '/'.
int createTemporaryFile(const std::string &folder, std::string_view name, std::string_view suffix,
                        std::string &path, int &registration);

/// Ends the registration made by createTemporaryFile: the file is renamed, removed or must
/// now be kept. Ignores -1.
void forgetTemporaryFile(int registration);

/// How many temporary files may be registered at once: beyond that, a file is created but not
/// deleted by removeTemporaryFiles().
std::size_t temporaryFileCapacity();

/// Deletes every registered temporary file, those that other threads are making included (it
/// waits for them), and makes every later createTemporaryFile() fail, so that none is left:
/// for the end of the program. Async-signal-safe: for
/// signal handlers.
void removeTemporaryFiles() noexcept;

} // namespace files
