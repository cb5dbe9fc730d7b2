#pragma once

#include "errors.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace dendrix {

/// "<what> <path>: <reason>", the text of a failed open or write; `error` is an errno value.
std::string FileErrorText(const char* what, const std::string& path, int error);

/// A 64-bit hash of bytes, the same however they are split into pieces. Not for secrets:
/// it tells whether a file is still the one read, which a careless change cannot fake.
class ContentHash {
public:
    void add(std::string_view bytes);
    std::uint64_t value() const;

private:
    void mix(std::uint64_t word);

    std::uint64_t state_ = 0x9E3779B97F4A7C15u;
    std::uint64_t size_ = 0;
    unsigned char tail_[8] = {};
    std::size_t tailUsed_ = 0;
};

/// What a file held when it was read: a save compares it with the file on disk to find out
/// whether another program has changed it meanwhile.
struct FileStamp {
    bool exists = false;
    std::uint64_t size = 0;
    std::uint64_t hash = 0;

    bool operator==(const FileStamp& o) const { return exists == o.exists && size == o.size && hash == o.hash; }
    bool operator!=(const FileStamp& o) const { return !(*this == o); }
};

/// The stamp of a file holding exactly `bytes`.
FileStamp StampOfBytes(std::string_view bytes);

/// The stamp of the file at `path` as it is now; a stamp with `exists` false when nothing
/// has that name. Throws Error("Cannot open file <path>: <reason>") when it cannot be read.
FileStamp StampOfFile(const std::string& path);

/// A save refused, with nothing written, because the file is no longer the one that was read:
/// another program has changed, replaced, created or removed it since.
class FileChangedError : public Error {
public:
    explicit FileChangedError(const std::string& path)
        : Error("The file " + path + " was changed by another program after it was read; it was not saved")
    {
    }
};

/// The file that a FileWriter on `path` replaces: `path` with its symbolic links followed.
std::string ReplacedFile(const std::string& path);

/// The folder part of `path`: "." for a bare name, "/" for a name in the root.
std::string FolderOf(const std::string& path);

/// Writes every byte to an open descriptor, retrying when interrupted; false on any failure.
bool WriteAll(int fd, std::string_view bytes);

/// A regular file opened for reading, closed when destroyed.
class InputFile {
public:
    /// Throws Error("Cannot open file <path>: <reason>") when it cannot be opened or is not a
    /// regular file (a folder, a FIFO, a device): opening never waits for a writer to appear.
    explicit InputFile(const std::string& path);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    int fd() const { return fd_; }
    /// The size when it was opened.
    std::size_t size() const { return size_; }

    /// Reads the whole file into `buffer`, which has room for size() + 1 bytes at least, and
    /// returns the number of bytes read. A file that has grown past its size at open is
    /// refused as soon as the extra byte arrives, so that one still being written cannot make
    /// a reader take ever more memory. Throws Error("Cannot open file <path>: <reason>").
    std::size_t readAll(char* buffer) const;

private:
    std::string path_;
    int fd_ = -1;
    std::size_t size_ = 0;
};

/// Reads a whole regular file as bytes, by InputFile::readAll. Throws
/// Error("Cannot open file <path>: <reason>") when it cannot, and when the file holds more
/// than `maxSize` bytes ("File too large").
std::string ReadFileBytes(const std::string& path, std::size_t maxSize = std::size_t(-1));

/// How a FileWriter puts the new bytes in place of the old file. Either way they go to a
/// uniquely named temporary beside the target (".<name>.<8 letters>.tmp"), renamed over
/// the target only when complete: the target is the old file or the new one whole,
/// whatever fails and even when the process is killed. A temporary left behind by a killed
/// process is removed by the next writer of the same target.
enum class WriteMode {
    /// Also flushed to disk before the rename, so that the new file survives a power cut.
    Durable,
    /// Not flushed: a file that can be made again keeps the speed of a plain write.
    Fast,
};

/// A file written in pieces through one buffer (a sink in the sense of byte_sink.h).
/// Refuses a missing folder or one without any write bit, a target that is not a regular
/// file or has no write bit (a file or folder without any write permission counts as
/// read-only even for the superuser). Through a symbolic link the file it points to is
/// replaced and the link stays; the new file keeps the old one's permissions. Every
/// failure throws Error("Cannot create file <path>: <reason>") with the path as the caller
/// named it and the system's reason ("No space left on device", "Permission denied").
class FileWriter {
public:
    FileWriter(const std::string& path, WriteMode mode);
    /// Without a commit (for instance when whatever produces the bytes throws), the
    /// temporary is removed and the target stays as it was.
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

    /// finish(), then replace().
    void commit();
    /// Writes the rest (and flushes it to disk when Durable): the temporary is complete.
    /// Several files can be finished before any of them replaces its target.
    void finish();
    /// Renames the finished temporary over the target.
    void replace();
    /// The stamp of the bytes written; complete once finished. Only Durable files are hashed:
    /// a file that can be made again is never compared with what it held.
    FileStamp stamp() const;

    /// The finished temporary and the file it is to replace (symbolic links followed), for a
    /// caller that puts several files in place together itself (output_folder.h). Whatever
    /// is left under the temporary's name when the writer is destroyed is removed.
    const std::string& temporaryPath() const { return temp_; }
    const std::string& targetPath() const { return target_; }

private:
    static constexpr std::size_t kBufferSize = std::size_t(1) << 20;

    void appendLarge(std::string_view bytes);
    void makeRoom(std::size_t bytes);
    void flush();
    void put(std::string_view bytes);
    [[noreturn]] void fail(int error);
    [[noreturn]] void fail(const std::string& reason);

    WriteMode mode_;
    std::string path_;    // as the caller named it, for the error text
    std::string target_;  // the file really replaced (symbolic links followed)
    std::string dir_;
    std::string temp_;    // the temporary, while it exists
    int fd_ = -1;         // open (and locked) until the rename: see RemoveStaleTemporaries
    bool finished_ = false;
    std::unique_ptr<char[]> buffer_;
    std::size_t capacity_ = 0;
    std::size_t used_ = 0;
    ContentHash hash_;            // of everything written to the temporary, when Durable
    std::uint64_t written_ = 0;
};

/// Replaces `path` with `bytes` through a durable FileWriter.
void WriteFileAtomic(const std::string& path, std::string_view bytes);

/// Creates `path` with `bytes` only where nothing of that name exists: written completely
/// beside it first, then linked into place, so that a file appearing meanwhile is never
/// replaced. Returns false, writing nothing, when the name is taken. Throws
/// Error("Cannot create file <path>: <reason>") on any other failure, leaving no temporary.
bool WriteNewFile(const std::string& path, std::string_view bytes);

/// True for a folder we may write into, by the rule FileWriter keeps: a folder without any
/// write bit counts as read-only even for the superuser.
bool IsWritableFolder(const std::string& path);

}  // namespace dendrix
