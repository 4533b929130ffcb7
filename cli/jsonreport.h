#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

namespace cli {

struct BatchTotals;
struct FileOutcome;

/// A report a program can read, as JSON Lines: one object per file as it finishes, then one
/// summary object. Each object is one line, flushed when written. A path or text that is
/// valid UTF-8 is written as {"text": ...}, any other as {"bytes": BASE64}.
class JsonReport
{
public:
    explicit JsonReport(std::ostream &out) : m_out(out) {}

    /// {"type": "file", "path", "settings" (the settings file the file's options came from,
    /// null when none was read), "status" (changed, unchanged, would-change, skipped, failed),
    /// and for a file read "encoding", "encoding_rule", "bytes_before", "bytes_after",
    /// "measure_before", "measure_after" (every line counted with CR LF), "saved_percent"
    /// (of the measure), "lines_before", "lines_after", "hazards" (a list of {"name", "line",
    /// "column", "rule"}), "rules" (each rule that acted, with "rule", "bytes" of the measure it
    /// removed, negative for added, and "count"); for a failure "error"}.
    void file(std::string_view path, const FileOutcome &outcome,
              const std::string *settingsPath = nullptr);

    /// {"type": "summary", "files", "changed", "unchanged", "would_change", "skipped",
    /// "failed", the bytes, measures and per cent of the files done, "hazards": the count
    /// of each kind over the files read, every kind named, and "rules" over the files done}.
    void summary(const BatchTotals &totals);

    /// False once a line could not be written.
    bool good() const;

private:
    std::ostream &m_out;
};

/// `bytes` in base64 (RFC 4648, with padding).
std::string base64(std::string_view bytes);

} // namespace cli
