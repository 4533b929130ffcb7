#pragma once

#include <string>
#include <string_view>

namespace engine {
class DocumentLines;
}

namespace files {

using engine::DocumentLines;

/// The file's bytes, read under the file's lock (lockFile), after the old text of a rewrite in
/// place cut short by a crash is put back (restoreInterruptedRewrite). Throws FileError
/// "Cannot open file" when the file cannot be read or that old text cannot be put back.
std::string readDocumentFile(const std::string &path);

/// Replaces the document's text by the file's bytes. Throws FileError "Cannot open file"
/// before touching the document when the file cannot be read.
void loadDocument(DocumentLines &document, const std::string &path);

/// Writes the document's text with CR LF breaks (a final break only when the text ends
/// with one), replacing the file atomically. Throws FileError "Cannot create file".
void saveDocument(const DocumentLines &document, const std::string &path);

/// Writes `bytes` as they are, replacing the file atomically, as saveDocument does a
/// document's text. Safe to call on any thread.
void saveText(std::string_view bytes, const std::string &path);

} // namespace files
