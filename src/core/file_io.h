#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace dendrix {

/// Writes every byte to an open descriptor, retrying when interrupted; false on any failure.
bool WriteAll(int fd, std::string_view bytes);

/// A file opened for reading, closed when destroyed.
class InputFile {
public:
    /// Throws Error("Cannot open file <path>") when it cannot be opened or is a folder.
    explicit InputFile(const std::string& path);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    int fd() const { return fd_; }
    /// The size when it was opened; 0 for what is not a regular file.
    std::size_t size() const { return size_; }
    bool isRegular() const { return regular_; }

private:
    int fd_ = -1;
    std::size_t size_ = 0;
    bool regular_ = false;
};

/// Reads a whole file as bytes. Throws Error("Cannot open file <path>") when it cannot.
std::string ReadFileBytes(const std::string& path);

/// How a FileWriter puts the new bytes in place of the old file.
enum class WriteMode {
    /// A uniquely named temporary beside the target, flushed to disk and renamed over it on
    /// commit: the target is the old file or the new one whole, whatever happens.
    Atomic,
    /// The target itself, written from the start and cut to the new length on commit. Costs
    /// little more than reading the old file, where a new file renamed over it costs several
    /// times as much; for files that can be made again, since a failure leaves them partial.
    InPlace,
};

/// A file written in pieces through one buffer (a sink in the sense of byte_sink.h).
/// Both modes refuse the same targets: a missing folder or one without any write bit, a
/// target that is not a regular file or has no write bit (a file or folder without any
/// write permission counts as read-only even for the superuser). Through a symbolic link
/// the file it points to is written and the link stays. Every failure throws
/// Error("Cannot create file <path>") with the path as the caller named it.
class FileWriter {
public:
    FileWriter(const std::string& path, WriteMode mode);
    /// Without a commit (for instance when whatever produces the bytes throws), an atomic
    /// writer removes its temporary and the target stays as it was.
    ~FileWriter();
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;

    void append(std::string_view bytes)
    {
        if (bytes.size() <= capacity_ - used_) {
            if (!bytes.empty()) std::memcpy(buffer_.get() + used_, bytes.data(), bytes.size());
            used_ += bytes.size();
        } else {
            appendLarge(bytes);
        }
    }
    void append(std::size_t count, char c)
    {
        std::memset(reserve(count), c, count);
        used_ += count;
    }
    /// A place for up to `bytes` more bytes; hand the end of what was put there to advance().
    char* reserve(std::size_t bytes)
    {
        if (bytes > capacity_ - used_) makeRoom(bytes);
        return buffer_.get() + used_;
    }
    void advance(char* end) { used_ = static_cast<std::size_t>(end - buffer_.get()); }

    /// Writes the rest and puts the file in place. Throws on any failure; an atomic writer
    /// then leaves the target untouched.
    void commit();

private:
    static constexpr std::size_t kBufferSize = std::size_t(1) << 20;

    void appendLarge(std::string_view bytes);
    void makeRoom(std::size_t bytes);
    void flush();
    [[noreturn]] void fail();

    WriteMode mode_;
    std::string path_;    // as the caller named it, for the error text
    std::string target_;  // the file really written (symbolic links followed)
    std::string dir_;
    std::string temp_;    // the atomic writer's temporary, while it exists
    int fd_ = -1;
    std::unique_ptr<char[]> buffer_;
    std::size_t capacity_ = 0;
    std::size_t used_ = 0;
};

/// Replaces `path` with `bytes` through an atomic FileWriter.
void WriteFileAtomic(const std::string& path, std::string_view bytes);

}  // namespace dendrix
