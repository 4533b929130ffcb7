#pragma once

#include <string>

namespace app {

/// One running program's share of the work folder, so that two programs never write the same
/// work files. The first program to claim the folder holds a lock on it (flock on the
/// hidden file ".quorvel.lock" in it, which stays) and keeps its work files there; a program that
/// finds the folder locked gets a private subfolder "instance-XXXXXX" of its own, removed with
/// everything in it when the claim goes. A first claimant also removes the subfolders of programs
/// that ended without removing theirs (their locks are free).
class WorkFolderClaim
{
public:
    /// `folder` ends with "/". When it cannot hold a lock file (it is missing or read-only),
    /// the claim uses it as it is, without a lock.
    explicit WorkFolderClaim(const std::string &folder);
    ~WorkFolderClaim();
    WorkFolderClaim(const WorkFolderClaim &) = delete;
    WorkFolderClaim &operator=(const WorkFolderClaim &) = delete;

    /// The folder this program's work files go to, ending with "/".
    const std::string &folder() const { return m_folder; }

    /// True when this program has a subfolder of its own.
    bool isPrivateSubfolder() const { return m_privateSubfolder; }

private:
    void removeAbandonedSubfolders(const std::string &folder) const;
    bool makePrivateSubfolder(const std::string &folder);

    std::string m_folder;
    int m_lock = -1;
    bool m_privateSubfolder = false;
};

} // namespace app
