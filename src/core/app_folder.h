#pragma once

#include <string>
#include <vector>

namespace dendrix {

/// Where the program keeps its files. Two modes:
/// - portable: the executable's folder holds a writable out/; everything is resolved there;
/// - installed: the executable's folder has no out/ or cannot be written; the application
///   folder is a per-user copy of the installed template ($XDG_DATA_HOME/dendrix/), and the
///   help page and the translations are read from the installed data folder.
struct AppFolder {
    /// With a trailing '/': "out", "Projects" and "Lang.ini" are resolved against it.
    std::string dir;
    /// With a trailing '/': read-only data ("Help/index.htm", the translations in "Lang/") and,
    /// in installed mode, the template whose out/ and Projects/ the per-user folder copies.
    /// The same as `dir` in portable mode.
    std::string dataDir;
    bool installed = false;

    /// Everything in `dir` (trailing '/' optional), as for an executable beside a writable out/.
    static AppFolder Portable(const std::string& dir);

    std::string outDir() const { return dir + "out"; }
    std::string projectsDir() const { return dir + "Projects"; }
    std::string helpPage() const { return dataDir + "Help/index.htm"; }
};

/// The folders of the user's environment that decide where installed data goes.
struct UserEnvironment {
    std::string xdgDataHome;  // $XDG_DATA_HOME; ignored unless absolute
    std::string home;         // $HOME, or the password database's home when it is unset

    static UserEnvironment Current();
};

/// Decides the mode for an executable in `executableDir` (trailing '/' optional) and names the
/// folders; writes nothing. The installed template is `executableDir/../share/dendrix/` when
/// that holds out/, else the executable's own read-only folder. Throws Error when installed
/// mode has no home folder to put the per-user folder in.
AppFolder LocateAppFolder(const std::string& executableDir, const UserEnvironment& user);

/// What PrepareAppFolder did, file by file (paths relative to the application folder).
struct TemplateSync {
    std::vector<std::string> copied;     // were missing; copied from the template
    std::vector<std::string> refreshed;  // unchanged by the user, replaced by a newer template
    std::vector<std::string> kept;       // differ from the template and were changed by the user
};

/// The name of the file in the per-user folder that records, for every template file, a hash
/// of the bytes last copied from the template.
constexpr const char* kTemplateManifest = ".template-hashes";

/// In installed mode, brings the per-user folder up to date with the template's out/ and
/// Projects/: a missing file is copied (never over a file that appears meanwhile); a file
/// whose bytes still hash to what the manifest recorded at the last copy is the user's
/// untouched copy and is replaced when the template's bytes differ; any other file is the
/// user's and stays. Files that are not in the template (a build's output, the user's
/// projects, Lang.ini) are never touched, and nothing is written into the template.
/// Portable mode: does nothing. Throws Error naming the file or folder that failed.
TemplateSync PrepareAppFolder(const AppFolder& folder);

/// Copies the page template (the template's out/: index.html, the images, whatever else it
/// holds) into `folder`, which exists: each file only where nothing of its name is, so that
/// no file of the author's is ever replaced. What a build writes there and hidden files are
/// not part of the template. Returns the files copied (paths relative to `folder`). Throws
/// Error naming the file or folder that failed.
std::vector<std::string> CopyPageTemplate(const AppFolder& app, const std::string& folder);

/// LocateAppFolder for the running executable and the current user, then PrepareAppFolder.
AppFolder OpenAppFolder();

}  // namespace dendrix
