#include "filesink.h"

#include "engine/fileerror.h"

namespace cli {

FileSink::FileSink(std::string path) : m_path(std::move(path)), m_save(m_path) {}

void FileSink::fail() const
{
    throw engine::FileError(engine::FileError::Kind::Create, m_path);
}

void FileSink::write(std::string_view bytes)
{
    if (!m_save.write(bytes))
        fail();
}

void FileSink::restart()
{
    m_save.abort();
    m_save = engine::PendingSave(m_path);
    if (m_save.failed())
        fail();
}

} // namespace cli
