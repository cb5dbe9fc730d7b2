#include "file_io.h"
#include "errors.h"
#include "executable.h"
#include "language_file.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <functional>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <csignal>
#include <cstdlib>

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
    const std::string bytes("a\r\n\0\xFF\r\n", 7);
    WriteFileAtomic(path, bytes);
    EXPECT_EQ(ReadFileBytes(path), bytes);
    WriteFileAtomic(path, "second");
    EXPECT_EQ(ReadRaw(path), "second");
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"p.dnx"});
}

TEST(WriteFileAtomic, NewFileFollowsUmask)
{
    TempDir dir;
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
    ASSERT_EQ(::chmod(path.c_str(), 0604), 0);
    WriteFileAtomic(path, "new");
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
    EXPECT_EQ(ReadRaw(path), "new");
}

TEST(WriteFileAtomic, ThroughSymlinkReplacesTheFilePointedTo)
{
    TempDir dir;
    ASSERT_EQ(::mkdir(dir.file("real").c_str(), 0755), 0);
    WriteRaw(dir.file("real/p.dnx"), "old");
    ASSERT_EQ(::symlink("real/p.dnx", dir.file("link.dnx").c_str()), 0);
    WriteFileAtomic(dir.file("link.dnx"), "new");
    struct stat st;
    ASSERT_EQ(::lstat(dir.file("link.dnx").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(ReadRaw(dir.file("real/p.dnx")), "new");
    EXPECT_EQ(test::Entries(dir.file("real")), std::vector<std::string>{"p.dnx"});
}

// Each case sets up a real failure; the old file must survive and no temporary may remain.
struct WriteFailure {
    const char* name;
    std::function<std::string(TempDir&)> prepare;  // returns the target path
};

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
    const auto before = dir.entries();

    EXPECT_EQ(ErrorText([&] { WriteFileAtomic(target, "replacement"); }), "Cannot create file " + target);
    EXPECT_EQ(dir.entries(), before);
    EXPECT_EQ(ReadRaw(dir.file("keep.dnx")), "previous");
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
                                                            return d.file("keep.dnx");
                                                        }},
                                           WriteFailure{"ReadOnlyFolder",
                                                        [](TempDir& d) {
                                                            ::mkdir(d.file("sub").c_str(), 0755);
                                                            WriteRaw(d.file("sub/keep.dnx"), "previous");
                                                            ::chmod(d.file("sub").c_str(), 0555);
                                                            return d.file("sub/keep.dnx");
                                                        }},
                                           WriteFailure{"TargetIsFolder",
                                                        [](TempDir& d) {
                                                            ::mkdir(d.file("folder.dnx").c_str(), 0755);
                                                            return d.file("folder.dnx");
                                                        }},
                                           WriteFailure{"MissingFolder",
                                                        [](TempDir& d) { return d.file("missing/p.dnx"); }},
                                           WriteFailure{"ThroughLinkIntoMissingFolder",
                                                        [](TempDir& d) {
                                                            ::symlink("nowhere/p.dnx",
                                                                      d.file("dangling.dnx").c_str());
                                                            return d.file("dangling.dnx");
                                                        }}),
                         [](const auto& info) { return info.param.name; });

/// In a child process: limits the file size, writes past the limit and exits 0 exactly when
/// the writer reported "Cannot create file <path>".
void WritePastFileSizeLimit(const std::string& path)
{
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const std::string error = ErrorText([&] {
        FileWriter file(path, WriteMode::Atomic);
        for (int i = 0; i < 3000; ++i) file.append(std::string(1000, 'x'));
        file.commit();
    });
    std::exit(error == "Cannot create file " + path ? 0 : 1);
}

// A write that fails half-way must leave the old file and no temporary behind.
TEST(FileWriter, FailingWriteHalfWayKeepsTheOldFile)
{
    TempDir dir;
    const std::string path = dir.file("p.dnx");
    WriteRaw(path, "previous");
    EXPECT_EXIT(WritePastFileSizeLimit(path), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(ReadRaw(path), "previous");
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"p.dnx"});
}

TEST(ReadFileBytes, MissingFileOrFolderCannotBeOpened)
{
    TempDir dir;
    EXPECT_EQ(ErrorText([&] { ReadFileBytes(dir.file("none.dnx")); }),
              "Cannot open file " + dir.file("none.dnx"));
    EXPECT_EQ(ErrorText([&] { ReadFileBytes(dir.path()); }), "Cannot open file " + dir.path());
}

TEST(LanguageFile, LinesByIndexAndPastTheEndIsAnError)
{
    const auto file = LanguageFile::FromText("zero\r\none\ntwo\r\n");
    EXPECT_EQ(file.count(), 3);
    EXPECT_EQ(file.line(0), "zero");
    EXPECT_EQ(file.line(2), "two");
    EXPECT_EQ(ErrorText([&] { file.line(3); }), "List index out of bounds (3)");
    EXPECT_EQ(ErrorText([&] { LanguageFile::FromText("").line(0); }), "List index out of bounds (0)");
}

TEST(LanguageFile, LoadReadsBytesUnchangedOrFailsToOpen)
{
    TempDir dir;
    WriteRaw(dir.file("Lang.ini"), "Datei \xF6\xFF\r\n\r\n");
    const auto file = LanguageFile::Load(dir.file("Lang.ini"));
    ASSERT_EQ(file.count(), 2);
    EXPECT_EQ(file.line(0), "Datei \xF6\xFF");
    EXPECT_EQ(file.line(1), "");
    EXPECT_EQ(ErrorText([&] { LanguageFile::Load(dir.file("none.ini")); }),
              "Cannot open file " + dir.file("none.ini"));
}

TEST(Executable, PathAndFolderAreThisProgram)
{
    const std::string path = RunningExecutablePath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front(), '/');
    EXPECT_EQ(path.substr(path.find_last_of('/') + 1), "core_tests");
    EXPECT_EQ(RunningExecutableDir() + "/core_tests", path);
}

}  // namespace
}  // namespace dendrix
