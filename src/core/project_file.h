#pragma once

#include "file_io.h"
#include "node_tree.h"
#include "project_settings.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace dendrix {

/// Fixed lines of the ".dnx" project file.
inline constexpr std::string_view kProjectHeader = "Dendrix Project File";
inline constexpr std::string_view kProjectVersion = "2000";
inline constexpr std::string_view kKindMarker = "/---- * DNXP IMGs * ----/";
inline constexpr std::string_view kLinkMarker = "/---- * DNXP URLs * ----/";
inline constexpr std::string_view kTargetMarker = "/---- * DNXP Trgts * ----/";
inline constexpr std::string_view kStateMarker = "/---- * DNXP OpenFolders * ----/";
inline constexpr std::string_view kOptionMarker = "/---- * DNXP Opt * ----/";
inline constexpr std::string_view kImageMarker = "/---- * DNXP Cust IMG * ----/";
inline constexpr std::string_view kEndMarker = "/---- *END IMG* ----/";
/// The web options after the end marker, which older readers ignore: key=value lines, written
/// only when an option differs from its default or the section holds lines kept from a newer
/// program.
inline constexpr std::string_view kWebMarker = "/---- * DNXP Web * ----/";
inline constexpr std::string_view kWebEndMarker = "/---- *END WEB* ----/";
/// The keys of the web options' lines.
inline constexpr std::string_view kRememberFoldersKey = "remember-folders";
inline constexpr std::string_view kHighlightKey = "highlight";
inline constexpr std::string_view kThemeKey = "theme";
inline constexpr std::string_view kOutputKey = "output";

/// The most items (nodes) a project may have. The editor's view counts rows in int, far
/// beyond this; the limit keeps what a file can make the editor hold in memory bounded
/// (a node costs under 300 bytes beside its texts, so about 1.2 GB at the limit).
inline constexpr std::size_t kMaxProjectItems = std::size_t(1) << 22;

/// A whole project as the file carries it.
struct Project {
    NodeTree tree;
    ProjectSettings settings;
};

/// The two foreseen refusals are outcomes, not errors: the caller shows its own (possibly
/// translated) message for them.
enum class ReadStatus {
    Ok,
    NotAProject,   ///< the first line is not the header
    NewerVersion,  ///< version 2100 or above
};

/// Drops the web option lines kept under `key` (values a newer program wrote): an option
/// set explicitly replaces them.
void DropKeptWebLines(ProjectSettings& settings, std::string_view key);

/// Reads a project from the bytes of a file. All or nothing: `out` is replaced only when the
/// whole text has been read (Ok); after a refusal or an Error it is exactly as it was.
/// Errors carry the texts the error box shows ("'%s' is not a valid integer value", "Invalid level (%d)
/// for item "%s"", "Invalid index", colour conversion errors; quoted texts shortened as
/// Excerpt does), or say that the tree section has more than kMaxProjectItems lines, or that
/// the file is cut ("Incomplete project file: ..." with the line number): its last line has no
/// line end, or it ends before the line that ends a section. Only a file older than version
/// 2000 may end right after its options, as the programs of that time wrote it.
/// `lineReached`, when given, receives the number (from 1) of the last line read, also when the
/// read is refused or throws: the line where reading stopped; 0 when no line could be read.
ReadStatus ReadProjectText(std::string_view bytes, Project& out, std::size_t* lineReached = nullptr);

/// The text of a project file for this tree and these settings, CR LF after every line.
/// Throws Error naming the item and field, before producing anything, when a text cannot be
/// read back as written: CR, LF or NUL in any text (frame name included), a caption beginning
/// with a blank or TAB, a top-level caption equal to the tree's end marker, or a link,
/// target, state or image text equal to the marker that ends its own section.
std::string WriteProjectText(const NodeTree& tree, const ProjectSettings& settings);

/// ReadProjectText on the file at `path`, read whole ("Cannot open file %s: <reason>" when it
/// cannot be read, is not a regular file or grows while it is read). `stamp`, when given,
/// receives the stamp of the bytes read, for a later save over the same file.
ReadStatus LoadProjectFile(const std::string& path, Project& out, std::size_t* lineReached = nullptr,
                           FileStamp* stamp = nullptr);

/// Serialises the writers of project files: held around a save's check and write, or around a
/// whole read-change-save. It is a FolderLock on the folder of the file a save replaces, so
/// other processes wait, and the kernel drops it with a killed holder. Nested in one thread,
/// an inner lock on the same folder takes nothing more. Throws Error("Cannot create file
/// <path>: <reason>") when the folder cannot be found.
class ProjectLock {
public:
    explicit ProjectLock(const std::string& projectPath);
    ~ProjectLock();
    ProjectLock(const ProjectLock&) = delete;
    ProjectLock& operator=(const ProjectLock&) = delete;

private:
    std::shared_ptr<void> held_;
};

/// WriteProjectText + an atomic replace under ProjectLock: a failed save leaves the previous
/// file as it was ("Cannot create file %s: <reason>" with `path`). Returns the stamp of the
/// file written. For a new file, or one the user has chosen to replace.
FileStamp SaveProjectFile(const std::string& path, const NodeTree& tree, const ProjectSettings& settings);

/// The same over the file that was read with the stamp `expected`: throws FileChangedError,
/// writing nothing, when the file at `path` is no longer that one (changed, replaced, created
/// or removed by another program since).
FileStamp SaveProjectFile(const std::string& path, const NodeTree& tree, const ProjectSettings& settings,
                          const FileStamp& expected);

}  // namespace dendrix
