#pragma once

#include <string>

namespace dendrix {

/// An exclusive advisory lock on a folder, held from construction until destruction.
/// Writers that must not interleave in one folder (two builds into one out folder, two saves
/// of one project) take it around their whole read-check-write. The kernel drops the lock
/// when its holder dies, so a killed process can never leave it held, and no lock file is
/// left behind.
class FolderLock {
public:
    /// Waits until the lock is free. Throws Error("Cannot lock folder <folder>: <reason>")
    /// when the folder cannot be opened or locked.
    explicit FolderLock(const std::string& folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int fd_ = -1;
};

}  // namespace dendrix
