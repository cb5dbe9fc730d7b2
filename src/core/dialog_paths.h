#pragma once

#include <string>

namespace dendrix {

/// The project file a name typed into the Open dialog means: the name as typed when such a
/// file exists, else the name with ".dnx" added when that file exists, else the name as
/// typed (so that the error names what the author typed).
std::string OpenedProjectPath(const std::string& typed);

/// The file Save As writes for a typed name: ".dnx" is added when the name has no extension.
/// A dot that starts the name (".site") or ends it ("site.") does not make one.
std::string SavedProjectPath(const std::string& typed);

/// The parts of the user's environment that name their documents folder.
struct DocumentsEnvironment {
    std::string home;             // $HOME, or the password database's home when it is unset
    std::string xdgConfigHome;    // $XDG_CONFIG_HOME; ignored unless absolute
    std::string xdgDocumentsDir;  // $XDG_DOCUMENTS_DIR, used when user-dirs.dirs names none

    static DocumentsEnvironment Current();
};

/// The user's documents folder as the desktop names it: XDG_DOCUMENTS_DIR from
/// $XDG_CONFIG_HOME/user-dirs.dirs (default ~/.config), else from the environment; empty
/// when neither names an absolute folder. The folder need not exist.
std::string XdgDocumentsFolder(const DocumentsEnvironment& env);

/// The folder the project dialogs start in: `lastUsed` when it is an existing folder, else
/// the documents folder when it exists, else ~/Documents when it exists, else the home
/// folder. Never the program's own hidden data folder, which holds no projects of the
/// author's. Empty only when there is no home folder either.
std::string DialogStartFolder(const std::string& lastUsed, const DocumentsEnvironment& env);

}  // namespace dendrix
