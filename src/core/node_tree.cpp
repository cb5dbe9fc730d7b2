#include "node_tree.h"

#include "errors.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace dendrix {

namespace {

/// Calls f(node) for every node below top, parents before children, without recursion.
template <class F>
void Walk(const TreeNode& top, F&& f)
{
    std::vector<std::pair<NodeList, std::size_t>> stack{{top.children(), 0}};
    while (!stack.empty()) {
        auto& [list, pos] = stack.back();
        if (pos == list.size()) {
            stack.pop_back();
            continue;
        }
        TreeNode* n = list[pos++];
        f(n);
        if (n->childCount() > 0) stack.emplace_back(n->children(), 0);
    }
}

/// Room for the pre-order table of a tree of `count` nodes. A large table takes huge pages
/// like the nodes themselves: filling it then costs a few page faults instead of thousands.
void ReserveOrder(std::vector<TreeNode*>& order, std::size_t count)
{
    if (count <= order.capacity()) return;
    order.reserve(count);
    detail::AdviseHugePages(order.data(), order.capacity() * sizeof(TreeNode*));
}

}  // namespace

// ---------------------------------------------------------------------------------------
// TreeNode

const char* RecordFieldName(RecordField field)
{
    switch (field) {
        case RecordField::Link:
            return "Link";
        case RecordField::Target:
            return "Target";
        case RecordField::OpenState:
            return "OpenState";
        case RecordField::ImageName:
            return "ImageName";
    }
    return "?";
}

std::string& TMyRec::text(RecordField field)
{
    switch (field) {
        case RecordField::Link:
            return Link;
        case RecordField::Target:
            return Target;
        case RecordField::OpenState:
            return OpenState;
        case RecordField::ImageName:
            break;
    }
    return ImageName;
}

const std::string& TMyRec::text(RecordField field) const
{
    return const_cast<TMyRec*>(this)->text(field);
}

TMyRec TreeNode::recordValue() const
{
    TMyRec record;
    for (RecordField field : kRecordFields) record.text(field) = text(field);
    return record;
}

void TreeNode::setRecord(const TMyRec& record)
{
    for (RecordField field : kRecordFields) setText(field, record.text(field));
}

TreeNode* TreeNode::nextSibling() const
{
    const auto next = static_cast<std::uint32_t>(row_) + 1;
    return next < parent_->childCount_ ? parent_->children_[next] : nullptr;
}

int TreeNode::level() const
{
    int level = 0;
    for (const TreeNode* p = parent_; p->parent_; p = p->parent_) ++level;
    return level;
}

// ---------------------------------------------------------------------------------------
// TreeStore

namespace detail {

TextRef TreeStore::store(std::string_view text)
{
    TextRef ref;
    if (texts.find(text, ref)) return ref;
    if (texts.wantsCompaction(text.size())) compact();
    return texts.append(text);
}

void TreeStore::compact()
{
    std::size_t live = 0;
    Walk(top, [&](TreeNode* n) {
        n->forEachText([&](const TextRef& ref) { live += ref.size; });
    });
    // A store that cannot hold its live texts is left as it is; append() then refuses.
    if (live > TextStore::kMaxBytes) return;
    ByteBlock block(live);
    char* out = block.data();
    Walk(top, [&](TreeNode* n) {
        n->forEachText([&](TextRef& ref) {
            if (ref.size == 0) {
                ref = TextRef();
                return;
            }
            std::memcpy(out, texts.view(ref).data(), ref.size);
            ref.offset = static_cast<std::uint32_t>(out - block.data());
            out += ref.size;
        });
    });
    block.setSize(live);
    texts.reset(std::move(block));
}

void TreeStore::ensureIndex()
{
    if (indexValid) return;
    order.clear();
    ReserveOrder(order, size);
    Walk(top, [this](TreeNode* n) {
        n->absIndex_ = static_cast<std::uint32_t>(order.size());
        order.push_back(n);
    });
    indexValid = true;
}

}  // namespace detail

// ---------------------------------------------------------------------------------------
// NodeTree

NodeTree::NodeTree() : s_(std::make_unique<detail::TreeStore>()) {}

NodeTree::~NodeTree()
{
    if (s_) clear();
}

NodeTree::NodeTree(NodeTree&& other) noexcept : s_(std::make_unique<detail::TreeStore>())
{
    *this = std::move(other);
}

NodeTree& NodeTree::operator=(NodeTree&& other) noexcept
{
    if (this == &other) return *this;
    // The stores change hands, so that no node has to learn where its store went; then the
    // other tree empties ours. Both revisions move past either one's.
    std::swap(s_, other.s_);
    other.clear();
    s_->revision = other.s_->revision = std::max(s_->revision, other.s_->revision) + 1;
    return *this;
}

TreeNode* NodeTree::nodeAt(std::size_t n) const
{
    s_->ensureIndex();
    return n < s_->order.size() ? s_->order[n] : nullptr;
}

std::size_t NodeTree::absoluteIndex(const TreeNode* node) const
{
    s_->ensureIndex();
    return node->absIndex_;
}

namespace {

/// The room a list of its own has for `count` entries: the lists grow by doubling, so
/// the room follows from the count and need not be kept.
std::uint32_t ListCapacity(std::uint32_t count)
{
    std::uint32_t capacity = 4;
    while (capacity < count) capacity *= 2;
    return capacity;
}

}  // namespace

void NodeTree::attach(TreeNode* node, TreeNode* parent, int row)
{
    TreeNode* owner = parentOrTop(parent);
    const auto pos = static_cast<std::uint32_t>(row);
    const std::uint32_t count = owner->childCount_;
    assert(pos <= count);
    if (!owner->ownsChildren_) {
        // Empty, or a part of a Loader's block: continue in a list of its own.
        auto* list = static_cast<TreeNode**>(std::malloc(ListCapacity(count + 1) * sizeof(TreeNode*)));
        if (!list) throw std::bad_alloc();
        if (count) std::memcpy(list, owner->children_, count * sizeof(TreeNode*));
        owner->children_ = list;
        owner->ownsChildren_ = 1;
        ++s_->ownedLists;
    } else if (count == ListCapacity(count)) {
        void* grown = std::realloc(owner->children_, ListCapacity(count + 1) * sizeof(TreeNode*));
        if (!grown) throw std::bad_alloc();
        owner->children_ = static_cast<TreeNode**>(grown);
    }
    TreeNode** list = owner->children_;
    std::memmove(list + pos + 1, list + pos, (count - pos) * sizeof(TreeNode*));
    list[pos] = node;
    owner->childCount_ = count + 1;
    for (std::uint32_t i = pos; i <= count; ++i) list[i]->row_ = static_cast<int32_t>(i);
    node->parent_ = owner;
}

void NodeTree::detach(TreeNode* node)
{
    TreeNode* owner = node->parent_;
    TreeNode** list = owner->children_;
    const auto pos = static_cast<std::uint32_t>(node->row_);
    const std::uint32_t count = --owner->childCount_;
    std::memmove(list + pos, list + pos + 1, (count - pos) * sizeof(TreeNode*));
    for (std::uint32_t i = pos; i < count; ++i) list[i]->row_ = static_cast<int32_t>(i);
    node->parent_ = nullptr;
}

TreeNode* NodeTree::newNode(std::string_view caption)
{
    const TextRef ref = s_->store(caption);
    auto* node = new (s_->nodes.allocate()) TreeNode(s_.get());
    node->caption_ = ref;
    return node;
}

TreeNode* NodeTree::addChild(TreeNode* parent, std::string_view caption)
{
    return insertChild(parent, parentOrTop(parent)->childCount(), caption);
}

TreeNode* NodeTree::insertChild(TreeNode* parent, int row, std::string_view caption)
{
    // A node appended after the last node in pre-order extends the table instead of
    // invalidating it: building a tree top to bottom then never walks it again.
    auto& order = s_->order;
    const bool last = s_->indexValid && row == parentOrTop(parent)->childCount() &&
                      (!parent || (!order.empty() && IsAncestorOf(parent, order.back())));
    TreeNode* node = newNode(caption);
    try {
        attach(node, parent, row);
    } catch (...) {
        s_->nodes.deallocate(node);
        throw;
    }
    ++s_->size;
    ++s_->revision;
    if (last) {
        node->absIndex_ = static_cast<uint32_t>(order.size());
        order.push_back(node);
    } else {
        s_->indexValid = false;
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
        pending.insert(pending.end(), n->children_, n->children_ + n->childCount_);
        if (n->ownsChildren_) {
            std::free(n->children_);
            --s_->ownedLists;
        }
        s_->nodes.deallocate(n);
        --s_->size;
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
    detail::TreeStore& s = *s_;
    // Nodes own nothing but their child lists, so only those need a walk; a tree as a
    // Loader made it has none and goes without touching its nodes.
    if (s.ownedLists) {
        std::vector<TreeNode*> pending(s.top.children().begin(), s.top.children().end());
        while (!pending.empty()) {
            TreeNode* n = pending.back();
            pending.pop_back();
            pending.insert(pending.end(), n->children_, n->children_ + n->childCount_);
            if (n->ownsChildren_) std::free(n->children_);
        }
    }
    if (s.top.ownsChildren_) std::free(s.top.children_);
    s.top.children_ = nullptr;
    s.top.childCount_ = 0;
    s.top.ownsChildren_ = 0;
    s.ownedLists = 0;
    s.size = 0;
    s.nodes.release();
    s.lists.reset();
    s.texts.reset();
    s.order.clear();
    s.order.shrink_to_fit();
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
        TreeNode* to = addChild(under, from->caption());  // the same bytes, not a copy
        to->imageIndex_ = from->imageIndex_;
        // The record's texts move over; the source keeps empty ones.
        for (std::size_t i = 0; i < kRecordFieldCount; ++i)
            to->record_[i] = std::exchange(from->record_[i], TextRef());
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
        made.reserve(from->childCount_);
        for (TreeNode* c : from->children()) made.emplace_back(c, copyOne(c, to));
        for (auto it = made.rbegin(); it != made.rend(); ++it) stack.push_back(*it);
    }
    return top;
}

TreeNode* NodeTree::MoveSubtree(TreeNode* source, TreeNode* target)
{
    if (IsAncestorOf(source, target)) return nullptr;
    TreeNode* copy = CopySubtree(source, target);
    remove(source);  // its records were handed over; only empty ones go
    return copy;
}

// ---------------------------------------------------------------------------------------
// NodeTree::Loader

NodeTree::Loader::Loader(NodeTree& tree, ByteBlock text, std::size_t count) : tree_(tree), capacity_(count)
{
    tree.clear();
    detail::TreeStore& s = *tree.s_;
    s.texts.reset(std::move(text));
    s.nodes.reserve(count);
    ReserveOrder(s.order, count);
}

NodeTree::Loader::~Loader()
{
    if (!finished_) tree_.clear();
}

TreeNode* NodeTree::Loader::add(TreeNode* parent, std::string_view caption)
{
    detail::TreeStore& s = *tree_.s_;
    assert(!finished_ && s.size < capacity_);
    TreeNode* owner = parent ? parent : &s.top;
    // Never a compaction here: it would walk child lists that do not exist yet.
    TextRef ref;
    if (!s.texts.find(caption, ref)) ref = s.texts.append(caption);
    auto* node = new (s.nodes.allocate()) TreeNode(&s);
    node->caption_ = ref;
    // Only counted here; finish() makes the lists.
    node->parent_ = owner;
    node->row_ = static_cast<int32_t>(owner->childCount_);
    owner->childCount_ = owner->childCount_ + 1;
    node->absIndex_ = static_cast<std::uint32_t>(s.order.size());
    s.order.push_back(node);
    ++s.size;
    return node;
}

void NodeTree::Loader::finish()
{
    if (finished_) return;
    detail::TreeStore& s = *tree_.s_;
    // Every node is in exactly one list, so one block of `size` entries holds them all.
    // A node's list is placed when the node is reached; its children come after it in
    // pre-order and find their list ready.
    s.lists = ByteBlock(std::max<std::size_t>(s.size, 1) * sizeof(TreeNode*));
    auto** next = reinterpret_cast<TreeNode**>(s.lists.data());
    s.top.children_ = next;
    next += s.top.childCount_;
    for (TreeNode* n : s.order) {
        if (n->childCount_) {
            n->children_ = next;
            next += n->childCount_;
        }
        n->parent_->children_[n->row_] = n;
    }
    s.indexValid = true;
    ++s.revision;
    finished_ = true;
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

// A large tree is mostly an array of nodes: keep an eye on their size.
static_assert(sizeof(void*) != 8 || sizeof(dendrix::TreeNode) == 80, "a node has grown");
