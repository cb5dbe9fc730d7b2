#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "slot_pool.h"
#include "text_store.h"

namespace dendrix {

/// The four texts of a record, in their order.
enum class RecordField : int { Link, Target, OpenState, ImageName };

/// Every text of a record, in the record's order: whatever handles a whole record (copies,
/// moves, the file's sections) walks this list instead of naming the fields one by one.
inline constexpr RecordField kRecordFields[] = {RecordField::Link, RecordField::Target, RecordField::OpenState,
                                                RecordField::ImageName};
inline constexpr std::size_t kRecordFieldCount = std::size(kRecordFields);

/// The field's name as messages spell it: "Link", "Target", "OpenState", "ImageName".
const char* RecordFieldName(RecordField field);

/// The per-node record as a plain value: the defaults of new nodes, and what undo keeps.
/// Texts are raw bytes; nothing is converted. In the tree a node keeps its record's texts in
/// the tree's text store and hands them out through TreeNode::text.
struct TMyRec {
    std::string Link;
    std::string Target;
    std::string OpenState;
    std::string ImageName;

    /// The member that holds `field`.
    std::string& text(RecordField field);
    const std::string& text(RecordField field) const;
};

/// Node kinds, told only by the image index.
enum NodeKind : int32_t { nkClosedFolder = 0, nkOpenFolder = 1, nkDocument = 2 };

class NodeTree;
class TreeNode;
namespace detail {
struct TreeStore;
}

/// The nodes of one child list (or of the top level), in order. Valid until that list
/// changes.
class NodeList {
public:
    NodeList() = default;
    NodeList(TreeNode* const* nodes, std::size_t size) : nodes_(nodes), size_(size) {}
    TreeNode* const* begin() const { return nodes_; }
    TreeNode* const* end() const { return nodes_ + size_; }
    std::reverse_iterator<TreeNode* const*> rbegin() const { return std::reverse_iterator(end()); }
    std::reverse_iterator<TreeNode* const*> rend() const { return std::reverse_iterator(begin()); }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    TreeNode* operator[](std::size_t i) const { return nodes_[i]; }
    TreeNode* front() const { return nodes_[0]; }
    TreeNode* back() const { return nodes_[size_ - 1]; }

private:
    TreeNode* const* nodes_ = nullptr;
    std::size_t size_ = 0;
};

/// One node of the project tree. Owned by its NodeTree; never create one directly.
///
/// Texts (the caption and the four record texts) live in the tree's text store. A view
/// returned by caption() or text() stays valid until a text of the same tree is set next,
/// or the tree goes: copy it before changing texts if it is still needed afterwards.
/// Setting a text to a view of another text of the same tree copies nothing.
class TreeNode {
public:
    TreeNode(const TreeNode&) = delete;
    TreeNode& operator=(const TreeNode&) = delete;

    std::string_view caption() const { return view(caption_); }
    void setCaption(std::string_view caption) { set(caption_, caption); }

    /// Image index; any value but nkDocument is a folder. A file may bring any 32-bit value.
    int32_t imageIndex() const { return imageIndex_; }
    /// Always equal to the image index: the two are only ever set together.
    int32_t selectedIndex() const { return imageIndex_; }
    void setImageIndex(int32_t index) { imageIndex_ = index; }
    bool isDocument() const { return imageIndex_ == nkDocument; }

    /// The node's own record, one text at a time. A node holds its record for its whole
    /// life, or until MoveSubtree hands it over to the node's copy.
    std::string_view text(RecordField field) const { return view(record_[Slot(field)]); }
    void setText(RecordField field, std::string_view value) { set(record_[Slot(field)], value); }
    std::string_view link() const { return text(RecordField::Link); }
    std::string_view target() const { return text(RecordField::Target); }
    std::string_view openState() const { return text(RecordField::OpenState); }
    std::string_view imageName() const { return text(RecordField::ImageName); }
    void setLink(std::string_view value) { setText(RecordField::Link, value); }
    void setTarget(std::string_view value) { setText(RecordField::Target, value); }
    void setOpenState(std::string_view value) { setText(RecordField::OpenState, value); }
    void setImageName(std::string_view value) { setText(RecordField::ImageName, value); }
    /// The record as a value (a copy of its texts).
    TMyRec recordValue() const;
    /// Sets all four texts.
    void setRecord(const TMyRec& record);

    /// The parent node, or null for a top-level node.
    TreeNode* parent() const { return parent_->parent_ ? parent_ : nullptr; }
    /// Position among the parent's children (or among the top-level nodes); O(1).
    int row() const { return row_; }
    int childCount() const { return static_cast<int>(childCount_); }
    TreeNode* child(int row) const { return children_[row]; }
    NodeList children() const { return {children_, childCount_}; }
    TreeNode* firstChild() const { return childCount_ ? children_[0] : nullptr; }
    TreeNode* nextSibling() const;
    /// Number of ancestors; the root has level 0.
    int level() const;

private:
    friend class NodeTree;
    friend struct detail::TreeStore;
    explicit TreeNode(detail::TreeStore* store) : store_(store), childCount_(0), ownsChildren_(0) {}

    static std::size_t Slot(RecordField field) { return static_cast<std::size_t>(field); }
    std::string_view view(TextRef ref) const;
    void set(TextRef& ref, std::string_view value);
    /// Calls f(ref) for the caption and every record text.
    template <class F>
    void forEachText(F&& f)
    {
        f(caption_);
        for (TextRef& ref : record_) f(ref);
    }

    // Kept small and free of owned members: a large tree is an array of these.
    detail::TreeStore* store_;
    // The owner's hidden top node for top-level nodes: every real node has a parent_, so
    // the siblings of any node are parent_'s children.
    TreeNode* parent_ = nullptr;
    // Either a list of its own (ownsChildren_, from malloc, room for ListCapacity(count)
    // entries at least) or a part of the block a Loader made, taken over into one of its
    // own when it grows.
    TreeNode** children_ = nullptr;
    TextRef caption_;
    TextRef record_[kRecordFieldCount];
    uint32_t childCount_ : 31;
    uint32_t ownsChildren_ : 1;
    int32_t imageIndex_ = nkClosedFolder;
    int32_t row_ = 0;
    mutable uint32_t absIndex_ = 0;  // valid while the owner's pre-order table is
};

namespace detail {

/// Everything a tree owns, at a fixed address so that nodes can point to it while the
/// NodeTree object moves.
struct TreeStore {
    TreeStore() : top(this) {}
    TreeStore(const TreeStore&) = delete;
    TreeStore& operator=(const TreeStore&) = delete;

    /// The reference for a text: found where it lies in the store, or appended (after a
    /// compaction when the appended texts have grown large).
    TextRef store(std::string_view text);
    /// Copies every live text into one new fixed block, dropping what edits replaced.
    void compact();
    void ensureIndex();

    TreeNode top;  // hidden parent of the top-level nodes; has no parent itself
    std::size_t size = 0;
    std::uint64_t revision = 0;
    SlotPool<TreeNode> nodes;
    TextStore texts;
    ByteBlock lists;              // the child lists a Loader made
    std::size_t ownedLists = 0;   // child lists of their own, freed one by one
    std::vector<TreeNode*> order;  // pre-order, valid when indexValid
    bool indexValid = true;
};

}  // namespace detail

inline std::string_view TreeNode::view(TextRef ref) const
{
    return store_->texts.view(ref);
}

inline void TreeNode::set(TextRef& slot, std::string_view value)
{
    // A text already in the store, as every text a reader sets, needs no call.
    TextRef ref;
    slot = store_->texts.find(value, ref) ? ref : store_->store(value);
}

/// The project tree: an ordered forest (normally a single root) of TreeNodes.
/// Owns every node. Deep chains are handled without recursion.
class NodeTree {
public:
    NodeTree();
    ~NodeTree();
    NodeTree(const NodeTree&) = delete;
    NodeTree& operator=(const NodeTree&) = delete;
    /// The moved-from tree is left empty.
    NodeTree(NodeTree&& other) noexcept;
    NodeTree& operator=(NodeTree&& other) noexcept;

    /// Total number of nodes.
    std::size_t count() const { return s_->size; }
    bool empty() const { return s_->size == 0; }
    NodeList topLevel() const { return s_->top.children(); }
    /// The root: the first top-level node, or null for an empty tree.
    TreeNode* root() const { return s_->top.firstChild(); }

    /// Node at pre-order position n (0 = root), or null when n is out of range.
    /// Amortised O(1): the pre-order table is rebuilt lazily after structural edits.
    TreeNode* nodeAt(std::size_t n) const;
    /// Every node in pre-order: the table nodeAt reads. Valid until the next structural edit.
    const std::vector<TreeNode*>& preOrder() const
    {
        s_->ensureIndex();
        return s_->order;
    }
    /// Pre-order position of a node of this tree.
    std::size_t absoluteIndex(const TreeNode* node) const;

    /// Appends a node as last child of parent, or as a top-level node when parent is null.
    /// The new node has image index 0 and a record of four empty texts.
    TreeNode* addChild(TreeNode* parent, std::string_view caption);
    /// Like addChild, inserting at the given row (0..childCount) instead of appending.
    TreeNode* insertChild(TreeNode* parent, int row, std::string_view caption);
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
        s_->ensureIndex();
        for (TreeNode* n : s_->order) f(n);
    }

    /// Bytes the tree's text store holds: live texts, the rest of the file they were read
    /// from, and texts that edits replaced since the store last compacted itself.
    std::size_t textBytes() const { return s_->texts.size(); }

    /// Bumps on every structural change; lets views cache what depends on shape.
    std::uint64_t revision() const { return s_->revision; }

    class Loader;

private:
    TreeNode* parentOrTop(TreeNode* parent) { return parent ? parent : &s_->top; }
    TreeNode* newNode(std::string_view caption);
    void detach(TreeNode* node);
    void attach(TreeNode* node, TreeNode* parent, int row);
    void destroy(TreeNode* node);
    void changed()
    {
        ++s_->revision;
        s_->indexValid = false;
    }

    std::unique_ptr<detail::TreeStore> s_;
};

/// Builds a tree top to bottom in one go, as a reader of a large file does: the nodes take
/// one block, their texts stay where they lie in the bytes handed over, and the child lists
/// are made at the end, in one block too. A load given up before finish() leaves the tree
/// empty.
class NodeTree::Loader {
public:
    /// Empties `tree`, whose text store takes over `text`; at most `count` nodes follow.
    Loader(NodeTree& tree, ByteBlock text, std::size_t count);
    ~Loader();
    Loader(const Loader&) = delete;
    Loader& operator=(const Loader&) = delete;

    /// The next node in pre-order: the last child of `parent` (a node this loader added,
    /// or null for a top-level one). Texts set on nodes while loading that lie in the
    /// bytes handed over are kept where they are.
    TreeNode* add(TreeNode* parent, std::string_view caption);
    /// Makes the child lists: from here on the tree is an ordinary one.
    void finish();

private:
    NodeTree& tree_;
    std::size_t capacity_;
    bool finished_ = false;
};

/// Record defaults of the editing commands.
TMyRec FolderRecord();
TMyRec DocumentRecord();

}  // namespace dendrix
