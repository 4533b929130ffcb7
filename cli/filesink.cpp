/*
 * Streams a run's output into a pending save and turns a failed write or restart into an
 * exception. A save that could not start in the constructor is reported through failed() instead.
 */
#include "filesink.h"

#include "errortext.h"

#include "files/fileerror.h"

#include <stdexcept>

namespace cli {

FileSink::FileSink(std::string path, std::string shownPath, files::LinkAtEnd linkAtEnd,
                   const files::FileLock *lock, files::ExistingFile existing)
    : m_path(std::move(path)), m_shownPath(std::move(shownPath)), m_linkAtEnd(linkAtEnd),
      m_lock(lock), m_existing(existing),
      m_save(m_path, files::ReadOnlyFolder::RewriteInPlace, m_linkAtEnd, m_lock, m_existing)
{}

void FileSink::fail() const
{
    throw std::runtime_error(
        fileFailureText(files::FileError::Kind::Create, m_shownPath, m_save.fault()));
}

void FileSink::write(std::string_view bytes)
{
    if (!m_save.write(bytes))
        fail();
}

void FileSink::restart()
{
    // What was written so far is dropped, and a new save starts from the same arguments, which the
    // members keep for this.
    m_save.abort();
    m_save = files::PendingSave(m_path, files::ReadOnlyFolder::RewriteInPlace, m_linkAtEnd, m_lock,
                                m_existing);
    if (m_save.failed())
        fail();
}

} // namespace cli
