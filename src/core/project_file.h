#pragma once

#include "node_tree.h"
#include "project_settings.h"

#include <cstddef>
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
/// The web options after the end marker, which older readers ignore; written only when one
/// differs from its default.
inline constexpr std::string_view kWebMarker = "/---- * DNXP Web * ----/";
inline constexpr std::string_view kWebEndMarker = "/---- *END WEB* ----/";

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

/// Reads a project from the bytes of a file. All or nothing: `out` is replaced only when the
/// whole text has been read (Ok); after a refusal or an Error it is exactly as it was.
/// Errors carry the texts the error box shows ("'%s' is not a valid integer value", "Invalid level (%d)
/// for item "%s"", "Invalid index", colour conversion errors; quoted texts shortened as
/// Excerpt does), or say that the tree section has no end marker or more than
/// kMaxProjectItems lines, both found before any node is built.
/// `lineReached`, when given, receives the number (from 1) of the last line read, also when the
/// read is refused or throws: the line where reading stopped; 0 when no line could be read.
ReadStatus ReadProjectText(std::string_view bytes, Project& out, std::size_t* lineReached = nullptr);

/// The text of a project file for this tree and these settings, CR LF after every line.
/// Throws Error naming the item and field, before producing anything, when a text cannot be
/// read back as written: CR, LF or NUL in any text (frame name included), a caption beginning
/// with a blank or TAB, a top-level caption equal to the tree's end marker, or a link,
/// target, state or image text equal to the marker that ends its own section.
std::string WriteProjectText(const NodeTree& tree, const ProjectSettings& settings);

/// ReadProjectText on the file at `path`, read whole ("Cannot open file %s" when it
/// cannot be read or is not a regular file).
ReadStatus LoadProjectFile(const std::string& path, Project& out, std::size_t* lineReached = nullptr);

/// WriteProjectText + WriteFileAtomic: a failed save leaves the previous file as it was
/// ("Cannot create file %s" with `path`).
void SaveProjectFile(const std::string& path, const NodeTree& tree, const ProjectSettings& settings);

}  // namespace dendrix
