#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "slot_pool.h"

namespace dendrix {

/// The per-node record. Texts are raw bytes; nothing is converted.
struct TMyRec {
    std::string Link;
    std::string Target;
    std::string OpenState;
    std::string ImageName;
};

/// Node kinds, told only by the image index.
enum NodeKind : int32_t { nkClosedFolder = 0, nkOpenFolder = 1, nkDocument = 2 };

class NodeTree;

/// One node of the project tree. Owned by its NodeTree; never create one directly.
class TreeNode {
public:
    TreeNode(const TreeNode&) = delete;
    TreeNode& operator=(const TreeNode&) = delete;

    const std::string& caption() const { return caption_; }
    void setCaption(std::string caption) { caption_ = std::move(caption); }

    /// Image index; any value but nkDocument is a folder. A file may bring any 32-bit value.
    int32_t imageIndex() const { return imageIndex_; }
    int32_t selectedIndex() const { return selectedIndex_; }
    /// Sets image and selected-image index together, as every caller must.
    void setImageIndex(int32_t index) { imageIndex_ = selectedIndex_ = index; }
    bool isDocument() const { return imageIndex_ == nkDocument; }

    /// The node's own record. It lives as long as the node (or until handed over by MoveSubtree).
    TMyRec& record() { return *record_; }
    const TMyRec& record() const { return *record_; }

    /// The parent node, or null for a top-level node.
    TreeNode* parent() const { return parent_->parent_ ? parent_ : nullptr; }
    /// Position among the parent's children (or among the top-level nodes); O(1).
    int row() const { return row_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    TreeNode* child(int row) const { return children_[static_cast<std::size_t>(row)]; }
    const std::vector<TreeNode*>& children() const { return children_; }
    TreeNode* firstChild() const { return children_.empty() ? nullptr : children_.front(); }
    TreeNode* nextSibling() const;
    /// Number of ancestors; the root has level 0.
    int level() const;

private:
    friend class NodeTree;
    TreeNode() = default;

    std::string caption_;
    TMyRec* record_ = nullptr;  // from the owner's record pool
    // The owner's hidden top node for top-level nodes: every real node has a parent_, so
    // the siblings of any node are parent_->children_.
    TreeNode* parent_ = nullptr;
    std::vector<TreeNode*> children_;
    int32_t imageIndex_ = nkClosedFolder;
    int32_t selectedIndex_ = nkClosedFolder;
    int32_t row_ = 0;
    mutable uint32_t absIndex_ = 0;  // valid while the owner's pre-order table is
};

/// The project tree: an ordered forest (normally a single root) of TreeNodes.
/// Owns every node. Deep chains are handled without recursion.
class NodeTree {
public:
    NodeTree() = default;
    ~NodeTree();
    NodeTree(const NodeTree&) = delete;
    NodeTree& operator=(const NodeTree&) = delete;
    NodeTree(NodeTree&& other) noexcept;
    NodeTree& operator=(NodeTree&& other) noexcept;

    /// Total number of nodes.
    std::size_t count() const { return size_; }
    bool empty() const { return size_ == 0; }
    const std::vector<TreeNode*>& topLevel() const { return top_.children_; }
    /// The root: the first top-level node, or null for an empty tree.
    TreeNode* root() const { return top_.children_.empty() ? nullptr : top_.children_.front(); }

    /// Node at pre-order position n (0 = root), or null when n is out of range.
    /// Amortised O(1): the pre-order table is rebuilt lazily after structural edits.
    TreeNode* nodeAt(std::size_t n) const;
    /// Every node in pre-order: the table nodeAt reads. Valid until the next structural edit.
    const std::vector<TreeNode*>& preOrder() const
    {
        ensureIndex();
        return order_;
    }
    /// Pre-order position of a node of this tree.
    std::size_t absoluteIndex(const TreeNode* node) const;

    /// Appends a node as last child of parent, or as a top-level node when parent is null.
    /// The new node has image index 0 and a record of four empty texts.
    TreeNode* addChild(TreeNode* parent, std::string caption);
    /// Like addChild, inserting at the given row (0..childCount) instead of appending.
    TreeNode* insertChild(TreeNode* parent, int row, std::string caption);
    /// Deletes a node with its whole subtree, releasing every record.
    void remove(TreeNode* node);
    /// Moves node (with its subtree) to stand directly before `before`, under before's parent.
    /// Does nothing when `before` lies inside node's subtree.
    void moveBefore(TreeNode* node, TreeNode* before);
    /// Deletes everything.
    void clear();

    /// True when a is b or one of b's ancestors.
    static bool IsAncestorOf(const TreeNode* a, const TreeNode* b);
    /// Appends to target a pre-order copy of source's subtree; each copy takes over the
    /// source node's record (the source is left with an empty one). Returns the new top node.
    /// Source and target are nodes of this tree.
    TreeNode* CopySubtree(TreeNode* source, TreeNode* target);
    /// CopySubtree, then deletes the source subtree. Refused (returns null) when the move
    /// would put source inside its own subtree.
    TreeNode* MoveSubtree(TreeNode* source, TreeNode* target);

    /// Calls f(node) for every node in pre-order, iteratively.
    template <class F>
    void forEach(F&& f) const
    {
        ensureIndex();
        for (TreeNode* n : order_) f(n);
    }

    /// Bumps on every structural change; lets views cache what depends on shape.
    std::uint64_t revision() const { return revision_; }

private:
    TreeNode* parentOrTop(TreeNode* parent) { return parent ? parent : &top_; }
    TreeNode* newNode(std::string caption);
    void detach(TreeNode* node);
    void attach(TreeNode* node, TreeNode* parent, int row);
    void renumber(std::vector<TreeNode*>& siblings, std::size_t from);
    void destroy(TreeNode* node);
    void changed()
    {
        ++revision_;
        indexValid_ = false;
    }
    void ensureIndex() const;

    TreeNode top_;  // hidden parent of the top-level nodes; has no parent itself
    std::size_t size_ = 0;
    std::uint64_t revision_ = 0;
    SlotPool<TreeNode> nodePool_;
    SlotPool<TMyRec> recordPool_;
    mutable std::vector<TreeNode*> order_;
    mutable bool indexValid_ = true;
};

/// Record defaults of the editing commands.
TMyRec FolderRecord();
TMyRec DocumentRecord();

}  // namespace dendrix
