/*
 * Lists the files below each named folder, working through open descriptors rather than paths. The
 * constructor opens the roots and records their real paths; walk() then starts at one root and
 * walkFolder recurses, reading a folder's entries, sorting them, taking its files and only then
 * descending. Each entry carries two positions: the path as reported, and the place where its
 * bytes really are, which part ways once a link is followed. The set of device and inode pairs is
 * shared by the whole recursion and emptied at the start of each walk, so one walker serves one
 * walk at a time.
 */
#include "folderwalk.h"

#include "files/descriptor.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace cli {

namespace {

std::string joined(const std::string &folder, const std::string &name)
{
    // Without this case a name directly in the root would get a leading slash: joined("", "a.htm")
    // gives "a.htm", and joined("img", "a.htm") gives "img/a.htm".
    if (folder.empty())
        return name;
    return folder.ends_with('/') ? folder + name : folder + "/" + name;
}

std::string realPathOf(const std::string &path)
{
    // A failure gives an empty string, which placeOf finds in no root, so a link that cannot be
    // resolved is left out.
    char real[PATH_MAX];
    return ::realpath(path.c_str(), real) ? std::string(real) : std::string();
}

enum class Kind { File, Folder, Link, Other };

Kind kindOf(int folder, const dirent &entry)
{
    // The directory entry usually names the type already; only DT_UNKNOWN, which some file systems
    // report, costs a status call.
    switch (entry.d_type) {
    case DT_REG:
        return Kind::File;
    case DT_DIR:
        return Kind::Folder;
    case DT_LNK:
        return Kind::Link;
    case DT_UNKNOWN:
        break;
    default:
        return Kind::Other;
    }
    struct stat info
    {
    };
    // The link itself is examined, not its target, so that walkFolder can apply its rules on
    // links. An entry whose status cannot be taken becomes Other and is passed over.
    if (fstatat(folder, entry.d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
        return Kind::Other;
    if (S_ISREG(info.st_mode))
        return Kind::File;
    if (S_ISDIR(info.st_mode))
        return Kind::Folder;
    return S_ISLNK(info.st_mode) ? Kind::Link : Kind::Other;
}

struct Entry
{
    std::string name;
    Kind kind;
};

// The names in the open folder `fd`, without "." and "..", in byte order, each noted in `seen`;
// false when it cannot be read.
bool readEntries(int fd, std::vector<Entry> &entries, files::FolderListing &seen)
{
    // closedir closes the descriptor its stream was made from, so the stream gets a duplicate and
    // `fd` stays open for the caller's later fstatat and openat calls.
    const int listing = dup(fd);
    if (listing < 0)
        return false;
    DIR *folder = fdopendir(listing);
    if (folder == nullptr) {
        ::close(listing);
        return false;
    }
    const std::unique_ptr<DIR, int (*)(DIR *)> closer(folder, closedir);
    while (const dirent *entry = readdir(folder)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        // Noted before any rule is applied, so the listing also holds the hidden and excluded
        // names that the walk leaves out.
        seen.note(name);
        entries.push_back({std::string(name), kindOf(fd, *entry)});
    }
    // readdir promises no order; sorting makes the walk's result repeatable.
    std::sort(entries.begin(), entries.end(),
              [](const Entry &a, const Entry &b) { return a.name < b.name; });
    return true;
}

const std::vector<PathGlob> &defaultIncludes()
{
    static const std::vector<PathGlob> patterns = {PathGlob("*.htm", true),
                                                   PathGlob("*.html", true)};
    return patterns;
}

} // namespace

// A folder under way: its open descriptor, its path as reported and below the root, and where
// it really is.
struct FolderWalker::Folder
{
    // Borrowed, not closed through this struct; -1 until a subfolder is opened, or when opening it
    // failed.
    int fd;
    std::string path;
    std::string below;
    std::size_t placeRoot;
    std::string place;
};

FolderWalker::FolderWalker(std::vector<std::string> roots, WalkRules rules)
    : m_roots(std::move(roots)), m_rules(std::move(rules))
{
    for (const std::string &root : m_roots) {
        int fault = 0;
        // A root that cannot be opened still adds a null handle and an empty real path, which
        // keeps the three vectors in step under one index.
        m_folders.push_back(files::FolderHandle::open(root, fault));
        m_realRoots.push_back(m_folders.back() ? realPathOf(root) : std::string());
    }
}

std::vector<WalkedFile> FolderWalker::walk(std::size_t root)
{
    std::vector<WalkedFile> found;
    m_walked.clear(); // a folder named twice, or inside another named, is walked again
    const std::string &path = m_roots[root];
    const int fd = m_folders[root] ? m_folders[root]->descriptor() : -1;
    struct stat info
    {
    };
    if (fd < 0 || fstat(fd, &info) != 0) {
        found.push_back({path, {}, true, root, {}});
        return found;
    }
    // Recorded before descending, so a followed link back to the root does not walk it again.
    m_walked.insert({info.st_dev, info.st_ino});
    walkFolder(Folder{fd, path, {}, root, {}}, found);
    return found;
}

bool FolderWalker::excluded(const std::string &below, bool isFolder) const
{
    return std::any_of(m_rules.excludes.begin(), m_rules.excludes.end(),
                       [&](const PathGlob &glob) { return glob.matches(below, isFolder); });
}

bool FolderWalker::takes(const std::string &name, const std::string &below, bool &optimized) const
{
    if (excluded(below, false))
        return false;
    const std::vector<PathGlob> &includes =
        m_rules.includes.empty() ? defaultIncludes() : m_rules.includes;
    // Includes see the bare name, while excludes see the path below the root and are checked
    // first, so an exclude wins over an include.
    optimized = std::any_of(includes.begin(), includes.end(),
                            [&](const PathGlob &glob) { return glob.matches(name, false); });
    return optimized || m_rules.others;
}

bool FolderWalker::placeOf(const std::string &real, std::size_t &root, std::string &below) const
{
    for (std::size_t i = 0; i < m_realRoots.size(); ++i) {
        const std::string &top = m_realRoots[i];
        if (top.empty())
            continue;
        if (real == top) {
            root = i;
            below.clear();
            return true;
        }
        // The slash keeps a root from claiming its neighbour: "/srv/site" holds
        // "/srv/site/img/a.htm", giving "img/a.htm", but not "/srv/site2/a.htm". With nested
        // roots, the first one named that holds the place wins.
        const std::string prefix = top.ends_with('/') ? top : top + "/";
        if (real.starts_with(prefix)) {
            root = i;
            below = real.substr(prefix.size());
            return true;
        }
    }
    return false;
}

void FolderWalker::walkFolder(const Folder &folder, std::vector<WalkedFile> &found)
{
    std::vector<Entry> entries;
    const auto listing = std::make_shared<files::FolderListing>(folder.fd);
    // Also reached with descriptor -1, as dup then fails: a subfolder that could not be opened is
    // listed as an entry of its own instead of vanishing from the result.
    if (!readEntries(folder.fd, entries, *listing)) {
        found.push_back({folder.path, folder.below, true, folder.placeRoot, folder.place});
        return;
    }
    // Subfolders are opened one at a time, after this folder's files: a folder of many
    // subfolders holds one descriptor of theirs at a time.
    std::vector<std::pair<Folder, bool>> subfolders; // with whether a link leads there
    for (const Entry &entry : entries) {
        if (!m_rules.hidden && entry.name.starts_with('.'))
            continue;
        const std::string below = joined(folder.below, entry.name);
        std::size_t placeRoot = folder.placeRoot;
        std::string place = joined(folder.place, entry.name);
        Kind kind = entry.kind;
        if (kind == Kind::Link) {
            if (!m_rules.followLinks)
                continue;
            struct stat target
            {
            };
            // Flags of 0 follow the link, so this is the target's status.
            if (fstatat(folder.fd, entry.name.c_str(), &target, 0) != 0)
                continue; // leads nowhere
            // On success this replaces both the root and the place inherited from the folder;
            // `below` keeps the path through the link.
            if (!placeOf(realPathOf(joined(folder.path, entry.name)), placeRoot, place))
                continue; // leads out of the named folders
            kind = S_ISREG(target.st_mode)   ? Kind::File
                   : S_ISDIR(target.st_mode) ? Kind::Folder
                                             : Kind::Other;
        }
        if (kind == Kind::File) {
            bool optimized = true;
            // For a followed link the listing stays null, since it describes the folder holding
            // the link, not the one holding the bytes.
            if (takes(entry.name, below, optimized))
                found.push_back({joined(folder.path, entry.name), below, optimized, placeRoot,
                                 place, entry.kind == Kind::File ? listing : nullptr});
        } else if (kind == Kind::Folder && !excluded(below, true)) {
            subfolders.push_back(
                {Folder{-1, joined(folder.path, entry.name), below, placeRoot, place},
                 entry.kind == Kind::Link});
        }
    }
    for (auto &[subfolder, linked] : subfolders) {
        const std::string name = subfolder.path.substr(subfolder.path.rfind('/') + 1);
        // If a plain folder was swapped for a link after it was listed, O_NOFOLLOW makes the open
        // fail rather than lead elsewhere.
        const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (linked ? 0 : O_NOFOLLOW);
        const files::Descriptor fd(openat(folder.fd, name.c_str(), flags));
        struct stat info
        {
        };
        // Only a folder known to be a repeat is skipped; when the open fails, control goes on to
        // walkFolder, which reports it.
        if (fd.get() >= 0 && fstat(fd.get(), &info) == 0 &&
            !m_walked.insert({info.st_dev, info.st_ino}).second)
            continue; // walked already, through a link or as itself
        subfolder.fd = fd.get();
        walkFolder(subfolder, found);
    }
}

} // namespace cli
