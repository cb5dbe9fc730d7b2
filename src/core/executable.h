#pragma once

#include <string>

namespace dendrix {

/// The full path of the running executable as the system reports it, bytes unchanged;
/// empty when the system cannot tell.
std::string RunningExecutablePath();

/// The folder of the running executable (without a trailing slash), "." when unknown.
std::string RunningExecutableDir();

}  // namespace dendrix
