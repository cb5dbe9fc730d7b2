/*
 * Checks the path rules behind the open and save dialogs. OpenedProjectPath looks at the disk to
 * decide whether a typed name lacks its extension, while SavedProjectPath goes by the text alone.
 * DialogStartFolder tries the last folder used, then the documents folders, then the home.
 * XdgDocumentsFolder supplies the first documents choice from user-dirs.dirs or the environment
 * passed in. The environment is a plain struct, so the tests never depend on the real user's
 * settings.
 */
#include "dialog_paths.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace dendrix {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::WriteRaw;

TEST(OpenedProjectPath, TypedNameOrWithExtension)
{
    TempDir dir;
    const std::string d = dir.path() + "/";
    WriteRaw(d + "acme.dnx", "x");
    WriteRaw(d + "notes", "x");  // a file without extension is opened as typed
    WriteRaw(d + "notes.dnx", "x");
    WriteRaw(d + "my.site.dnx", "x");
    WriteRaw(d + "old.DNX", "x");
    fs::create_directory(d + "both");  // a folder named like the project is not the project
    WriteRaw(d + "both.dnx", "x");

    struct Case {
        const char* typed;
        const char* opened;
    };
    // An existing file wins as typed, so notes opens even though notes.dnx is there. Otherwise the
    // extension is tried, also after a dot: my.site becomes my.site.dnx. If neither file exists,
    // the typed path comes back unchanged.
    const Case cases[] = {
        {"acme", "acme.dnx"},   {"acme.dnx", "acme.dnx"},
        {"notes", "notes"},     {"my.site", "my.site.dnx"},
        {"both", "both.dnx"},   {"old.DNX", "old.DNX"},
        {"missing", "missing"}, {"missing.dnx", "missing.dnx"},
        {"old", "old"},  // the extension is matched exactly: old.DNX is not old + ".dnx"
    };
    for (const Case& c : cases) EXPECT_EQ(OpenedProjectPath(d + c.typed), d + c.opened) << c.typed;
}

TEST(SavedProjectPath, AddsExtensionOnlyWhenNoneTyped)
{
    struct Case {
        const char* typed;
        const char* saved;
    };
    // An extension of another kind is respected, so site.backup stays. A leading dot does not
    // start an extension, and a trailing dot is completed, not doubled: "site." gives site.dnx.
    const Case cases[] = {
        {"/p/site", "/p/site.dnx"},
        {"/p/site.dnx", "/p/site.dnx"},
        {"/p/site.DNX", "/p/site.DNX"},
        {"/p/site.backup", "/p/site.backup"},
        {"/p/my.site.dnx", "/p/my.site.dnx"},
        {"/p/.site", "/p/.site.dnx"},
        {"/p/site.", "/p/site.dnx"},
        {"/p.d/site", "/p.d/site.dnx"},  // a dot in a folder's name is no extension
        {"site", "site.dnx"},
    };
    for (const Case& c : cases) EXPECT_EQ(SavedProjectPath(c.typed), c.saved) << c.typed;
}

class DialogStartFolderTest : public ::testing::Test {
protected:
    TempDir dir;
    // The order of the members matters: home is built from dir, and env from home.
    std::string home = dir.path() + "/home";
    DocumentsEnvironment env{home, "", ""};

    void SetUp() override { fs::create_directories(home + "/.config"); }
    // Replaces the whole file, so each call starts from the given text alone.
    void UserDirs(const std::string& text) { WriteRaw(home + "/.config/user-dirs.dirs", text); }
};

TEST_F(DialogStartFolderTest, FallsBackFromLastUsedToDocumentsToHome)
{
    // Nothing but the home folder.
    EXPECT_EQ(DialogStartFolder("", env), home);
    // A remembered folder that is gone is skipped without an error.
    EXPECT_EQ(DialogStartFolder(dir.path() + "/gone", env), home);

    fs::create_directory(home + "/Documents");
    EXPECT_EQ(DialogStartFolder("", env), home + "/Documents");

    // The desktop's documents folder wins over ~/Documents, once it exists.
    UserDirs(
        "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
        "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
    // user-dirs.dirs names Dokumente, but that folder is not there yet, so Documents still holds.
    EXPECT_EQ(DialogStartFolder("", env), home + "/Documents");
    fs::create_directory(home + "/Dokumente");
    EXPECT_EQ(DialogStartFolder("", env), home + "/Dokumente");

    // The last folder used wins over everything while it exists; a file is no folder.
    fs::create_directory(dir.path() + "/sites");
    EXPECT_EQ(DialogStartFolder(dir.path() + "/sites", env), dir.path() + "/sites");
    WriteRaw(dir.path() + "/plain", "x");
    EXPECT_EQ(DialogStartFolder(dir.path() + "/plain", env), home + "/Dokumente");

    // With no home and no last folder there is nothing to suggest, and the result is empty.
    EXPECT_EQ(DialogStartFolder("", DocumentsEnvironment{}), "");
}

TEST_F(DialogStartFolderTest, ReadsUserDirsAsTheShellWould)
{
    struct Case {
        const char* file;
        std::string folder;
    };
    // Both spellings of HOME expand, escaped quotes are unescaped, a CR at the end is tolerated
    // and the last assignment wins. Comments, longer variable names, relative paths and unclosed
    // quotes yield nothing. $HOMEWORK is a different variable, not HOME followed by WORK.
    const Case cases[] = {
        {"XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n", home + "/Docs"},
        {"XDG_DOCUMENTS_DIR=\"${HOME}/Docs\"\r\n", home + "/Docs"},
        {"  XDG_DOCUMENTS_DIR=\"/srv/my \\\"docs\\\"\"\n", "/srv/my \"docs\""},
        {"XDG_DOCUMENTS_DIR=\"$HOME\"\n", home},
        {"XDG_DOCUMENTS_DIR=\"/a\"\nXDG_DOCUMENTS_DIR=\"/b\"\n", "/b"},
        {"#XDG_DOCUMENTS_DIR=\"/a\"\n", ""},
        {"XDG_DOCUMENTS_DIRS=\"/a\"\n", ""},
        {"XDG_DOCUMENTS_DIR=\"relative/a\"\n", ""},
        {"XDG_DOCUMENTS_DIR=\"$HOMEWORK/a\"\n", ""},
        {"XDG_DOCUMENTS_DIR=\"/unclosed\n", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        UserDirs(c.file);
        // The folders named here are not created: this function only reads the setting, and
        // DialogStartFolder checks that the folder exists.
        EXPECT_EQ(XdgDocumentsFolder(env), c.folder) << c.file;
    }

    // The environment names the folder only when the file does not.
    DocumentsEnvironment fromEnv = env;
    fromEnv.xdgDocumentsDir = "/from-env";
    UserDirs("XDG_MUSIC_DIR=\"$HOME/Music\"\n");
    // The file exists but sets only the music folder, so the environment's value is used.
    EXPECT_EQ(XdgDocumentsFolder(fromEnv), "/from-env");
    UserDirs("XDG_DOCUMENTS_DIR=\"/from-file\"\n");
    EXPECT_EQ(XdgDocumentsFolder(fromEnv), "/from-file");

    // $XDG_CONFIG_HOME moves the file; a relative one is ignored.
    fs::create_directories(dir.path() + "/cfg");
    WriteRaw(dir.path() + "/cfg/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"/elsewhere\"\n");
    DocumentsEnvironment moved = env;
    moved.xdgConfigHome = dir.path() + "/cfg";
    EXPECT_EQ(XdgDocumentsFolder(moved), "/elsewhere");
    moved.xdgConfigHome = "cfg";
    // The relative setting sends the lookup back to .config under the home, where the last
    // UserDirs call left /from-file.
    EXPECT_EQ(XdgDocumentsFolder(moved), "/from-file");
}

}  // namespace
}  // namespace dendrix
