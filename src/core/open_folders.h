#pragma once

#include "node_tree.h"

#include <cstdint>
#include <vector>

namespace dendrix {

/// True for a folder marked opened: its OpenState is exactly "1". A document's mark opens nothing.
bool IsMarkedOpen(const TreeNode& node);

/// Which nodes are open when a project is first shown, in the editor as in the generated
/// page: every folder marked opened and every ancestor of one, the root excepted (it is
/// always open). One flag per absolute index. A document that has children (only a file
/// can give it some) is flagged when one of them is; the caller decides what that means.
/// Linear in the tree size.
std::vector<char> FoldersOpenAtStart(const NodeTree& tree);

/// Parent of a top-level node in a table of parents by absolute index.
inline constexpr std::uint32_t kNoParent = 0xFFFFFFFFu;

/// FoldersOpenAtStart from what a caller's own walk gathered: `open` holds IsMarkedOpen of
/// every node and becomes the result; parentOf[i] is the absolute index of node i's parent.
void CloseOpenSetUpwards(std::vector<char>& open, const std::vector<std::uint32_t>& parentOf);

}  // namespace dendrix
