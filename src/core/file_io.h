#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace dendrix {

/// Writes every byte to an open descriptor, retrying when interrupted; false on any failure.
bool WriteAll(int fd, std::string_view bytes);

/// Reads a whole file as bytes. Throws Error("Cannot open file <path>") when it cannot.
std::string ReadFileBytes(const std::string& path);

/// Replaces `path` with `bytes` atomically: a uniquely named temporary in the same folder,
/// every write and the close checked, flushed to disk, then renamed over the target (keeping
/// the target's permissions; through a symbolic link the file it points to is replaced).
/// On any failure the target is untouched, no temporary is left, and
/// Error("Cannot create file <path>") is thrown.
void WriteFileAtomic(const std::string& path, std::string_view bytes);

/// A file written in pieces through one buffer, replacing `path` only on commit(), with the
/// guarantees of WriteFileAtomic. Destroyed without a commit (for instance when whatever
/// produces the bytes throws), it removes its temporary and the target stays as it was.
class AtomicFileWriter {
public:
    /// Creates the temporary beside the target; throws Error("Cannot create file <path>").
    explicit AtomicFileWriter(const std::string& path);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    void append(std::string_view bytes)
    {
        if (bytes.size() <= kBufferSize - used_) {
            std::memcpy(buffer_.get() + used_, bytes.data(), bytes.size());
            used_ += bytes.size();
        } else {
            appendLarge(bytes);
        }
    }
    void append(std::size_t count, char c)
    {
        while (count > 0) {
            if (used_ == kBufferSize) flush();
            const std::size_t n = std::min(count, kBufferSize - used_);
            std::memset(buffer_.get() + used_, c, n);
            used_ += n;
            count -= n;
        }
    }

    /// Writes the rest, flushes the file to disk and renames it over the target. Throws
    /// Error("Cannot create file <path>") on any failure, the target untouched.
    void commit();

private:
    static constexpr std::size_t kBufferSize = std::size_t(1) << 20;

    void appendLarge(std::string_view bytes);
    void flush();
    [[noreturn]] void fail();

    std::string path_;    // as the caller named it, for the error text
    std::string target_;  // the file really replaced (symbolic links followed)
    std::string dir_;
    std::string temp_;
    int fd_ = -1;
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
};

}  // namespace dendrix
