#pragma once

#include "app_folder.h"
#include "generator.h"
#include "node_tree.h"
#include "project_settings.h"

#include <string>
#include <string_view>
#include <vector>

namespace dendrix {

class FileWriter;

/// The journal a build keeps in its out folder while it puts its files in place.
inline constexpr std::string_view kOutputJournalName = ".Ramulet.journal";

/// Finished files (FileWriter::finish) put in place of their targets as one step that a
/// killed process cannot leave half done: a journal in the out folder first names every new
/// file, then each is swapped in, then the journal is removed; after a kill at any moment
/// the next RecoverOutput completes the set. The caller holds the folder's FolderLock.
class Publication {
public:
    /// Writes the journal; nothing is replaced yet. Throws Error when it cannot.
    Publication(const std::string& outDir, const std::vector<FileWriter*>& files);
    /// Swaps every file in and removes the journal. Throws Error naming the file and the
    /// system's reason when one cannot be put in place even by a second try.
    void complete();

private:
    std::string outDir_;
    std::string journal_;
    std::vector<FileWriter*> files_;
};

/// Completes what a build killed while publishing left in outDir: every file its journal
/// names is put in place (forward only: the new files were whole before the journal was
/// written). Does nothing without a journal or without the folder. Takes the folder's lock,
/// so it waits for a build running there. Call it whenever a program starts working on an
/// out folder; BuildOutput calls it itself. Throws Error naming the file and the reason.
void RecoverOutput(const std::string& outDir);

/// RecoverOutput for a caller that holds the folder's lock already.
void RecoverOutputLocked(const std::string& outDir);

/// The output folder new and imported projects get: "NAME-site" for a project file NAME.dnx
/// (any extension is dropped), beside the project file; relative, as web.OutputFolder holds it.
std::string DefaultOutputFolder(const std::string& projectFile);

/// True when a build of the project writes into a folder of its own: the project names one
/// and has a file that a relative name is resolved against.
bool HasOwnOutputFolder(const std::string& projectFile, const WebOptions& web);

/// The folder a build of the project writes: web.OutputFolder resolved against the project
/// file's folder (an absolute one as it is), else the application's out folder.
std::string ProjectOutputFolder(const std::string& projectFile, const WebOptions& web, const AppFolder& app);

/// Makes a project's own output folder ready for a build: creates it (with missing parents)
/// when missing and, when it has no index.html yet, copies the page template into it
/// (CopyPageTemplate, which never overwrites a file). Throws Error naming the folder or file
/// and the system's reason.
void PrepareOutputFolder(const std::string& folder, const AppFolder& app);

/// The Build command for a project as the editor and dendrix-cli run it: into the project's
/// own folder (PrepareOutputFolder first) or, without one, into the application's out
/// folder, which must exist (BuildOutput).
BuildStatus BuildProject(const NodeTree& tree, const ProjectSettings& settings, const std::string& projectFile,
                         const AppFolder& app);

}  // namespace dendrix
