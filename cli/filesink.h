#pragma once

#include "engine/outputsink.h"
#include "files/atomicfile.h"

#include <string>
#include <utility>

namespace cli {

/// A run's output streamed into the save of a file, which commit() then puts in place.
class FileSink final : public engine::OutputSink
{
public:
    /// Starts the save of the file at `path`, shown as `shownPath` in its failures;
    /// failed() tells whether it could start.
    /// `lock`, when given, is that of the file at `path`, and `existing` what is known of it,
    /// as files::PendingSave takes them.
    FileSink(std::string path, std::string shownPath,
             files::LinkAtEnd linkAtEnd = files::LinkAtEnd::Follow,
             const files::FileLock *lock = nullptr,
             files::ExistingFile existing = files::ExistingFile::LookFirst);

    bool failed() const { return m_save.failed(); }
    /// Why the save failed: an errno value or files::kNotRegularFile.
    int fault() const { return m_save.fault(); }

    /// True when the file's own bytes are rewritten rather than replaced by a rename.
    bool inPlace() const { return m_save.inPlace(); }

    /// Throws "Cannot create file PATH: REASON" (std::runtime_error) when the bytes cannot be
    /// written.
    void write(std::string_view bytes) override;
    void restart() override;

    bool commit() { return m_save.commit(); }

    /// The output will hold about `bytes` (PendingSave::expectBytes).
    void expectBytes(std::uint64_t bytes) { m_save.expectBytes(bytes); }

    /// The save, for committing it later or together with others; the sink is done.
    files::PendingSave takeSave() { return std::move(m_save); }

private:
    [[noreturn]] void fail() const;

    const std::string m_path;
    const std::string m_shownPath;
    const files::LinkAtEnd m_linkAtEnd;
    const files::FileLock *m_lock;
    const files::ExistingFile m_existing;
    files::PendingSave m_save;
};

} // namespace cli
