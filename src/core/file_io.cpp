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
#include <cstring>
#include <random>
#include <stdexcept>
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
        if (n < 0) return false;
        if (static_cast<std::size_t>(n) >= target.size()) {
            errno = ENAMETOOLONG;
            return false;
        }
        target.resize(static_cast<std::size_t>(n));
        path = target.front() == '/' ? target : DirName(path) + "/" + target;
    }
    errno = ELOOP;  // a loop of links
    return false;
}

std::string NotARegularFile(const struct stat& st)
{
    return S_ISDIR(st.st_mode) ? std::strerror(EISDIR) : "not a regular file";
}

[[noreturn]] void CannotOpen(const std::string& path, const std::string& reason)
{
    throw Error("Cannot open file " + path + ": " + reason);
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
    errno = EEXIST;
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

std::uint64_t RotateLeft(std::uint64_t x, int bits)
{
    return (x << bits) | (x >> (64 - bits));
}

}  // namespace

std::string FileErrorText(const char* what, const std::string& path, int error)
{
    return std::string(what) + " " + path + ": " + std::strerror(error);
}

void ContentHash::mix(std::uint64_t word)
{
    // Each step is a bijection of the state for a given word and of the word for a given
    // state, so one changed word always changes the result.
    state_ = RotateLeft(state_ ^ word, 29) * 0x9FB21C651E98DF25u;
}

void ContentHash::add(std::string_view bytes)
{
    size_ += bytes.size();
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    if (tailUsed_ > 0) {
        const std::size_t take = std::min(left, sizeof tail_ - tailUsed_);
        std::memcpy(tail_ + tailUsed_, p, take);
        tailUsed_ += take;
        p += take;
        left -= take;
        if (tailUsed_ < sizeof tail_) return;
        std::uint64_t word;
        std::memcpy(&word, tail_, sizeof word);
        mix(word);
        tailUsed_ = 0;
    }
    for (; left >= 8; p += 8, left -= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, sizeof word);
        mix(word);
    }
    std::memcpy(tail_, p, left);
    tailUsed_ = left;
}

std::uint64_t ContentHash::value() const
{
    ContentHash end = *this;
    unsigned char last[8] = {};
    std::memcpy(last, tail_, tailUsed_);
    std::uint64_t word;
    std::memcpy(&word, last, sizeof word);
    end.mix(word);
    end.mix(size_);
    std::uint64_t h = end.state_;
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDu;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53u;
    return h ^ (h >> 33);
}

FileStamp StampOfBytes(std::string_view bytes)
{
    ContentHash hash;
    hash.add(bytes);
    return {true, bytes.size(), hash.value()};
}

FileStamp StampOfFile(const std::string& path)
{
    const Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) {
        if (errno == ENOENT) return {};
        CannotOpen(path, std::strerror(errno));
    }
    struct stat st;
    if (::fstat(fd.get(), &st) != 0) CannotOpen(path, std::strerror(errno));
    if (!S_ISREG(st.st_mode)) CannotOpen(path, NotARegularFile(st));
    ContentHash hash;
    std::uint64_t size = 0;
    std::unique_ptr<char[]> buffer(new char[1 << 20]);
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer.get(), 1 << 20);
        if (n < 0) {
            if (errno == EINTR) continue;
            CannotOpen(path, std::strerror(errno));
        }
        if (n == 0) break;
        hash.add(std::string_view(buffer.get(), static_cast<std::size_t>(n)));
        size += static_cast<std::uint64_t>(n);
    }
    return {true, size, hash.value()};
}

std::string FolderOf(const std::string& path)
{
    return DirName(path);
}

std::string ReplacedFile(const std::string& path)
{
    std::string target = path;
    return ResolveLinks(target) ? target : path;
}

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

InputFile::InputFile(const std::string& path) : path_(path)
{
    // Without O_NONBLOCK, opening a FIFO would wait for a writer that may never come.
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) CannotOpen(path, std::strerror(errno));
    struct stat st;
    std::string reason;
    if (::fstat(fd_, &st) != 0)
        reason = std::strerror(errno);
    else if (!S_ISREG(st.st_mode))
        reason = NotARegularFile(st);
    if (!reason.empty()) {
        ::close(fd_);
        CannotOpen(path, reason);
    }
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
    size_ = static_cast<std::size_t>(st.st_size);
}

std::size_t InputFile::readAll(char* buffer) const
{
    std::size_t used = 0;
    for (;;) {
        const ssize_t n = ::read(fd_, buffer + used, size_ + 1 - used);
        if (n < 0) {
            if (errno == EINTR) continue;
            CannotOpen(path_, std::strerror(errno));
        }
        if (n == 0) return used;
        used += static_cast<std::size_t>(n);
        if (used > size_) CannotOpen(path_, "it grew while it was read");
    }
}

InputFile::~InputFile()
{
    ::close(fd_);
}

std::string ReadFileBytes(const std::string& path, std::size_t maxSize)
{
    const InputFile file(path);
    if (file.size() > maxSize) CannotOpen(path, std::strerror(EFBIG));
    std::string bytes(file.size() + 1, '\0');
    bytes.resize(file.readAll(bytes.data()));
    return bytes;
}

FileWriter::FileWriter(const std::string& path, WriteMode mode) : mode_(mode), path_(path), target_(path)
{
    if (target_.empty()) fail(ENOENT);
    if (!ResolveLinks(target_)) fail(errno);

    dir_ = DirName(target_);
    struct stat dirStat;
    if (::stat(dir_.c_str(), &dirStat) != 0) fail(errno);
    if (!S_ISDIR(dirStat.st_mode)) fail(ENOTDIR);
    if (HasNoWriteBit(dirStat.st_mode)) fail(EACCES);

    struct stat old;
    const bool exists = ::stat(target_.c_str(), &old) == 0;
    if (exists) {
        if (!S_ISREG(old.st_mode)) fail(NotARegularFile(old));
        if (HasNoWriteBit(old.st_mode)) fail(EACCES);
        if (::access(target_.c_str(), W_OK) != 0) fail(errno);
    }

    fd_ = CreateTemporary(dir_, BaseName(target_), temp_);
    if (fd_ < 0) fail(errno);
    if (exists) {
        if (::fchmod(fd_, old.st_mode & 07777) != 0) fail(errno);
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

void FileWriter::fail(int error)
{
    fail(std::string(std::strerror(error)));
}

void FileWriter::fail(const std::string& reason)
{
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    throw Error("Cannot create file " + path_ + ": " + reason);
}

void FileWriter::put(std::string_view bytes)
{
    if (!WriteAll(fd_, bytes)) fail(errno);
    if (mode_ == WriteMode::Durable) hash_.add(bytes);
    written_ += bytes.size();
}

void FileWriter::flush()
{
    put(std::string_view(buffer_.get(), used_));
    used_ = 0;
}

void FileWriter::appendLarge(std::string_view bytes)
{
    flush();
    if (bytes.size() < capacity_) {
        std::memcpy(buffer_.get(), bytes.data(), bytes.size());
        used_ = bytes.size();
    } else {
        put(bytes);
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
    if (mode_ == WriteMode::Durable && ::fsync(fd_) != 0) fail(errno);
    // A close reports what a network file system could not write; the copy keeps the
    // temporary locked until the rename.
    const int lock = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    if (lock < 0) fail(errno);
    const int fd = std::exchange(fd_, lock);
    if (::close(fd) != 0) fail(errno);
    finished_ = true;
}

void FileWriter::replace()
{
    if (!finished_) fail("it was not finished");
    // Renamed over an existing file, ext4 starts writing the new one to disk at once, and
    // the next replacement then waits for that write: builds in a row ran ten times slower.
    // Swapping the two names does not, and leaves the old file under the temporary's name.
    if (mode_ == WriteMode::Fast &&
        ::renameat2(AT_FDCWD, temp_.c_str(), AT_FDCWD, target_.c_str(), RENAME_EXCHANGE) == 0) {
        ::unlink(temp_.c_str());
    } else if (::rename(temp_.c_str(), target_.c_str()) != 0) {
        fail(errno);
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

FileStamp FileWriter::stamp() const
{
    if (mode_ != WriteMode::Durable) throw std::logic_error("a stamp of a file written without one");
    return {true, written_, hash_.value()};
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
    if (fd.get() < 0) throw Error(FileErrorText("Cannot create file", path, errno));
    const bool written = WriteAll(fd.get(), bytes) && ::fsync(fd.get()) == 0;
    const int writeError = errno;
    int linked = written ? ::link(temp.c_str(), path.c_str()) : -1;
    // Folders without hard links (vfat, some network mounts) may still rename without replacing.
    if (written && linked != 0 && (errno == EPERM || errno == EOPNOTSUPP))
        linked = ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE);
    const int linkError = errno;
    ::unlink(temp.c_str());
    if (linked == 0) return true;
    if (written && linkError == EEXIST) return false;
    throw Error(FileErrorText("Cannot create file", path, written ? linkError : writeError));
}

bool IsWritableFolder(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && !HasNoWriteBit(st.st_mode) &&
           ::access(path.c_str(), W_OK) == 0;
}

}  // namespace dendrix
