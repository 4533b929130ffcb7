#pragma once

#include "pathglob.h"

#include "files/folderhandle.h"
#include "files/folderlisting.h"

#include <cstddef>
#include <memory>
#include <set>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace cli {

/// What a folder walk takes.
struct WalkRules
{
    /// The names of the files to optimize; empty takes "*.htm" and "*.html" in any letter case.
    std::vector<PathGlob> includes;
    /// The files and folders left out, matched against their paths below the walked folder; a
    /// folder left out is not walked.
    std::vector<PathGlob> excludes;
    /// Hidden files and folders (their names start with "."; .git, .svn and .hg among them)
    /// are walked too.
    bool hidden = false;
    /// Links to files and folders are followed, as long as they lead to a place inside one of
    /// the walked folders; without it, links are left out.
    bool followLinks = false;
    /// The files that match no include are listed too, as others.
    bool others = false;
};

/// One file a walk found.
struct WalkedFile
{
    /// The walked folder as named, then the names below it.
    std::string path;
    /// Those names: where the file's result goes below an output folder.
    std::string belowRoot;
    /// False for a file that matches no include (WalkRules::others).
    bool optimized = true;
    /// Where the file's bytes are: below the walked folder `placeRoot` (an index into the
    /// walker's folders), `place`; `belowRoot` itself unless a followed link leads elsewhere.
    std::size_t placeRoot = 0;
    std::string place;
    /// The listing of the folder the file was found in, for a file there itself (no link).
    std::shared_ptr<const files::FolderListing> listing = nullptr;
};

/// Walks folders as fd and rg do: through descriptors, a folder opened from its parent without
/// following a link (unless WalkRules::followLinks), each folder's files in byte order before
/// its subfolders in byte order. A folder named itself may be a link; links found below it
/// never lead out of the named folders, and a folder reached twice in one walk (by links) is
/// walked once.
class FolderWalker
{
public:
    /// The folders a run walks, as named, each opened now; a link among them is followed.
    FolderWalker(std::vector<std::string> roots, WalkRules rules);

    /// The files below the folder `roots[root]`. A folder that cannot be read, the named one
    /// included, is listed itself, so that its task fails with the reason.
    std::vector<WalkedFile> walk(std::size_t root);

    const std::vector<std::string> &roots() const { return m_roots; }

    /// The folder `roots[root]`, opened when the walker was made; null when it could not be.
    /// The files found below it are read and written through it.
    const std::shared_ptr<const files::FolderHandle> &rootFolder(std::size_t root) const
    {
        return m_folders[root];
    }

private:
    struct Folder;
    void walkFolder(const Folder &folder, std::vector<WalkedFile> &found);
    bool excluded(const std::string &below, bool isFolder) const;
    bool takes(const std::string &name, const std::string &below, bool &optimized) const;
    // The root and the path below it of the real place `real` (an absolute path without links),
    // when one of the roots holds it.
    bool placeOf(const std::string &real, std::size_t &root, std::string &below) const;

    std::vector<std::string> m_roots;
    std::vector<std::string> m_realRoots;
    std::vector<std::shared_ptr<const files::FolderHandle>> m_folders;
    WalkRules m_rules;
    std::set<std::pair<dev_t, ino_t>> m_walked;
};

} // namespace cli
