#pragma once

#include "node_tree.h"
#include "project_settings.h"

#include <string>
#include <string_view>

namespace dendrix {

class FileWriter;

/// File names the build writes into the out folder.
inline constexpr std::string_view kScriptFileName = "Ramulet.js";
inline constexpr std::string_view kStyleSheetFileName = "Ramuletstyle.css";

/// What a script string holds, which decides how an apostrophe is written: the tree script
/// puts captions into HTML and links and icon names into apostrophe-delimited attributes.
enum class ScriptText {
    Caption,  ///< HTML: an apostrophe becomes &#39;
    Address,  ///< a URL: an apostrophe becomes %27
    Other,    ///< a value the script only compares: an apostrophe becomes backslash + double quote
};

/// Makes a text fit for a double-quoted script string: a backslash is doubled, a double quote
/// becomes backslash + double quote, an apostrophe as `kind` says, so that no value holds an
/// apostrophe. CR and LF, which no project can carry, become \r and \n.
std::string JsEscape(std::string_view text, ScriptText kind = ScriptText::Other);

/// The whole tree script for a non-empty tree: the four runtime chunks with the icon
/// members, the icon switch, the start-up "clickOnNode" lines, the option lines and one
/// data line per node woven between them, CR LF after every line. Linear in the tree size.
///
/// Beyond what the editor can make: a node without a parent other than the root hangs
/// under foldersTree (it follows the root's subtree, so entry numbers stay absolute
/// indexes); the children of a document hang under its nearest folder ancestor; a Target
/// that is not an optionally signed decimal integer is written as a quoted string.
/// The modern theme adds the option line "MODERNTHEME=1;"; the classic theme adds nothing.
std::string GenerateScript(const NodeTree& tree, const GlobalOptions& options, Theme theme = Theme::Classic);

/// The same script appended to a file being written, as the build writes it.
void WriteScriptFile(FileWriter& file, const NodeTree& tree, const GlobalOptions& options, Theme theme);

/// The style sheet rule lines of these settings for the theme (RebuildCss), CR LF after every line.
std::string GenerateStyleSheet(const StyleSettings& style, Theme theme = Theme::Classic);

enum class BuildStatus {
    Built,      ///< both files written
    EmptyTree,  ///< nothing to build, nothing written; the editor says "No items to build!"
};

/// What a failed build adds to the error of the file that failed.
inline constexpr std::string_view kPreviousOutputKept =
    "The previous Ramulet.js, Ramuletstyle.css and Ramuletmap.html were kept";

/// The Build command: writes Ramulet.js, Ramuletstyle.css and the site map Ramuletmap.html
/// (site_map.h) into the existing folder outDir (through a symbolic link, into the file it
/// points to). Builds into one folder take turns (FolderLock), and each first completes what
/// a killed one left (RecoverOutput). The three files are written whole beside their
/// targets and then put in place together (Publication, output_folder.h): whatever fails,
/// and wherever the process is killed, the folder ends with the previous three or the new
/// three. The folder is never created. Throws Error("<the error of the file that failed>.
/// <kPreviousOutputKept>"). Reads the tree and settings only; a large script never sits in
/// memory whole.
BuildStatus BuildOutput(const NodeTree& tree, const ProjectSettings& settings, const std::string& outDir);

}  // namespace dendrix
