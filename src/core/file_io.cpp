#include "file_io.h"

#include "errors.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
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

constexpr std::size_t kTempLetters = 8;
constexpr char kTempSuffix[] = ".tmp";

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

/// True when `path` still names the file open at fd.
bool StillNamed(const std::string& path, int fd)
{
    struct stat byName, byFd;
    return ::lstat(path.c_str(), &byName) == 0 && ::fstat(fd, &byFd) == 0 && SameFile(byName, byFd);
}

/// Creates a new, uniquely named file beside the target and locks it for as long as it is
/// open, which tells RemoveStaleTemporaries that its writer lives. Created with mode 0666
/// so that the kernel applies the umask, as it would for a plain new file.
int CreateTemporary(const std::string& dir, const std::string& base, std::string& name)
{
    static std::atomic<unsigned> counter{0};
    std::mt19937_64 random(
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
        (static_cast<std::uint64_t>(::getpid()) << 32) ^ counter.fetch_add(1));
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = dir + "/." + base + ".";
        for (std::size_t i = 0; i < kTempLetters; ++i) name += letters[random() % (sizeof letters - 1)];
        name += kTempSuffix;
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return -1;
        }
        // Between the open and the lock another writer may have taken the new file for a
        // stale one and removed it; then this name is given up for another.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && StillNamed(name, fd)) return fd;
        ::close(fd);
    }
    return -1;
}

/// True for a name of the form CreateTemporary gives temporaries of `base`.
bool IsTemporaryOf(const std::string& name, const std::string& base)
{
    const std::size_t prefix = 1 + base.size() + 1, suffix = sizeof kTempSuffix - 1;
    if (name.size() != prefix + kTempLetters + suffix || name[0] != '.' ||
        name.compare(1, base.size(), base) != 0 || name[prefix - 1] != '.' ||
        name.compare(prefix + kTempLetters, suffix, kTempSuffix) != 0)
        return false;
    for (std::size_t i = prefix; i < prefix + kTempLetters; ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
    return true;
}

/// Removes the temporaries of `base` in `dir` that no live writer holds: a writer keeps its
/// temporary locked until it is renamed, and the lock ends with the process that held it.
void RemoveStaleTemporaries(const std::string& dir, const std::string& base)
{
    DIR* folder = ::opendir(dir.c_str());
    if (!folder) return;
    while (const dirent* entry = ::readdir(folder)) {
        const std::string name = entry->d_name;
        if (!IsTemporaryOf(name, base)) continue;
        const std::string path = dir + "/" + name;
        int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st;
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            StillNamed(path, fd))
            ::unlink(path.c_str());
        ::close(fd);
    }
    ::closedir(folder);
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
    // Without O_NONBLOCK, opening a FIFO would wait for a writer that may never come.
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat st;
    if (fd_ < 0 || ::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (fd_ >= 0) ::close(fd_);
        throw Error("Cannot open file " + path);
    }
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
    size_ = static_cast<std::size_t>(st.st_size);
}

InputFile::~InputFile()
{
    ::close(fd_);
}

std::string ReadFileBytes(const std::string& path, std::size_t maxSize)
{
    const InputFile file(path);
    if (file.size() > maxSize) throw Error("Cannot open file " + path);
    std::string bytes;
    // The size is only a hint: the file may grow while it is read.
    bytes.resize(file.size() + 1);
    std::size_t used = 0;
    for (;;) {
        if (used == bytes.size()) {
            if (used > maxSize) throw Error("Cannot open file " + path);
            bytes.resize(bytes.size() * 2);
        }
        const ssize_t n = ::read(file.fd(), bytes.data() + used, bytes.size() - used);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw Error("Cannot open file " + path);
        }
        if (n == 0) break;
        used += static_cast<std::size_t>(n);
    }
    if (used > maxSize) throw Error("Cannot open file " + path);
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
    RemoveStaleTemporaries(dir_, BaseName(target_));
    buffer_.reset(new char[kBufferSize]);
    capacity_ = kBufferSize;
}

FileWriter::~FileWriter()
{
    // Unlinked while still locked, so that no other writer takes it for a stale one first.
    if (!temp_.empty()) ::unlink(temp_.c_str());
    if (fd_ >= 0) ::close(fd_);
}

void FileWriter::fail()
{
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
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

void FileWriter::finish()
{
    flush();
    if (mode_ == WriteMode::Durable && ::fsync(fd_) != 0) fail();
    // A close reports what a network file system could not write; the copy keeps the
    // temporary locked until the rename.
    const int lock = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    if (lock < 0) fail();
    const int fd = std::exchange(fd_, lock);
    if (::close(fd) != 0) fail();
    finished_ = true;
}

void FileWriter::replace()
{
    if (!finished_) fail();
    // Renamed over an existing file, ext4 starts writing the new one to disk at once, and
    // the next replacement then waits for that write: builds in a row ran ten times slower.
    // Swapping the two names does not, and leaves the old file under the temporary's name.
    if (mode_ == WriteMode::Fast &&
        ::renameat2(AT_FDCWD, temp_.c_str(), AT_FDCWD, target_.c_str(), RENAME_EXCHANGE) == 0) {
        ::unlink(temp_.c_str());
    } else if (::rename(temp_.c_str(), target_.c_str()) != 0) {
        fail();
    }
    temp_.clear();
    ::close(std::exchange(fd_, -1));
    if (mode_ == WriteMode::Durable) {
        // Make the rename itself durable; the new file is complete either way, so a failure
        // here is not reported.
        Fd dirFd(::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (dirFd.get() >= 0) ::fsync(dirFd.get());
    }
}

void FileWriter::commit()
{
    finish();
    replace();
}

void WriteFileAtomic(const std::string& path, std::string_view bytes)
{
    FileWriter file(path, WriteMode::Durable);
    file.append(bytes);
    file.commit();
}

bool WriteNewFile(const std::string& path, std::string_view bytes)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0) return false;
    std::string temp;
    Fd fd(CreateTemporary(DirName(path), BaseName(path), temp));
    if (fd.get() < 0) throw Error("Cannot create file " + path);
    const bool written = WriteAll(fd.get(), bytes) && ::fsync(fd.get()) == 0;
    int linked = written ? ::link(temp.c_str(), path.c_str()) : -1;
    // Folders without hard links (vfat, some network mounts) may still rename without replacing.
    if (written && linked != 0 && (errno == EPERM || errno == EOPNOTSUPP))
        linked = ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE);
    const int linkError = errno;
    ::unlink(temp.c_str());
    if (linked == 0) return true;
    if (written && linkError == EEXIST) return false;
    throw Error("Cannot create file " + path);
}

bool IsWritableFolder(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && !HasNoWriteBit(st.st_mode) &&
           ::access(path.c_str(), W_OK) == 0;
}

}  // namespace dendrix
