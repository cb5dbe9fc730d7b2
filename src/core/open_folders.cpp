#include "open_folders.h"

namespace dendrix {

bool IsMarkedOpen(const TreeNode& node)
{
    const std::string_view state = node.openState();
    return !node.isDocument() && state.size() == 1 && state[0] == '1';
}

void CloseOpenSetUpwards(std::vector<char>& open, const std::vector<std::uint32_t>& parentOf)
{
    // A mark travels from a node to its parent, which has a smaller index, so one
    // descending pass closes the set upwards.
    for (std::size_t i = open.size(); i-- > 1;)
        if (open[i] && parentOf[i] != kNoParent) open[parentOf[i]] = 1;
    if (!open.empty()) open[0] = 0;
}

std::vector<char> FoldersOpenAtStart(const NodeTree& tree)
{
    const std::vector<TreeNode*>& nodes = tree.preOrder();
    std::vector<char> open(nodes.size());
    std::vector<std::uint32_t> parentOf(nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        open[i] = IsMarkedOpen(*nodes[i]);
        const TreeNode* parent = nodes[i]->parent();
        parentOf[i] = parent ? static_cast<std::uint32_t>(tree.absoluteIndex(parent)) : kNoParent;
    }
    CloseOpenSetUpwards(open, parentOf);
    return open;
}

}  // namespace dendrix
