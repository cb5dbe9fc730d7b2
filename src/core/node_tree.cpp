#include "node_tree.h"

#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>


namespace dendrix {

TreeNode* TreeNode::nextSibling() const
{
    const auto& sib = parent_->children_;
    const auto next = static_cast<std::size_t>(row_) + 1;
    return next < sib.size() ? sib[next] : nullptr;
}

int TreeNode::level() const
{
    int level = 0;
    for (const TreeNode* p = parent_; p->parent_; p = p->parent_) ++level;
    return level;
}

NodeTree::~NodeTree()
{
    clear();
}

NodeTree::NodeTree(NodeTree&& other) noexcept
{
    *this = std::move(other);
}

NodeTree& NodeTree::operator=(NodeTree&& other) noexcept
{
    if (this == &other) return *this;
    clear();
    top_.children_ = std::move(other.top_.children_);
    other.top_.children_.clear();
    for (TreeNode* n : top_.children_) n->parent_ = &top_;
    size_ = std::exchange(other.size_, 0);
    nodePool_ = std::move(other.nodePool_);
    recordPool_ = std::move(other.recordPool_);
    changed();
    other.changed();
    return *this;
}

void NodeTree::ensureIndex() const
{
    if (indexValid_) return;
    order_.clear();
    order_.reserve(size_);
    // Iterative pre-order: a stack of (siblings, next position) avoids recursion on deep chains.
    std::vector<std::pair<const std::vector<TreeNode*>*, std::size_t>> stack;
    stack.emplace_back(&top_.children_, 0);
    while (!stack.empty()) {
        auto& [list, pos] = stack.back();
        if (pos == list->size()) {
            stack.pop_back();
            continue;
        }
        TreeNode* n = (*list)[pos++];
        n->absIndex_ = static_cast<uint32_t>(order_.size());
        order_.push_back(n);
        if (!n->children_.empty()) stack.emplace_back(&n->children_, 0);
    }
    indexValid_ = true;
}

TreeNode* NodeTree::nodeAt(std::size_t n) const
{
    ensureIndex();
    return n < order_.size() ? order_[n] : nullptr;
}

std::size_t NodeTree::absoluteIndex(const TreeNode* node) const
{
    ensureIndex();
    return node->absIndex_;
}

void NodeTree::renumber(std::vector<TreeNode*>& siblings, std::size_t from)
{
    for (std::size_t i = from; i < siblings.size(); ++i) siblings[i]->row_ = static_cast<int32_t>(i);
}

void NodeTree::attach(TreeNode* node, TreeNode* parent, int row)
{
    TreeNode* owner = parentOrTop(parent);
    auto& sib = owner->children_;
    const auto pos = static_cast<std::size_t>(row);
    assert(pos <= sib.size());
    if (pos == sib.size()) {
        sib.push_back(node);
        node->row_ = static_cast<int32_t>(pos);
    } else {
        sib.insert(sib.begin() + static_cast<std::ptrdiff_t>(pos), node);
        renumber(sib, pos);
    }
    node->parent_ = owner;
}

void NodeTree::detach(TreeNode* node)
{
    auto& sib = node->parent_->children_;
    const auto pos = static_cast<std::size_t>(node->row_);
    sib.erase(sib.begin() + static_cast<std::ptrdiff_t>(pos));
    renumber(sib, pos);
    node->parent_ = nullptr;
}

TreeNode* NodeTree::newNode(std::string caption)
{
    void* recordSlot = recordPool_.allocate();
    void* nodeSlot = nodePool_.allocate();
    auto* node = new (nodeSlot) TreeNode;
    node->caption_ = std::move(caption);
    node->record_ = new (recordSlot) TMyRec;
    return node;
}

TreeNode* NodeTree::addChild(TreeNode* parent, std::string caption)
{
    return insertChild(parent, parentOrTop(parent)->childCount(), std::move(caption));
}

TreeNode* NodeTree::insertChild(TreeNode* parent, int row, std::string caption)
{
    // A node appended after the last node in pre-order extends the table instead of
    // invalidating it: building a tree top to bottom (as the project reader does) then never
    // walks it again.
    const bool last = indexValid_ && row == parentOrTop(parent)->childCount() &&
                      (!parent || (!order_.empty() && IsAncestorOf(parent, order_.back())));
    TreeNode* node = newNode(std::move(caption));
    attach(node, parent, row);
    ++size_;
    ++revision_;
    if (last) {
        node->absIndex_ = static_cast<uint32_t>(order_.size());
        order_.push_back(node);
    } else {
        indexValid_ = false;
    }
    return node;
}

void NodeTree::destroy(TreeNode* node)
{
    // Iterative so that a very deep chain cannot exhaust the call stack.
    std::vector<TreeNode*> pending{node};
    while (!pending.empty()) {
        TreeNode* n = pending.back();
        pending.pop_back();
        pending.insert(pending.end(), n->children_.begin(), n->children_.end());
        n->record_->~TMyRec();
        recordPool_.deallocate(n->record_);
        n->~TreeNode();
        nodePool_.deallocate(n);
        --size_;
    }
}

void NodeTree::remove(TreeNode* node)
{
    detach(node);
    destroy(node);
    changed();
}

void NodeTree::clear()
{
    auto top = std::move(top_.children_);
    top_.children_.clear();
    for (TreeNode* n : top) destroy(n);
    size_ = 0;
    nodePool_.release();
    recordPool_.release();
    order_.clear();
    order_.shrink_to_fit();
    changed();
}

void NodeTree::moveBefore(TreeNode* node, TreeNode* before)
{
    if (node == before || IsAncestorOf(node, before)) return;
    detach(node);
    attach(node, before->parent(), before->row_);
    changed();
}

bool NodeTree::IsAncestorOf(const TreeNode* a, const TreeNode* b)
{
    for (const TreeNode* n = b; n; n = n->parent())
        if (n == a) return true;
    return false;
}

TreeNode* NodeTree::CopySubtree(TreeNode* source, TreeNode* target)
{
    auto copyOne = [this](TreeNode* from, TreeNode* under) {
        TreeNode* to = addChild(under, from->caption_);
        to->imageIndex_ = from->imageIndex_;
        to->selectedIndex_ = from->selectedIndex_;
        std::swap(to->record_, from->record_);  // the record itself moves over
        return to;
    };
    TreeNode* top = copyOne(source, target);
    // Explicit stack of (source, copy) pairs keeps this safe for deep chains.
    std::vector<std::pair<TreeNode*, TreeNode*>> stack{{source, top}};
    while (!stack.empty()) {
        auto [from, to] = stack.back();
        stack.pop_back();
        // Children are appended in order before descending, so order is kept.
        std::vector<std::pair<TreeNode*, TreeNode*>> made;
        made.reserve(from->children_.size());
        for (TreeNode* c : from->children_) made.emplace_back(c, copyOne(c, to));
        for (auto it = made.rbegin(); it != made.rend(); ++it) stack.push_back(*it);
    }
    return top;
}

TreeNode* NodeTree::MoveSubtree(TreeNode* source, TreeNode* target)
{
    if (IsAncestorOf(source, target)) return nullptr;
    TreeNode* copy = CopySubtree(source, target);
    remove(source);  // its records were handed over; only empty ones are released
    return copy;
}

TMyRec FolderRecord()
{
    return TMyRec{"", "0", "0", ""};
}
TMyRec DocumentRecord()
{
    return TMyRec{"", "0", "-1", ""};
}

}  // namespace dendrix
