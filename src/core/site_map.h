#pragma once

#include "node_tree.h"
#include "project_settings.h"

#include <string>
#include <string_view>

namespace dendrix {

class FileWriter;

/// File name of the plain site map the build writes beside the tree script.
inline constexpr std::string_view kSiteMapFileName = "Ramuletmap.html";

/// The site map page: every entry in nested lists in tree order, a caption's text (its
/// markup dropped) as a link with the entry's link and target, or as plain text for an entry
/// without link. For visitors without scripts and as a human site map. Deep trees use no
/// call stack.
std::string GenerateSiteMap(const NodeTree& tree, const ProjectSettings& settings);

/// Writes the site map page into a file writer (the build's, file_io.h).
void WriteSiteMap(FileWriter& file, const NodeTree& tree, const ProjectSettings& settings);

/// The caption's text for a page: tags and comments dropped, the rest kept as HTML text,
/// with a lone "&", "<" or ">" escaped so that the page stays valid.
std::string CaptionText(std::string_view caption);

}  // namespace dendrix
