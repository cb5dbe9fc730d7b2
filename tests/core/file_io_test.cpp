/*
 * Exercises reading, atomic replacement, stamping and locking of files on a real file system. Most
 * tests work in a scratch TempDir, provoke an actual failure such as refused permissions, looping
 * links, a size limit, a full tmpfs or a SIGKILL, and then compare the exact error text as well as
 * what is left on disk. Comparing the whole entry list of a folder is how a forgotten temporary is
 * caught. Work that would disturb the test process, like lowered limits or endless writing, runs
 * in a child. Some tests depend on the user: the tmpfs one is skipped without root, the one
 * writing into / is skipped for root.
 */
#include "file_io.h"
#include "folder_lock.h"
#include "errors.h"
#include "executable.h"
#include "language_file.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <functional>

#include <sys/mount.h>
#include <sys/resource.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <algorithm>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace dendrix {
namespace {

using test::ReadRaw;
using test::TempDir;
using test::WriteRaw;

using test::ErrorText;

TEST(WriteFileAtomic, CreatesAndReplacesWithExactBytes)
{
    TempDir dir;
    const std::string path = dir.file("p.dnx");
    // The explicit length 7 keeps the NUL in the middle: a, CR, LF, NUL, FF, CR, LF. Built from
    // the bare literal, the string would end after three bytes.
    const std::string bytes("a\r\n\0\xFF\r\n", 7);
    WriteFileAtomic(path, bytes);
    EXPECT_EQ(ReadFileBytes(path), bytes);
    WriteFileAtomic(path, "second");
    EXPECT_EQ(ReadRaw(path), "second");
    // The writer's temporary must be gone after two successful writes, so the target is the sole
    // entry.
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"p.dnx"});
}

TEST(WriteFileAtomic, NewFileFollowsUmask)
{
    TempDir dir;
    // A new file's 0666 loses the bits of 027, which gives the 0640 expected below. The umask
    // belongs to the whole process, so it is put back before the ASSERT, which may leave the test
    // early.
    const mode_t old = ::umask(027);
    WriteFileAtomic(dir.file("n"), "x");
    ::umask(old);
    struct stat st;
    ASSERT_EQ(::stat(dir.file("n").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(WriteFileAtomic, KeepsPermissionsOfTheReplacedFile)
{
    TempDir dir;
    const std::string path = dir.file("p.dnx");
    WriteRaw(path, "old");
    // 0604 is a mode a newly created file would hardly get (0666 under umask 022 gives 0644), so
    // finding it afterwards shows that it was taken over from the old file.
    ASSERT_EQ(::chmod(path.c_str(), 0604), 0);
    WriteFileAtomic(path, "new");
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask 07777 also covers the setuid, setgid and sticky bits, none of which may appear.
    EXPECT_EQ(st.st_mode & 07777, 0604u);
    EXPECT_EQ(ReadRaw(path), "new");
}

TEST(WriteFileAtomic, ThroughSymlinkReplacesTheFilePointedTo)
{
    TempDir dir;
    ASSERT_EQ(::mkdir(dir.file("real").c_str(), 0755), 0);
    WriteRaw(dir.file("real/p.dnx"), "old");
    // The link text is relative, so it has to be resolved from the folder holding the link and not
    // from the working directory.
    ASSERT_EQ(::symlink("real/p.dnx", dir.file("link.dnx").c_str()), 0);
    WriteFileAtomic(dir.file("link.dnx"), "new");
    struct stat st;
    // lstat looks at the link itself; stat would follow it and report a regular file even if the
    // link were intact.
    ASSERT_EQ(::lstat(dir.file("link.dnx").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(ReadRaw(dir.file("real/p.dnx")), "new");
    EXPECT_EQ(test::Entries(dir.file("real")), std::vector<std::string>{"p.dnx"});
}

// Each case sets up a real failure; the old file must survive and no temporary may remain.
struct WriteFailure {
    const char* name;
    // Runs after keep.dnx exists, so a case may alter that file as well as add entries of its own.
    std::function<std::string(TempDir&)> prepare;  // returns the target path
    const char* reason;                            // the text after the path
};

// GoogleTest finds this through argument-dependent lookup when it prints a parameter; without it a
// failing case would be shown as raw bytes.
void PrintTo(const WriteFailure& c, std::ostream* os)
{
    *os << c.name;
}

class WriteFileAtomicFailure : public ::testing::TestWithParam<WriteFailure> {};

TEST_P(WriteFileAtomicFailure, ReportsTargetAndLeavesEverythingAsItWas)
{
    TempDir dir;
    WriteRaw(dir.file("keep.dnx"), "previous");
    const std::string target = GetParam().prepare(dir);
    // Taken after prepare, so that the links and folders a case sets up count among the things
    // that must remain.
    const auto before = dir.entries();

    EXPECT_EQ(ErrorText([&] { WriteFileAtomic(target, "replacement"); }),
              "Cannot create file " + target + ": " + GetParam().reason);
    EXPECT_EQ(dir.entries(), before);
    EXPECT_EQ(ReadRaw(dir.file("keep.dnx")), "previous");
    // Only the ReadOnlyFolder case makes "sub". Its write permission is given back first, because
    // an ordinary user cannot delete entries from a folder of mode 0555.
    if (::access(dir.file("sub").c_str(), F_OK) == 0) {
        ::chmod(dir.file("sub").c_str(), 0755);
        EXPECT_EQ(ReadRaw(dir.file("sub/keep.dnx")), "previous");
        EXPECT_EQ(test::Entries(dir.file("sub")), std::vector<std::string>{"keep.dnx"});
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, WriteFileAtomicFailure,
                         ::testing::Values(WriteFailure{"ReadOnlyTarget",
                                                        [](TempDir& d) {
                                                            ::chmod(d.file("keep.dnx").c_str(), 0444);
                                                            // The folder itself stays writable, so a rename over
                                                            // the file would succeed; the refusal has to come
                                                            // from the mode of the target.
                                                            return d.file("keep.dnx");
                                                        },
                                                        "Permission denied"},
                                           WriteFailure{"ReadOnlyFolder",
                                                        [](TempDir& d) {
                                                            ::mkdir(d.file("sub").c_str(), 0755);
                                                            // The file must be written before the folder loses
                                                            // its write bits, or an ordinary user could not
                                                            // create it.
                                                            WriteRaw(d.file("sub/keep.dnx"), "previous");
                                                            ::chmod(d.file("sub").c_str(), 0555);
                                                            return d.file("sub/keep.dnx");
                                                        },
                                                        "Permission denied"},
                                           WriteFailure{"TargetIsFolder",
                                                        [](TempDir& d) {
                                                            ::mkdir(d.file("folder.dnx").c_str(), 0755);
                                                            return d.file("folder.dnx");
                                                        },
                                                        "Is a directory"},
                                           WriteFailure{"MissingFolder",
                                                        [](TempDir& d) { return d.file("missing/p.dnx"); },
                                                        "No such file or directory"},
                                           WriteFailure{"ThroughLinkIntoMissingFolder",
                                                        [](TempDir& d) {
                                                            ::symlink("nowhere/p.dnx",
                                                                      d.file("dangling.dnx").c_str());
                                                            // The link exists but the folder it leads into does
                                                            // not. The error is expected to name the link, as
                                                            // the caller gave it, and not the resolved path.
                                                            return d.file("dangling.dnx");
                                                        },
                                                        "No such file or directory"},
                                           WriteFailure{"LoopOfLinks",
                                                        [](TempDir& d) {
                                                            ::symlink("b.dnx", d.file("a.dnx").c_str());
                                                            ::symlink("a.dnx", d.file("b.dnx").c_str());
                                                            // a.dnx and b.dnx point at each other, so following
                                                            // them has to end in an error instead of going
                                                            // round.
                                                            return d.file("a.dnx");
                                                        },
                                                        "Too many levels of symbolic links"}),
                         [](const auto& info) { return info.param.name; });

/// In a child process: limits the file size, writes past the limit and exits 0 exactly when
/// the writer reported "Cannot create file <path>" with the system's reason, as it does for a
/// full disk.
void WritePastFileSizeLimit(const std::string& path)
{
    // The default action of SIGXFSZ ends the process. Once it is ignored, the write past the limit
    // fails with EFBIG instead, which the writer can report.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const std::string error = ErrorText([&] {
        // The writer lives inside the lambda because std::exit does not destroy local objects: its
        // destructor has to run before the exit, or the cleanup under test would not happen.
        FileWriter file(path, WriteMode::Durable);
        // 3,000,000 bytes against a limit of 4096, so the failure comes up in an append or at the
        // latest in commit, however much the writer buffers.
        for (int i = 0; i < 3000; ++i) file.append(std::string(1000, 'x'));
        file.commit();
    });
    std::exit(error == "Cannot create file " + path + ": File too large" ? 0 : 1);
}

// A write that fails half-way must leave the old file and no temporary behind.
TEST(FileWriter, FailingWriteHalfWayKeepsTheOldFile)
{
    TempDir dir;
    const std::string path = dir.file("p.dnx");
    WriteRaw(path, "previous");
    // EXPECT_EXIT runs the call in a child process, so the lowered limit and the ignored signal do
    // not reach the tests that follow.
    EXPECT_EXIT(WritePastFileSizeLimit(path), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(ReadRaw(path), "previous");
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"p.dnx"});
}

// A full disk and a refused permission used to give the same text; now each names its reason.
TEST(FileWriter, AFullDiskIsToldFromARefusedPermission)
{
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
    TempDir dir;
    const std::string disk = dir.file("disk");
    ASSERT_EQ(::mkdir(disk.c_str(), 0755), 0);
    // Even root may be denied a mount, for instance in a container, so a failure here skips the
    // test.
    if (::mount("dendrix-test", disk.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    // Declared after dir and therefore destroyed before it: the tmpfs is detached before the
    // scratch folder goes. MNT_DETACH works even if something still has the mount in use.
    struct Unmount {
        std::string path;
        ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
    } unmount{disk};

    const std::string path = disk + "/p.dnx";
    WriteRaw(path, "previous");
    // One MiB cannot fit on a 64 KiB disk that also holds the previous file.
    EXPECT_EQ(ErrorText([&] { WriteFileAtomic(path, std::string(1 << 20, 'x')); }),
              "Cannot create file " + path + ": No space left on device");
    EXPECT_EQ(ReadRaw(path), "previous");
    EXPECT_EQ(test::Entries(disk), std::vector<std::string>{"p.dnx"});
    ::chmod(path.c_str(), 0444);
    // The test runs as root, whom the kernel does not stop at mode 0444, so the denial expected
    // here depends on the writer looking at the write bits itself.
    EXPECT_EQ(ErrorText([&] { WriteFileAtomic(path, "small"); }), "Cannot create file " + path + ": Permission denied");
}

// A folder the system refuses us, though it has a write bit (for its owner, root).
TEST(FileWriter, APermissionTheSystemRefusesIsNamed)
{
    if (::geteuid() == 0) GTEST_SKIP() << "root may write anywhere: this runs as an unprivileged user";
    struct stat root;
    ASSERT_EQ(::stat("/", &root), 0);
    // The test needs a folder this user can neither write nor claim as owner; where / is not one,
    // there is nothing to check.
    if (root.st_uid == ::geteuid() || ::access("/", W_OK) == 0) GTEST_SKIP() << "this user may write into /";
    const std::string path = "/dendrix-permission-test.dnx";
    EXPECT_EQ(ErrorText([&] { WriteFileAtomic(path, "x"); }), "Cannot create file " + path + ": Permission denied");
    EXPECT_NE(::access(path.c_str(), F_OK), 0);
}

// What is not a regular file is refused at once: a FIFO without a writer would block the open
// forever, a device would never end.
TEST(ReadFileBytes, OnlyRegularFilesAreRead)
{
    TempDir dir;
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0644), 0);
    ASSERT_EQ(::symlink("/dev/zero", dir.file("zero").c_str()), 0);
    // The first two reasons are the system's own texts, the others come from the reader. The link
    // to /dev/zero shows that the type of the file behind a link decides, while the message keeps
    // the name given.
    const std::pair<std::string, const char*> cases[] = {
        {dir.file("none.dnx"), "No such file or directory"},
        {dir.path(), "Is a directory"},
        {dir.file("fifo"), "not a regular file"},
        {dir.file("zero"), "not a regular file"},
        {"/dev/null", "not a regular file"},
    };
    for (const auto& [path, reason] : cases)
        EXPECT_EQ(ErrorText([&] { ReadFileBytes(path); }), "Cannot open file " + path + ": " + reason);
}

TEST(ReadFileBytes, ALimitRefusesLargerFiles)
{
    TempDir dir;
    WriteRaw(dir.file("ten"), "0123456789");
    // The limit is inclusive: ten bytes pass a limit of 10 and are refused at 9.
    EXPECT_EQ(ReadFileBytes(dir.file("ten"), 10), "0123456789");
    EXPECT_EQ(ErrorText([&] { ReadFileBytes(dir.file("ten"), 9); }),
              "Cannot open file " + dir.file("ten") + ": File too large");
    // A language file is never near a megabyte; a sparse gigabyte is refused without reading it.
    ASSERT_EQ(::truncate(dir.file("ten").c_str(), 1 << 30), 0);
    EXPECT_EQ(ErrorText([&] { LanguageFile::Load(dir.file("ten")); }),
              "Cannot open file " + dir.file("ten") + ": File too large");
}

// A file still being written is refused as soon as it passes the size it had when opened,
// without taking more memory than that size: the buffer has one byte more, and no more.
TEST(InputFile, AFileGrowingWhileReadIsRefusedAtItsSizeAtOpen)
{
    TempDir dir;
    const std::string path = dir.file("growing.dnx");
    WriteRaw(path, "0123456789");
    const InputFile file(path);
    ASSERT_EQ(file.size(), 10u);
    {
        // A second descriptor on the same file makes it grow while the InputFile, opened at 10
        // bytes, stays open.
        const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND);
        const std::string more(1 << 20, 'x');
        ASSERT_TRUE(WriteAll(fd, more));
        ::close(fd);
    }
    // Eleven bytes: if the eleventh gets filled, the file has grown, and nothing beyond it needs
    // to be stored.
    std::vector<char> buffer(file.size() + 1);
    EXPECT_EQ(ErrorText([&] { file.readAll(buffer.data()); }),
              "Cannot open file " + path + ": it grew while it was read");

    WriteRaw(path, "short");  // shrunk: what is there is read, and the reader judges it
    const InputFile shrunk(path);
    WriteRaw(path, "ab");
    std::vector<char> small(shrunk.size() + 1);
    // The size at open was 5, yet two bytes are left. The caller has to go by the returned count
    // and not by size().
    EXPECT_EQ(shrunk.readAll(small.data()), 2u);
}

// The stamp changes with any change of the bytes, however they were read in pieces.
TEST(FileStamp, FollowsEveryByteAndNotThePieces)
{
    std::string text(1000, '\0');
    for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>(i * 7);
    const FileStamp whole = StampOfBytes(text);
    // Pieces below, at and above eight bytes. substr shortens the last one: pieces of 13 end with
    // one of 12 bytes, pieces of 999 with a single byte.
    for (std::size_t piece : {1, 3, 8, 13, 999}) {
        ContentHash hash;
        for (std::size_t at = 0; at < text.size(); at += piece) hash.add(std::string_view(text).substr(at, piece));
        EXPECT_EQ(hash.value(), whole.hash) << piece;
    }
    for (std::size_t at : {0, 7, 8, 500, 990}) {
        for (int bit = 0; bit < 8; ++bit) {
            std::string changed = text;
            changed[at] = static_cast<char>(changed[at] ^ (1 << bit));
            EXPECT_NE(StampOfBytes(changed), whole) << at << " " << bit;
            // Two changes that a plain multiply-and-xor hash would cancel.
            changed[at ^ 8] = static_cast<char>(changed[at ^ 8] ^ (1 << bit));
            // Both flips are now in place. at ^ 8 is the same position in the neighbouring group
            // of eight bytes: 0 pairs with 8, 500 with 508, 990 with 982.
            EXPECT_NE(StampOfBytes(changed).hash, whole.hash) << at << " and " << (at ^ 8) << " " << bit;
        }
    }
    // An added zero byte must count too, though it adds nothing to a plain sum or xor.
    EXPECT_NE(StampOfBytes(text + std::string(1, '\0')), whole);
    TempDir dir;
    WriteRaw(dir.file("t"), text);
    EXPECT_EQ(StampOfFile(dir.file("t")), whole);
    EXPECT_FALSE(StampOfFile(dir.file("none")).exists);
}

// A writer killed mid-write leaves its temporary; the next writer of the same target removes
// it, but never one a live writer holds, nor anything else.
TEST(FileWriter, RemovesStaleTemporariesOfItsTarget)
{
    TempDir dir;
    // Each name misses the pattern of a temporary for p.dnx in one way: three characters instead
    // of eight, something after .tmp, another target, no leading dot, a hyphen among the eight.
    const std::vector<std::string> kept = {".p.dnx.abc.tmp", ".p.dnx.abcdefgh.tmp.x", ".q.dnx.abcdEFGH.tmp",
                                           "p.dnx.abcdEFGH.tmp", ".p.dnx.abcd-FGH.tmp"};
    for (const std::string& name : kept) WriteRaw(dir.file(name), "other");
    WriteRaw(dir.file(".p.dnx.abcdEFGH.tmp"), "stale");
    WriteRaw(dir.file(".p.dnx.01234567.tmp"), "stale");
    WriteRaw(dir.file(".p.dnx.livelive.tmp"), "live");
    // An flock belongs to the open file description, so this descriptor conflicts with one the
    // writer opens even within the same process and can play the live writer.
    const int live = ::open(dir.file(".p.dnx.livelive.tmp").c_str(), O_RDONLY);
    ASSERT_EQ(::flock(live, LOCK_EX), 0);

    WriteFileAtomic(dir.file("p.dnx"), "new");
    ::close(live);
    std::vector<std::string> expected = kept;
    expected.push_back(".p.dnx.livelive.tmp");
    expected.push_back("p.dnx");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(dir.entries(), expected);
    EXPECT_EQ(ReadRaw(dir.file("p.dnx")), "new");
}

// A save killed at any moment leaves the previous file or the new one, whole; what it left
// behind goes with the next save.
TEST(FileWriter, KilledSavesLeaveAWholeFile)
{
    TempDir dir;
    const std::string path = dir.file("p.dnx");
    WriteRaw(path, "previous");
    const std::string large(8 << 20, 'x');
    // The waits grow from 2 ms to 51 ms, so the kills fall at different points of the 8 MiB
    // writes.
    for (int round = 0; round < 8; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (;;) WriteFileAtomic(path, large);
        }
        ::usleep(2000 + 7000 * round);
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        // The child has been reaped by now, so nothing changes the file while it is read.
        const std::string got = ReadRaw(path);
        ASSERT_TRUE(got == "previous" || got == large) << "round " << round << ": " << got.size() << " bytes";
    }
    WriteFileAtomic(path, "last");
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"p.dnx"});
}

TEST(LanguageFile, LinesByIndexAndPastTheEndIsAnError)
{
    const auto file = LanguageFile::FromText("zero\r\none\ntwo\r\n");
    // CR LF and a bare LF both end a line, and the line end after "two" does not open a fourth
    // one.
    EXPECT_EQ(file.count(), 3);
    EXPECT_EQ(file.line(0), "zero");
    EXPECT_EQ(file.line(2), "two");
    EXPECT_EQ(ErrorText([&] { file.line(3); }), "List index out of bounds (3)");
    EXPECT_EQ(ErrorText([&] { LanguageFile::FromText("").line(0); }), "List index out of bounds (0)");
}

TEST(LanguageFile, LoadReadsBytesUnchangedOrFailsToOpen)
{
    TempDir dir;
    // F6 FF is not valid UTF-8, so any decoding on the way would show. The second line is empty
    // but still counts.
    WriteRaw(dir.file("Lang.ini"), "Datei \xF6\xFF\r\n\r\n");
    const auto file = LanguageFile::Load(dir.file("Lang.ini"));
    ASSERT_EQ(file.count(), 2);
    EXPECT_EQ(file.line(0), "Datei \xF6\xFF");
    EXPECT_EQ(file.line(1), "");
    EXPECT_EQ(ErrorText([&] { LanguageFile::Load(dir.file("none.ini")); }),
              "Cannot open file " + dir.file("none.ini") + ": No such file or directory");
}

TEST(Executable, PathAndFolderAreThisProgram)
{
    const std::string path = RunningExecutablePath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front(), '/');
    // Ties the test to the name of its own program: renaming the core_tests binary means changing
    // this too.
    EXPECT_EQ(path.substr(path.find_last_of('/') + 1), "core_tests");
    EXPECT_EQ(RunningExecutableDir() + "/core_tests", path);
}

TEST(FolderLock, ExcludesOthersAndDiesWithItsHolder)
{
    TempDir dir;
    // The child sends one byte once it holds the lock, so the parent's read blocks until there is
    // a lock to probe.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        FolderLock lock(dir.path());
        (void)!write(ready[1], "x", 1);
        // The child is killed here, so no destructor releases the lock; the kernel has to do it
        // when the process ends.
        for (;;) pause();
    }
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    // A descriptor of its own, independent of FolderLock, lets the test ask the kernel directly.
    // With LOCK_NB a held lock makes flock fail at once instead of waiting.
    const int probe = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
    EXPECT_NE(flock(probe, LOCK_EX | LOCK_NB), 0) << "the child's lock is not exclusive";
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    {
        FolderLock lock(dir.path());  // would wait for ever if the killed holder kept it
        EXPECT_NE(flock(probe, LOCK_EX | LOCK_NB), 0);
    }
    // The scope above has ended, so the destructor must have released the lock; from here the
    // probe holds it until it is closed.
    EXPECT_EQ(flock(probe, LOCK_EX | LOCK_NB), 0) << "the lock outlived its holder";
    close(probe);
    close(ready[0]);
    close(ready[1]);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{}) << "a lock leaves no file behind";
    EXPECT_THROW(FolderLock(dir.file("missing")), Error);
}

}  // namespace
}  // namespace dendrix
