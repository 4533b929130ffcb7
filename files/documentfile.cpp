/*
 * Moves document text between memory and disk: loading locks, repairs, reads and splits the file,
 * saving hands the text to one atomic write, and faults are thrown as FileError.
 */
#include "documentfile.h"

#include "atomicfile.h"
#include "fileerror.h"
#include "filelock.h"
#include "interruptedrewrite.h"
#include "readablefile.h"

#include "engine/documentlines.h"
#include "engine/textblocks.h"

namespace files {

std::string readDocumentFile(const std::string &path)
{
    // Read whole between two runs' rewrites, and never half rewritten.
    FileLock lock;
    lockFile(path, true, lock);
    std::string backup;
    int fault = restoreInterruptedRewrite(path, backup);
    if (fault != 0)
        throw FileError(FileError::Kind::Open, path, fault);
    // Read only after the restore above, or a crash in mid-rewrite could yield mixed old and new
    // bytes.
    std::optional<std::string> bytes = readWholeFile(path, &fault);
    if (!bytes)
        throw FileError(FileError::Kind::Open, path, fault);
    return std::move(*bytes);
}

void loadDocument(DocumentLines &document, const std::string &path)
{
    // The argument is evaluated first, so a failed read leaves the old blocks.
    document.setBlocks(engine::splitIntoBlocks(readDocumentFile(path)));
}

void saveDocument(const DocumentLines &document, const std::string &path)
{
    saveText(document.text(), path);
}

void saveText(std::string_view bytes, const std::string &path)
{
    int fault = 0;
    if (!writeFileAtomically(path, bytes, &fault))
        throw FileError(FileError::Kind::Create, path, fault);
}

} // namespace files
