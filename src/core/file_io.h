#pragma once

#include <string>
#include <string_view>

namespace dendrix {

/// Reads a whole file as bytes. Throws Error("Cannot open file <path>") when it cannot.
std::string ReadFileBytes(const std::string& path);

/// Replaces `path` with `bytes` atomically: a uniquely named temporary in the same folder,
/// every write and the close checked, flushed to disk, then renamed over the target (keeping
/// the target's permissions; through a symbolic link the file it points to is replaced).
/// On any failure the target is untouched, no temporary is left, and
/// Error("Cannot create file <path>") is thrown.
void WriteFileAtomic(const std::string& path, std::string_view bytes);

}  // namespace dendrix
