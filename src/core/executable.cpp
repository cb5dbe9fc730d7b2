/*
 * Asks the kernel for the program's own path through /proc and cuts the folder from it.
 */
#include "executable.h"

#include <unistd.h>
#include <climits>
#include <vector>

namespace dendrix {

std::string RunningExecutablePath()
{
    std::vector<char> buffer(PATH_MAX);
    for (;;) {
        const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) return {};
        // readlink cuts a long path without an error, so a completely filled buffer may hold only
        // part of it and is doubled.
        if (static_cast<std::size_t>(length) < buffer.size())
            return std::string(buffer.data(), static_cast<std::size_t>(length));
        buffer.resize(buffer.size() * 2);
    }
}

std::string RunningExecutableDir()
{
    const std::string path = RunningExecutablePath();
    const auto slash = path.find_last_of('/');
    // The empty path of a failed readlink has no slash either and ends here.
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace dendrix
