/*
 * Keeps a descriptor to the folder open for the object's whole life, with an exclusive flock taken
 * on the folder itself.
 */
#include "folder_lock.h"

#include "errors.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace dendrix {

FolderLock::FolderLock(const std::string& folder)
{
    // Without O_CLOEXEC a program started meanwhile would inherit the descriptor and could keep
    // the lock past the destructor.
    fd_ = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) throw Error("Cannot lock folder " + folder + ": " + std::strerror(errno));
    int result;
    do result = ::flock(fd_, LOCK_EX);
    while (result != 0 && errno == EINTR);
    if (result != 0) {
        // close may overwrite errno, so the reason is saved first.
        const int error = errno;
        ::close(fd_);
        throw Error("Cannot lock folder " + folder + ": " + std::strerror(error));
    }
}

FolderLock::~FolderLock()
{
    ::close(fd_);  // closing the last descriptor releases the lock
}

}  // namespace dendrix
