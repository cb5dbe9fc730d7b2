/*
 * Names nodes by row paths and copies subtrees out of the tree and back. The copy is a flat list
 * where depth alone tells the parent, so InsertSubtree relies on the pre-order that CaptureSubtree
 * writes.
 */
#include "node_path.h"

#include <algorithm>
#include <utility>

namespace dendrix::ui {

NodePath PathOf(const TreeNode* node)
{
    NodePath path;
    for (; node; node = node->parent()) path.push_back(node->row());
    // The climb collects rows from the node upwards, but NodeAt reads them from the top level
    // down.
    std::reverse(path.begin(), path.end());
    return path;
}

TreeNode* NodeAt(const NodeTree& tree, const NodePath& path)
{
    NodeList siblings = tree.topLevel();
    TreeNode* node = nullptr;
    for (int row : path) {
        if (row < 0 || static_cast<std::size_t>(row) >= siblings.size()) return nullptr;
        node = siblings[static_cast<std::size_t>(row)];
        siblings = node->children();
    }
    return node;
}

Subtree CaptureSubtree(const TreeNode* node)
{
    Subtree out;
    if (!node) return out;
    std::vector<std::pair<const TreeNode*, int>> stack{{node, 0}};
    while (!stack.empty()) {
        const auto [n, depth] = stack.back();
        stack.pop_back();
        out.push_back({depth, std::string(n->caption()), n->imageIndex(), n->recordValue()});
        const NodeList children = n->children();
        // Pushed last to first, so the first child is popped next and its whole subtree precedes
        // its sibling.
        for (auto it = children.rbegin(); it != children.rend(); ++it) stack.emplace_back(*it, depth + 1);
    }
    return out;
}

TreeNode* InsertSubtree(NodeTree& tree, TreeNode* parent, int row, const Subtree& subtree)
{
    if (subtree.empty()) return nullptr;
    std::vector<TreeNode*> chain;  // the last node made at each depth
    for (const SubtreeNode& n : subtree) {
        TreeNode* node = n.depth == 0 ? tree.insertChild(parent, row, n.caption)
                                      : tree.addChild(chain[static_cast<std::size_t>(n.depth - 1)], n.caption);
        node->setImageIndex(n.imageIndex);
        node->setRecord(n.record);
        // With depths 0, 1, 2, 1 the fourth node is added under chain[0], then replaces the second
        // as chain[1], dropping the deeper entry.
        chain.resize(static_cast<std::size_t>(n.depth));
        chain.push_back(node);
    }
    return chain.front();
}

}  // namespace dendrix::ui
