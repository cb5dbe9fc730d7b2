#pragma once

#include "node_tree.h"

#include <string>
#include <vector>

namespace dendrix::ui {

/// A node named by the rows that lead to it from the top level; empty names the top level
/// itself (the parent of the top-level nodes). Unlike a node's address it survives a node
/// being removed and put back, so an undo step can find its node again.
using NodePath = std::vector<int>;

NodePath PathOf(const TreeNode* node);
/// The node a path names, or null when the path is empty or leads nowhere.
TreeNode* NodeAt(const NodeTree& tree, const NodePath& path);

/// One node of a detached copy of a subtree: what a file stores of it, by value.
struct SubtreeNode {
    int depth = 0;  // 0 for the copy's top node
    std::string caption;
    std::int32_t imageIndex = nkClosedFolder;
    TMyRec record;
};

/// A detached subtree in pre-order; what removing it takes away and inserting it puts back.
using Subtree = std::vector<SubtreeNode>;

/// Copies a node with its subtree, iteratively (a deep chain does not recurse).
Subtree CaptureSubtree(const TreeNode* node);

/// Makes the nodes of a detached subtree at `row` of parent (the top level when null); returns
/// its top node, or null for an empty subtree.
TreeNode* InsertSubtree(NodeTree& tree, TreeNode* parent, int row, const Subtree& subtree);

}  // namespace dendrix::ui
