/*
 * Checks where the program keeps its working files and how that folder follows a template that may
 * be read-only. LocateAppFolder picks the folder without writing; PrepareAppFolder then fills or
 * updates it and reports the files as copied, refreshed or kept. The Installed fixture puts a
 * package tree and a user's data home in one temporary folder. Its tests change either side
 * between calls, since the manifest left by one call steers the next. The last test covers
 * WriteNewFile by itself.
 */
#include "app_folder.h"
#include "errors.h"
#include "file_io.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <filesystem>
#include <map>

namespace dendrix {
namespace {

namespace fs = std::filesystem;
using test::ErrorText;
using test::ReadRaw;
using test::TempDir;
using test::WriteRaw;

void Put(const std::string& path, const std::string& bytes)
{
    fs::create_directories(fs::path(path).parent_path());
    WriteRaw(path, bytes);
}

// Every file below `root` with its bytes and modification time, to show a tree was not written.
std::map<std::string, std::string> Snapshot(const std::string& root)
{
    std::map<std::string, std::string> files;
    for (auto& entry : fs::recursive_directory_iterator(root)) {
        // lstat describes a symbolic link itself, so a dangling link has a time too.
        struct stat st;
        ::lstat(entry.path().c_str(), &st);
        // The nanoseconds reveal a file rewritten with the same bytes. A folder counts as well,
        // because its time changes when an entry in it is created or removed.
        files[entry.path().string()] = std::to_string(st.st_mtim.tv_sec) + "." +
                                       std::to_string(st.st_mtim.tv_nsec) + ":" +
                                       (entry.is_regular_file() ? ReadRaw(entry.path()) : "dir");
    }
    return files;
}

constexpr fs::perms kWriteBits = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;

void TakeWriteBits(const std::string& root)
{
    for (auto& entry : fs::recursive_directory_iterator(root))
        fs::permissions(entry.path(), kWriteBits, fs::perm_options::remove);
    // The iterator yields only what lies below root, so the top folder needs its own call.
    fs::permissions(root, kWriteBits, fs::perm_options::remove);
}

// An installed tree as the package lays it out: usr/bin without out/, the template in
// usr/share/dendrix, and a user whose data home is in the same temporary folder.
class Installed : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The CR LF ending shows up a copy made in text mode, as the tests compare exact bytes.
        Put(share() + "out/index.html", "<html>v1</html>\r\n");
        Put(share() + "out/ftv2node.gif", "GIF89a-node");
        Put(share() + "out/welcome.html", "welcome");
        Put(share() + "Projects/Sample.dnx", "Dendrix Project File\r\n");
        // Help and Lang are in the template so that the first-start test can show they are not
        // copied.
        Put(share() + "Help/index.htm", "help");
        Put(share() + "Lang/Deutsch/Lang.ini", "de");
        fs::create_directories(root.file("usr/bin"));
        user.xdgDataHome = root.file("data");
        user.home = root.file("home");
    }

    // The paths from share() and mine("") end in a slash, as AppFolder's dir and dataDir do, so
    // they compare directly. Paths such as outDir() have none.
    std::string share() const { return root.file("usr/share/dendrix/"); }
    std::string mine(const std::string& relative) const { return root.file("data/dendrix/" + relative); }
    // Reads `user` at the time of the call, so a test can change the environment and locate again.
    AppFolder locate() const { return LocateAppFolder(root.file("usr/bin"), user); }

    TempDir root;
    UserEnvironment user;
};

TEST(AppFolder, PortableWhenTheExecutablesFolderHoldsAWritableOut)
{
    TempDir dir;
    fs::create_directories(dir.file("out"));
    // The user has a data home and a home, yet the writable out beside the executable wins over
    // both.
    const AppFolder folder = LocateAppFolder(dir.path(), {dir.file("data"), dir.file("home")});
    EXPECT_FALSE(folder.installed);
    EXPECT_EQ(folder.dir, dir.path() + "/");
    EXPECT_EQ(folder.outDir(), dir.file("out"));
    EXPECT_EQ(folder.projectsDir(), dir.file("Projects"));
    EXPECT_EQ(folder.helpPage(), dir.file("Help/index.htm"));

    const auto before = Snapshot(dir.path());
    const TemplateSync sync = PrepareAppFolder(folder);
    // A portable folder is its own source: preparing it copies nothing and leaves no manifest,
    // which the snapshot would show as a new file.
    EXPECT_TRUE(sync.copied.empty() && sync.refreshed.empty() && sync.kept.empty());
    EXPECT_EQ(Snapshot(dir.path()), before);
    EXPECT_FALSE(fs::exists(dir.file("data")));
}

TEST_F(Installed, PerUserFolderUnderTheDataHomeAndInstalledHelp)
{
    const AppFolder folder = locate();
    EXPECT_TRUE(folder.installed);
    EXPECT_EQ(folder.dir, mine(""));
    // Only usr/bin was passed in, so the template is found relative to the executable's folder.
    EXPECT_EQ(folder.dataDir, share());
    // Help stays in the template and is read from there, unlike out and Projects, which get a
    // per-user copy.
    EXPECT_EQ(folder.helpPage(), share() + "Help/index.htm");
    EXPECT_EQ(folder.outDir(), mine("out"));
    EXPECT_FALSE(fs::exists(mine(""))) << "locating writes nothing";

    // A relative data home does not count; the home's .local/share does.
    user.xdgDataHome = "relative/data";
    EXPECT_EQ(locate().dir, root.file("home/.local/share/dendrix/"));
    user.xdgDataHome.clear();
    EXPECT_EQ(locate().dir, root.file("home/.local/share/dendrix/"));
    user.home.clear();
    // With the data home and the home both empty there is nothing left to fall back on, so
    // locating throws and gives no relative folder.
    EXPECT_EQ(ErrorText([&] { locate(); }),
              "Cannot find a folder for the user's data: neither XDG_DATA_HOME nor HOME is set");
}

TEST_F(Installed, OutFolderBesideAReadOnlyExecutableIsItsOwnTemplate)
{
    TempDir portable;
    Put(portable.file("out/index.html"), "page");
    Put(portable.file("Projects/Sample.dnx"), "p");
    // Without the write bits, the out folder beside the executable no longer makes the program
    // portable. The files go to the user's data home, and this folder becomes the template in
    // place of usr/share/dendrix.
    TakeWriteBits(portable.path());
    const AppFolder folder = LocateAppFolder(portable.path(), user);
    EXPECT_TRUE(folder.installed);
    EXPECT_EQ(folder.dataDir, portable.path() + "/");
    // This tree has no Help folder, so the path is put together without a check that the page
    // exists.
    EXPECT_EQ(folder.helpPage(), portable.file("Help/index.htm"));
    PrepareAppFolder(folder);
    EXPECT_EQ(ReadRaw(mine("out/index.html")), "page");
}

TEST_F(Installed, FirstStartCopiesOutAndProjectsOnlyAndNeverWritesTheTemplate)
{
    TakeWriteBits(root.file("usr"));
    const auto installed = Snapshot(root.file("usr"));
    // A fixed mask makes the mode below predictable: 0666 without the bits of 022 is 0644. The old
    // mask is put back for the tests that follow.
    const mode_t oldMask = ::umask(022);
    const TemplateSync sync = PrepareAppFolder(locate());
    ::umask(oldMask);

    // The template's folders are taken in turn, out before Projects, with names sorted inside out.
    // The directory listing below is in byte order instead, where the capital P comes before the
    // small o.
    EXPECT_EQ(sync.copied, (std::vector<std::string>{"out/ftv2node.gif", "out/index.html", "out/welcome.html",
                                                     "Projects/Sample.dnx"}));
    EXPECT_EQ(ReadRaw(mine("out/index.html")), "<html>v1</html>\r\n");
    EXPECT_EQ(ReadRaw(mine("Projects/Sample.dnx")), "Dendrix Project File\r\n");
    EXPECT_EQ(test::Entries(mine("")), (std::vector<std::string>{kTemplateManifest, "Projects", "out"}));
    // The copies are the user's to change, although the template is read-only.
    struct stat st;
    ASSERT_EQ(::stat(mine("out/index.html").c_str(), &st), 0);
    // Had the copy taken over the template's mode, the owner's write bit would be missing here.
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    EXPECT_EQ(Snapshot(root.file("usr")), installed);

    // A second start finds everything in place and writes nothing.
    const auto copied = Snapshot(mine(""));
    const TemplateSync again = PrepareAppFolder(locate());
    EXPECT_TRUE(again.copied.empty() && again.refreshed.empty() && again.kept.empty());
    // The snapshot covers the manifest and the times, so even rewriting the manifest with equal
    // content would fail this.
    EXPECT_EQ(Snapshot(mine("")), copied);
}

// A newer template: each user file is refreshed, kept or restored by what the manifest
// recorded at the last copy.
TEST_F(Installed, NewerTemplateRefreshesOnlyWhatTheUserDidNotChange)
{
    // The first run leaves a manifest of the original template, against which the next run judges
    // the user's files.
    PrepareAppFolder(locate());
    Put(mine("out/welcome.html"), "my own welcome");  // changed by the user
    fs::remove(mine("out/ftv2node.gif"));             // removed by the user
    // Ramulet.js, Mine.dnx and Lang.ini have no counterpart in the template, so they appear in
    // none of the three lists and keep their bytes.
    Put(mine("out/Ramulet.js"), "built");             // a build's output
    Put(mine("Projects/Mine.dnx"), "mine");
    Put(mine("Lang.ini"), "lang");

    Put(share() + "out/index.html", "<html>v2</html>\r\n");
    Put(share() + "out/welcome.html", "welcome v2");
    Put(share() + "out/ftv2node.gif", "GIF89a-node v2");
    Put(share() + "out/ftv2doc.gif", "GIF89a-doc");  // new in this version

    const TemplateSync sync = PrepareAppFolder(locate());
    // index.html still has the bytes recorded at the last copy, so the new version may replace it.
    // welcome.html differs from its record and is kept.
    EXPECT_EQ(sync.refreshed, std::vector<std::string>{"out/index.html"});
    EXPECT_EQ(sync.kept, std::vector<std::string>{"out/welcome.html"});
    // A file the user removed is restored from the new version and reported like a file that is
    // new in the template: both were absent before this run.
    EXPECT_EQ(sync.copied, (std::vector<std::string>{"out/ftv2doc.gif", "out/ftv2node.gif"}));
    EXPECT_EQ(ReadRaw(mine("out/index.html")), "<html>v2</html>\r\n");
    EXPECT_EQ(ReadRaw(mine("out/welcome.html")), "my own welcome");
    EXPECT_EQ(ReadRaw(mine("out/ftv2node.gif")), "GIF89a-node v2");
    EXPECT_EQ(ReadRaw(mine("out/Ramulet.js")), "built");
    EXPECT_EQ(ReadRaw(mine("Projects/Mine.dnx")), "mine");
    EXPECT_EQ(ReadRaw(mine("Lang.ini")), "lang");

    // The user's change stays the user's through later versions.
    Put(share() + "out/welcome.html", "welcome v3");
    EXPECT_EQ(PrepareAppFolder(locate()).kept, std::vector<std::string>{"out/welcome.html"});
    EXPECT_EQ(ReadRaw(mine("out/welcome.html")), "my own welcome");
    // Once the user's file matches the template again, it is ours to refresh.
    Put(mine("out/welcome.html"), "welcome v3");
    // This run finds the user's bytes equal to the template's and records them in the manifest.
    // That record is what lets v4 replace the file in the next run.
    PrepareAppFolder(locate());
    Put(share() + "out/welcome.html", "welcome v4");
    EXPECT_EQ(PrepareAppFolder(locate()).refreshed, std::vector<std::string>{"out/welcome.html"});
}

TEST_F(Installed, FilesFoundWithoutAManifestAreTheUsers)
{
    Put(mine("out/index.html"), "from an older copy");
    Put(mine("out/welcome.html"), "welcome");  // the template's bytes
    const TemplateSync sync = PrepareAppFolder(locate());
    // welcome.html is not listed as kept, because it already equals the template and there is
    // nothing to hold back.
    EXPECT_EQ(sync.kept, std::vector<std::string>{"out/index.html"});
    EXPECT_EQ(ReadRaw(mine("out/index.html")), "from an older copy");

    // Only the file that matched the template is recorded as ours, so only it is refreshed.
    Put(share() + "out/index.html", "v2");
    Put(share() + "out/welcome.html", "welcome v2");
    const TemplateSync next = PrepareAppFolder(locate());
    EXPECT_EQ(next.refreshed, std::vector<std::string>{"out/welcome.html"});
    EXPECT_EQ(ReadRaw(mine("out/index.html")), "from an older copy");
}

TEST_F(Installed, DamagedManifestOnlyMakesFilesCountAsTheUsers)
{
    PrepareAppFolder(locate());
    // The first line names no path, and the other two put a field that is not accepted before
    // index.html. Its unchanged v1 copy therefore has no record to match and counts as changed by
    // the user.
    WriteRaw(mine(kTemplateManifest), "garbage\nzz out/index.html\n0123 out/index.html\n");
    Put(share() + "out/index.html", "v2");
    // The other files lost their records too, but they still equal the template, so only
    // index.html is reported.
    EXPECT_EQ(PrepareAppFolder(locate()).kept, std::vector<std::string>{"out/index.html"});
    EXPECT_EQ(ReadRaw(mine("out/index.html")), "<html>v1</html>\r\n");
}

TEST_F(Installed, FailuresNameWhatFailedAndKeepTheUsersFiles)
{
    // No place for the per-user folder.
    Put(root.file("data"), "a file where the data home should be");
    // A plain file stands where the data home should be, so no folder can be made below it. The
    // message names the folder wanted, not the file in the way.
    EXPECT_EQ(ErrorText([&] { PrepareAppFolder(locate()); }), "Cannot create folder " + mine("out"));
    // Clears the first obstacle, so that the next call can get as far as the missing template.
    fs::remove(root.file("data"));

    // No template at all.
    fs::remove_all(share() + "out");
    fs::remove_all(share() + "Projects");
    EXPECT_EQ(ErrorText([&] { PrepareAppFolder(locate()); }),
              "Cannot find the program's files in " + share() + "out");
}

TEST(WriteNewFile, CreatesOnlyWhereNothingIsThere)
{
    TempDir dir;
    const std::string path = dir.file("a.gif");
    // The length 5 is needed: built from the bare literal, the string would end at the zero byte
    // after "GIF".
    EXPECT_TRUE(WriteNewFile(path, std::string("GIF\0\xFF", 5)));
    EXPECT_EQ(ReadRaw(path), std::string("GIF\0\xFF", 5));
    // A taken name is an ordinary outcome, reported as false with the old bytes intact. Other
    // failures throw with the system's reason, as the missing parent folder does below.
    EXPECT_FALSE(WriteNewFile(path, "other"));
    EXPECT_EQ(ReadRaw(path), std::string("GIF\0\xFF", 5));
    // A dangling link is taken too: nothing is created through it.
    fs::create_symlink(dir.file("nowhere"), dir.file("link"));
    EXPECT_FALSE(WriteNewFile(dir.file("link"), "x"));
    EXPECT_FALSE(fs::exists(dir.file("nowhere")));
    EXPECT_EQ(ErrorText([&] { WriteNewFile(dir.file("no/such"), "x"); }),
              "Cannot create file " + dir.file("no/such") + ": No such file or directory");
    // The refused and failed calls leave no partial or temporary file behind.
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"a.gif", "link"}));
}

}  // namespace
}  // namespace dendrix
