#include "app_folder.h"
#include "errors.h"
#include "generator.h"
#include "output_folder.h"
#include "site_map.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <thread>

namespace dendrix {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

const std::string kBuilt[] = {"Ramulet.js", "Ramuletstyle.css", "Ramuletmap.html"};

/// A small project whose three files all differ from those of any other `name`.
struct Site {
    explicit Site(const std::string& name, TColor back)
    {
        TreeNode* root = tree.addChild(nullptr, name);
        for (int i = 0; i < 200; ++i) {
            TreeNode* doc = tree.addChild(root, name + " page " + std::to_string(i));
            doc->setImageIndex(nkDocument);
            doc->setRecord(TMyRec{name + std::to_string(i) + ".html", "0", "0", ""});
        }
        settings.style.BackColor = back;
    }
    NodeTree tree;
    ProjectSettings settings;
};

/// Which of the sites the three files in `dir` come from: its name when all three are its,
/// else "mixed".
std::string SetIn(const std::string& dir, const std::vector<const Site*>& sites, const Lines& names)
{
    const std::string script = test::ReadRaw(dir + "/Ramulet.js");
    const std::string sheet = test::ReadRaw(dir + "/Ramuletstyle.css");
    const std::string map = test::ReadRaw(dir + "/Ramuletmap.html");
    for (std::size_t i = 0; i < sites.size(); ++i) {
        const Site& s = *sites[i];
        if (script == GenerateScript(s.tree, s.settings.options) && sheet == GenerateStyleSheet(s.settings.style) &&
            map == GenerateSiteMap(s.tree, s.settings))
            return names[i];
    }
    return "mixed";
}

#if defined(__x86_64__)

bool IsRenameOrRemoval(long call)
{
    return call == SYS_rename || call == SYS_renameat || call == SYS_renameat2 || call == SYS_unlink ||
           call == SYS_unlinkat;
}

/// A forked child that runs `body` traced by this process, which stops it on the way into and
/// out of every system call that renames or removes a file: killed or held at such a stop,
/// it is caught at an exact step of its work without any hook in the code under test.
class TracedChild {
public:
    explicit TracedChild(const std::function<void()>& body)
    {
        pid_ = ::fork();
        if (pid_ == 0) {
            if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) ::_exit(99);
            ::raise(SIGSTOP);
            try {
                body();
            } catch (...) {
                ::_exit(1);
            }
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(pid_, &status, 0);
        if (WIFSTOPPED(status)) {
            traced_ = ::ptrace(PTRACE_SETOPTIONS, pid_, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL) == 0;
        } else {
            pid_ = -1;  // could not be traced: exited already
        }
    }
    ~TracedChild()
    {
        if (pid_ > 0) kill();
    }
    TracedChild(const TracedChild&) = delete;
    TracedChild& operator=(const TracedChild&) = delete;

    bool traced() const { return traced_; }
    pid_t pid() const { return pid_; }

    /// Runs the child to its next stop at a renaming or removing call; false when it exited
    /// instead (its exit status in exitStatus()).
    bool next()
    {
        int signal = 0;
        for (;;) {
            if (::ptrace(PTRACE_SYSCALL, pid_, nullptr, reinterpret_cast<void*>(static_cast<long>(signal))) != 0)
                return false;
            int status = 0;
            ::waitpid(pid_, &status, 0);
            if (WIFEXITED(status) || WIFSIGNALED(status)) {
                exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                pid_ = -1;
                return false;
            }
            signal = 0;
            if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
                signal = WSTOPSIG(status);  // a signal of its own: delivered
                continue;
            }
            entering_ = !entering_;
            user_regs_struct regs;
            ::ptrace(PTRACE_GETREGS, pid_, nullptr, &regs);
            if (IsRenameOrRemoval(static_cast<long>(regs.orig_rax))) return true;
        }
    }
    /// True at the way into the call, false on the way out (the call done).
    bool entering() const { return entering_; }

    /// Lets the child run to its end; returns its exit status.
    int finish()
    {
        while (next()) {
        }
        return exitStatus_;
    }
    void kill()
    {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    bool traced_ = false;
    bool entering_ = false;
    int exitStatus_ = -1;
};

#define SKIP_UNLESS_TRACEABLE(child)                                                  \
    if (!(child).traced()) GTEST_SKIP() << "this system does not let a test trace its child"

/// The number of renaming and removing calls, counted at their way in, of one run of `body`.
int CountStops(const std::function<void()>& body)
{
    TracedChild child(body);
    if (!child.traced()) return 0;
    int stops = 0;
    while (child.next()) stops += child.entering();
    return stops;
}

/// True once `pid` has ended or waits in flock(2); never true for a process still working.
bool EndedOrWaitingForLock(pid_t pid)
{
    int status;
    if (::waitpid(pid, &status, WNOHANG) == pid) return true;
    std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
    long call = -1;
    return in >> call && call == SYS_flock;
}

pid_t Fork(const std::function<void()>& body)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        try {
            body();
        } catch (...) {
            ::_exit(1);
        }
        ::_exit(0);
    }
    return pid;
}

// Two builds of different projects into one folder at once: while the first is held at each
// of its renames and removals in turn, the second starts. Every time the folder ends with one
// project's three files; the second build waits for the first instead of interleaving with it.
TEST(OutputFolder, TwoBuildsIntoOneFolderTakeTurns)
{
    const Site previous("Previous", 0x111111), first("First", 0x222222), second("Second", 0x333333);
    test::TempDir dir;
    const std::string out = dir.path();
    auto buildFirst = [&] { BuildOutput(first.tree, first.settings, out); };
    ASSERT_EQ(BuildOutput(previous.tree, previous.settings, out), BuildStatus::Built);
    const int stops = CountStops(buildFirst);
    if (stops == 0) GTEST_SKIP() << "this system does not let a test trace its child";
    for (int stop = 1; stop <= stops; ++stop) {
        SCOPED_TRACE("first build held at its call " + std::to_string(stop));
        ASSERT_EQ(BuildOutput(previous.tree, previous.settings, out), BuildStatus::Built);
        TracedChild held(buildFirst);
        SKIP_UNLESS_TRACEABLE(held);
        for (int seen = 0; seen < stop;) {
            ASSERT_TRUE(held.next());
            seen += !held.entering();  // held after the call
        }
        const pid_t other = Fork([&] { BuildOutput(second.tree, second.settings, out); });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!EndedOrWaitingForLock(other)) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the second build neither ended nor waited";
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        EXPECT_EQ(held.finish(), 0);
        int status = 0;
        ::waitpid(other, &status, 0);
        EXPECT_EQ(SetIn(out, {&previous, &first, &second}, {"previous", "first", "second"}), "second");
        EXPECT_EQ(test::Entries(out), (Lines{"Ramulet.js", "Ramuletmap.html", "Ramuletstyle.css"}));
    }
}

// A build killed on the way into or out of each of its renames and removals: the next start
// on the folder (RecoverOutput) leaves the previous three files or the new three, never a
// mix, and the next build leaves nothing else behind.
TEST(OutputFolder, AKilledBuildIsCompletedOrUndoneByTheNextStart)
{
    const Site previous("Previous", 0x111111), next("Next", 0x222222);
    test::TempDir dir;
    const std::string out = dir.path();
    auto build = [&] { BuildOutput(next.tree, next.settings, out); };
    ASSERT_EQ(BuildOutput(previous.tree, previous.settings, out), BuildStatus::Built);
    const int stops = CountStops(build);
    if (stops == 0) GTEST_SKIP() << "this system does not let a test trace its child";
    int completed = 0;
    for (int stop = 1; stop <= stops; ++stop) {
        for (const bool entering : {true, false}) {
            SCOPED_TRACE("killed " + std::string(entering ? "before" : "after") + " its call " + std::to_string(stop));
            ASSERT_EQ(BuildOutput(previous.tree, previous.settings, out), BuildStatus::Built);
            {
                TracedChild child(build);
                SKIP_UNLESS_TRACEABLE(child);
                for (int seen = 0; seen < stop || child.entering() != entering;) {
                    ASSERT_TRUE(child.next());
                    seen += child.entering();
                }
                child.kill();
            }
            RecoverOutput(out);
            const std::string set = SetIn(out, {&previous, &next}, {"previous", "next"});
            EXPECT_NE(set, "mixed");
            completed += set == "next";
            EXPECT_FALSE(fs::exists(out + "/" + std::string(kOutputJournalName)));
            ASSERT_EQ(BuildOutput(previous.tree, previous.settings, out), BuildStatus::Built);
            EXPECT_EQ(test::Entries(out), (Lines{"Ramulet.js", "Ramuletmap.html", "Ramuletstyle.css"}));
        }
    }
    std::cout << completed << " of " << 2 * stops << " kills were completed by the next start\n";
    EXPECT_GT(completed, 0);
}

#endif

// A journal that no build wrote names nothing to complete: it is removed and the files stay.
TEST(OutputFolder, RecoveryTakesOnlyAWholeJournal)
{
    const Site site("Site", 0x123456);
    test::TempDir dir;
    ASSERT_EQ(BuildOutput(site.tree, site.settings, dir.path()), BuildStatus::Built);
    const std::string journal = dir.file(std::string(kOutputJournalName));
    const std::string texts[] = {"", "Dendrix build journal\n", "Dendrix build journal\n1 2 3 4\nabc",
                                 "Dendrix build journal\n1 2 3 3\nxyzabc\nend\n",
                                 "Dendrix build journal\n99999999999999999999999 1 1 1\nab\nend\n"};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        test::WriteRaw(journal, text);
        RecoverOutput(dir.path());
        EXPECT_EQ(SetIn(dir.path(), {&site}, {"site"}), "site");
        EXPECT_EQ(test::Entries(dir.path()), (Lines{"Ramulet.js", "Ramuletmap.html", "Ramuletstyle.css"}));
    }

    // A whole journal that names files other than the build's: nothing is moved.
    test::TempDir elsewhere;
    const std::string victim = elsewhere.file("notes.txt"), planted = elsewhere.file(".notes.txt.AbCdEfGh.tmp");
    test::WriteRaw(victim, "the user's notes");
    test::WriteRaw(planted, "planted");
    const std::string fakeScript = dir.file(".Ramulet.js.AbCdEfGh.tmp");
    test::WriteRaw(fakeScript, "planted script");
    auto entry = [](const std::string& temporary, const std::string& target) {
        struct stat st;
        ::lstat(temporary.c_str(), &st);
        return std::to_string(st.st_dev) + " " + std::to_string(st.st_ino) + " " + std::to_string(temporary.size()) +
               " " + std::to_string(target.size()) + "\n" + temporary + target + "\n";
    };
    test::WriteRaw(journal, "Dendrix build journal\n" + entry(planted, victim) + entry(fakeScript, victim) +
                                entry(planted, dir.file("Ramulet.js")) + "end\n");
    RecoverOutput(dir.path());
    EXPECT_EQ(test::ReadRaw(victim), "the user's notes");
    EXPECT_EQ(test::ReadRaw(planted), "planted");
    EXPECT_EQ(SetIn(dir.path(), {&site}, {"site"}), "site");
    EXPECT_FALSE(fs::exists(journal));
    // The same journal naming the build's own file beside its temporary is followed.
    test::WriteRaw(journal, "Dendrix build journal\n" + entry(fakeScript, dir.file("Ramulet.js")) + "end\n");
    RecoverOutput(dir.path());
    EXPECT_EQ(test::ReadRaw(dir.file("Ramulet.js")), "planted script");
    // And so is one naming the file that the build's name links to.
    fs::remove(dir.file("Ramuletmap.html"));
    fs::create_symlink(elsewhere.file("map.html"), dir.file("Ramuletmap.html"));
    const std::string newMap = elsewhere.file(".map.html.AbCdEfGh.tmp");
    test::WriteRaw(newMap, "new map");
    test::WriteRaw(journal, "Dendrix build journal\n" + entry(newMap, elsewhere.file("map.html")) + "end\n");
    RecoverOutput(dir.path());
    EXPECT_EQ(test::ReadRaw(elsewhere.file("map.html")), "new map");
    EXPECT_TRUE(fs::is_symlink(dir.file("Ramuletmap.html")));

    RecoverOutput(dir.file("missing"));  // no folder, nothing to do
    EXPECT_FALSE(fs::exists(dir.file("missing")));
}

// A folder the build may write into but not read cannot be locked: the error says why, and
// that nothing changed.
TEST(OutputFolder, AFolderThatCannotBeLockedKeepsThePreviousFiles)
{
    if (::geteuid() == 0) GTEST_SKIP() << "the superuser reads every folder";
    const Site site("Site", 0x123456);
    test::TempDir dir;
    ASSERT_EQ(BuildOutput(site.tree, site.settings, dir.path()), BuildStatus::Built);
    ::chmod(dir.path().c_str(), 0333);
    EXPECT_EQ(test::ErrorText([&] { BuildOutput(Site("Other", 0).tree, {}, dir.path()); }),
              "Cannot lock folder " + dir.path() + ": " + std::strerror(EACCES) + ". " + std::string(kPreviousOutputKept));
    ::chmod(dir.path().c_str(), 0755);
    EXPECT_EQ(SetIn(dir.path(), {&site}, {"site"}), "site");
}

TEST(OutputFolder, ProjectsNameTheirFolderRelativeToTheirFile)
{
    const AppFolder app = AppFolder::Portable("/opt/dendrix");
    const struct {
        const char* project;
        const char* folder;
        const char* built;
    } cases[] = {
        {"/home/a/acme.dnx", "", "/opt/dendrix/out"},
        {"/home/a/acme.dnx", "acme-site", "/home/a/acme-site"},
        {"/home/a/acme.dnx", "acme-site/", "/home/a/acme-site"},
        {"/home/a/acme.dnx", "../www/./acme", "/home/www/acme"},
        {"/home/a/acme.dnx", "/srv/site", "/srv/site"},
        {"projects/acme.dnx", "site", "projects/site"},
        {"acme.dnx", "site", "site"},
        {"", "site", "/opt/dendrix/out"},  // never saved: nothing to be relative to
        {"", "/srv/site", "/srv/site"},
    };
    for (const auto& c : cases) {
        WebOptions web;
        web.OutputFolder = c.folder;
        EXPECT_EQ(ProjectOutputFolder(c.project, web, app), c.built) << c.project << " " << c.folder;
        EXPECT_EQ(HasOwnOutputFolder(c.project, web), c.built != std::string("/opt/dendrix/out"));
    }
    EXPECT_EQ(DefaultOutputFolder("/home/a/acme.dnx"), "acme-site");
    EXPECT_EQ(DefaultOutputFolder("/home/a/my.site.dnx"), "my.site-site");
    EXPECT_EQ(DefaultOutputFolder("noext"), "noext-site");
}

/// An application folder whose out/ holds the page template beside an earlier build's files.
struct App {
    App()
    {
        fs::create_directories(dir.file("out/icons"));
        for (const char* name : {"index.html", "welcome.html", "ftv2node.gif", "icons/extra.gif", "Ramulet.js",
                                 "Ramuletstyle.css", "Ramuletmap.html", ".Ramulet.js.abcdefgh.tmp"})
            test::WriteRaw(dir.file(std::string("out/") + name), std::string("template ") + name);
        app = AppFolder::Portable(dir.path());
    }
    test::TempDir dir;
    AppFolder app;
};

TEST(OutputFolder, AProjectsFirstBuildMakesItsFolderWithThePage)
{
    App template_;
    test::TempDir home;
    const std::string project = home.file("acme.dnx");
    Site site("Acme", 0x445566);
    site.settings.web.OutputFolder = "www/acme-site";
    ASSERT_EQ(BuildProject(site.tree, site.settings, project, template_.app), BuildStatus::Built);
    const std::string out = home.file("www/acme-site");
    EXPECT_EQ(test::Entries(out), (Lines{"Ramulet.js", "Ramuletmap.html", "Ramuletstyle.css", "ftv2node.gif",
                                         "icons", "index.html", "welcome.html"}));
    EXPECT_EQ(SetIn(out, {&site}, {"acme"}), "acme");
    EXPECT_EQ(test::ReadRaw(out + "/icons/extra.gif"), "template icons/extra.gif");
    EXPECT_EQ(test::ReadRaw(template_.dir.file("out/Ramulet.js")), "template Ramulet.js") << "app's out/ untouched";

    // Later builds leave the author's files alone: an edited page stays, a removed image
    // does not come back.
    test::WriteRaw(out + "/index.html", "the author's page");
    fs::remove(out + "/ftv2node.gif");
    ASSERT_EQ(BuildProject(site.tree, site.settings, project, template_.app), BuildStatus::Built);
    EXPECT_EQ(test::ReadRaw(out + "/index.html"), "the author's page");
    EXPECT_FALSE(fs::exists(out + "/ftv2node.gif"));

    // A folder of the author's that no build went into yet gets only the files it lacks.
    const std::string own = home.file("own");
    fs::create_directory(own);
    test::WriteRaw(own + "/index.html", "mine");
    site.settings.web.OutputFolder = "own";
    ASSERT_EQ(BuildProject(site.tree, site.settings, project, template_.app), BuildStatus::Built);
    EXPECT_EQ(test::ReadRaw(own + "/index.html"), "mine");
    EXPECT_EQ(test::ReadRaw(own + "/welcome.html"), "template welcome.html");

    // An empty tree makes no folder.
    site.settings.web.OutputFolder = "empty-site";
    EXPECT_EQ(BuildProject(NodeTree{}, site.settings, project, template_.app), BuildStatus::EmptyTree);
    EXPECT_FALSE(fs::exists(home.file("empty-site")));
}

TEST(OutputFolder, WithoutItsOwnFolderAProjectBuildsIntoTheAppsOutAsBefore)
{
    App template_;
    test::TempDir home;
    const Site site("Plain", 0x445566);
    ASSERT_EQ(BuildProject(site.tree, site.settings, home.file("plain.dnx"), template_.app), BuildStatus::Built);
    EXPECT_EQ(SetIn(template_.dir.file("out"), {&site}, {"plain"}), "plain");
    EXPECT_EQ(test::Entries(home.path()), Lines{}) << "nothing beside the project";

    // The app's out folder is never made.
    fs::remove_all(template_.dir.file("out"));
    const std::string error =
        test::ErrorText([&] { BuildProject(site.tree, site.settings, home.file("plain.dnx"), template_.app); });
    EXPECT_EQ(error.rfind("Cannot create file " + template_.dir.file("out/Ramulet.js"), 0), 0u) << error;
    EXPECT_FALSE(fs::exists(template_.dir.file("out")));
}

TEST(OutputFolder, AFolderThatCannotBeMadeIsReportedWithItsReason)
{
    App template_;
    test::TempDir home;
    test::WriteRaw(home.file("taken"), "a file");
    Site site("Acme", 0x445566);
    site.settings.web.OutputFolder = "taken";
    EXPECT_EQ(test::ErrorText([&] { BuildProject(site.tree, site.settings, home.file("a.dnx"), template_.app); }),
              "Cannot create folder " + home.file("taken") + ": " + std::strerror(ENOTDIR));
    site.settings.web.OutputFolder = "taken/below";
    const std::string error =
        test::ErrorText([&] { BuildProject(site.tree, site.settings, home.file("a.dnx"), template_.app); });
    EXPECT_EQ(error.rfind("Cannot create folder " + home.file("taken/below") + ": ", 0), 0u) << error;
    EXPECT_GT(error.size(), ("Cannot create folder " + home.file("taken/below") + ": ").size()) << "a reason";
    EXPECT_EQ(test::ReadRaw(home.file("taken")), "a file");
}

}  // namespace
}  // namespace dendrix
