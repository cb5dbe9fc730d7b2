#include "file_io.h"

#include "errors.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <random>
#include <utility>

namespace dendrix {

namespace {

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

std::string DirName(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string BaseName(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

/// Follows a chain of symbolic links to the path that is really to be replaced, so that
/// saving through a link rewrites the file it points to and keeps the link.
bool ResolveLinks(std::string& path)
{
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
        std::string target(PATH_MAX, '\0');
        const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n < 0 || static_cast<std::size_t>(n) >= target.size()) return false;
        target.resize(static_cast<std::size_t>(n));
        path = target.front() == '/' ? target : DirName(path) + "/" + target;
    }
    return false;  // a loop of links
}

bool HasNoWriteBit(mode_t mode)
{
    return (mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

/// Creates a new, uniquely named file beside the target. Created with mode 0666 so that the
/// kernel applies the umask, as it would for a plain new file.
int CreateTemporary(const std::string& dir, const std::string& base, std::string& name)
{
    static std::atomic<unsigned> counter{0};
    std::mt19937_64 random(
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
        (static_cast<std::uint64_t>(::getpid()) << 32) ^ counter.fetch_add(1));
    static const char digits[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = dir + "/." + base + ".";
        for (int i = 0; i < 8; ++i) name += digits[random() % (sizeof digits - 1)];
        name += ".tmp";
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

}  // namespace

bool WriteAll(int fd, std::string_view bytes)
{
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

InputFile::InputFile(const std::string& path)
{
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st;
    if (fd_ < 0 || ::fstat(fd_, &st) != 0 || S_ISDIR(st.st_mode)) {
        if (fd_ >= 0) ::close(fd_);
        throw Error("Cannot open file " + path);
    }
    regular_ = S_ISREG(st.st_mode);
    size_ = regular_ ? static_cast<std::size_t>(st.st_size) : 0;
}

InputFile::~InputFile()
{
    ::close(fd_);
}

std::string ReadFileBytes(const std::string& path)
{
    const InputFile file(path);
    std::string bytes;
    // The size is only a hint: the file may change while it is read, or be a pipe.
    bytes.resize(file.isRegular() ? file.size() + 1 : 65536);
    std::size_t used = 0;
    for (;;) {
        if (used == bytes.size()) bytes.resize(bytes.size() * 2);
        const ssize_t n = ::read(file.fd(), bytes.data() + used, bytes.size() - used);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw Error("Cannot open file " + path);
        }
        if (n == 0) break;
        used += static_cast<std::size_t>(n);
    }
    bytes.resize(used);
    return bytes;
}

FileWriter::FileWriter(const std::string& path, WriteMode mode) : mode_(mode), path_(path), target_(path)
{
    if (target_.empty() || !ResolveLinks(target_)) fail();

    dir_ = DirName(target_);
    struct stat dirStat;
    if (::stat(dir_.c_str(), &dirStat) != 0 || !S_ISDIR(dirStat.st_mode) || HasNoWriteBit(dirStat.st_mode))
        fail();

    struct stat old;
    const bool exists = ::stat(target_.c_str(), &old) == 0;
    if (exists &&
        (!S_ISREG(old.st_mode) || HasNoWriteBit(old.st_mode) || ::access(target_.c_str(), W_OK) != 0))
        fail();

    if (mode_ == WriteMode::InPlace) {
        fd_ = ::open(target_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
        if (fd_ < 0) fail();
    } else {
        fd_ = CreateTemporary(dir_, BaseName(target_), temp_);
        if (fd_ < 0) fail();
        if (exists) {
            if (::fchmod(fd_, old.st_mode & 07777) != 0) fail();
            // Ownership is kept where we may (as the superuser); otherwise the file stays ours.
            if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
                if (::fchown(fd_, old.st_uid, old.st_gid) != 0) {
                }
            }
        }
    }
    buffer_.reset(new char[kBufferSize]);
    capacity_ = kBufferSize;
}

FileWriter::~FileWriter()
{
    if (fd_ >= 0) ::close(fd_);
    if (!temp_.empty()) ::unlink(temp_.c_str());
}

void FileWriter::fail()
{
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
    throw Error("Cannot create file " + path_);
}

void FileWriter::flush()
{
    if (!WriteAll(fd_, std::string_view(buffer_.get(), used_))) fail();
    used_ = 0;
}

void FileWriter::appendLarge(std::string_view bytes)
{
    flush();
    if (bytes.size() < capacity_) {
        std::memcpy(buffer_.get(), bytes.data(), bytes.size());
        used_ = bytes.size();
    } else if (!WriteAll(fd_, bytes)) {
        fail();
    }
}

void FileWriter::makeRoom(std::size_t bytes)
{
    flush();
    if (bytes <= capacity_) return;
    buffer_.reset(new char[bytes]);
    capacity_ = bytes;
}

void FileWriter::commit()
{
    flush();
    if (mode_ == WriteMode::InPlace) {
        const off_t end = ::lseek(fd_, 0, SEEK_CUR);
        if (end < 0 || ::ftruncate(fd_, end) != 0) fail();
        if (::close(std::exchange(fd_, -1)) != 0) fail();
        return;
    }
    if (::fsync(fd_) != 0) fail();
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0 || ::rename(temp_.c_str(), target_.c_str()) != 0) fail();
    temp_.clear();
    // Make the rename itself durable; the new file is complete either way, so a failure here
    // is not reported.
    Fd dirFd(::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dirFd.get() >= 0) ::fsync(dirFd.get());
}

void WriteFileAtomic(const std::string& path, std::string_view bytes)
{
    FileWriter file(path, WriteMode::Atomic);
    file.append(bytes);
    file.commit();
}

}  // namespace dendrix
