#include "undocopy.h"

#include "files/documentfile.h"

#include <utility>

namespace app {

UndoCopy::UndoCopy(std::string bytes, std::string path)
    // Where no thread can be had, the write waits for finish() and is made there.
    : m_write(std::async(
          std::launch::async | std::launch::deferred,
          [bytes = std::move(bytes), path = std::move(path)] { files::saveText(bytes, path); }))
{}

UndoCopy::~UndoCopy()
{
    if (m_write.valid())
        m_write.wait();
}

void UndoCopy::finish()
{
    if (!m_finished) {
        m_finished = true;
        try {
            m_write.get();
        } catch (...) {
            m_failure = std::current_exception();
        }
    }
    if (m_failure)
        std::rethrow_exception(m_failure);
}

} // namespace app
