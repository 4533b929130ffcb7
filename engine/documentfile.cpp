/*
 * Moves a document between disk and its blocks, turning a failed read or write into a FileError
 * that carries the path.
 */
#include "documentfile.h"

#include "atomicfile.h"
#include "documentlines.h"
#include "fileerror.h"
#include "textblocks.h"

namespace engine {

void loadDocument(DocumentLines &document, const std::string &path)
{
    std::optional<std::string> bytes = readWholeFile(path);
    // Thrown before setBlocks(), so the document keeps its old text.
    if (!bytes)
        throw FileError(FileError::Kind::Open, path);
    document.setBlocks(splitIntoBlocks(*bytes));
}

void saveDocument(const DocumentLines &document, const std::string &path)
{
    if (!writeFileAtomically(path, document.text()))
        throw FileError(FileError::Kind::Create, path);
}

} // namespace engine
