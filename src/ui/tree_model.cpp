/*
 * Presents a NodeTree to Qt's views and makes the tree changes that views must hear of, each
 * between the matching begin and end calls. A model index carries the node pointer itself, and a
 * null node or invalid index stands for the level above the top nodes, so indexOf and nodeOf
 * translate between the two everywhere. Row changes run inside a StructureScope, which lets
 * TreeEditor ignore selection signals sent while the tree is half-changed. Undo steps are not made
 * here.
 */
#include "tree_model.h"

#include "byte_text.h"
#include "pictures.h"

#include <QMimeData>

#include <algorithm>

namespace dendrix::ui {

const QString TreeModel::kNodeMimeType = QStringLiteral("application/x-dendrix-tree-node");

// Marks a row change in progress for as long as it lives, early returns and exceptions included.
// It counts instead of setting a flag, so scopes may nest.
class TreeModel::StructureScope {
public:
    explicit StructureScope(TreeModel& model) : model_(model) { ++model_.structureDepth_; }
    ~StructureScope() { --model_.structureDepth_; }
    StructureScope(const StructureScope&) = delete;
    StructureScope& operator=(const StructureScope&) = delete;

private:
    TreeModel& model_;
};

TreeModel::TreeModel(QObject* parent) : QAbstractItemModel(parent) {}

NodeList TreeModel::siblingsOf(const TreeNode* parent) const
{
    return parent ? parent->children() : tree_.topLevel();
}

// The row is looked up on each call, so an index should be made afresh after a structural change
// and not stored.
QModelIndex TreeModel::indexOf(const TreeNode* node) const
{
    if (!node) return {};
    return createIndex(node->row(), 0, const_cast<TreeNode*>(node));
}

TreeNode* TreeModel::nodeOf(const QModelIndex& index)
{
    return index.isValid() ? static_cast<TreeNode*>(index.internalPointer()) : nullptr;
}

TreeNode* TreeModel::addNode(TreeNode* parent, std::string caption, std::int32_t imageIndex, TMyRec record)
{
    StructureScope scope(*this);
    const int row = static_cast<int>(siblingsOf(parent).size());
    // Caption, image and record are filled in before endInsertRows(), so a view first sees the
    // node complete and needs no dataChanged.
    beginInsertRows(indexOf(parent), row, row);
    TreeNode* node = tree_.addChild(parent, caption);
    node->setImageIndex(imageIndex);
    node->setRecord(record);
    endInsertRows();
    return node;
}

void TreeModel::removeNode(TreeNode* node)
{
    StructureScope scope(*this);
    // The parent and row are read while the node still exists; after the removal `node` must not
    // be used.
    beginRemoveRows(indexOf(node->parent()), node->row(), node->row());
    tree_.remove(node);
    endRemoveRows();
}

// Keeps the node object, so pointers to it stay valid. Qt counts the target row with the node
// still in its old place: moving row 0 before row 2 passes 2, and the node ends at row 1.
void TreeModel::moveBefore(TreeNode* node, TreeNode* before)
{
    if (node == before || NodeTree::IsAncestorOf(node, before)) return;
    StructureScope scope(*this);
    // Qt refuses a move onto the node's own place (before itself or its next sibling); the
    // tree would not change either.
    if (!beginMoveRows(indexOf(node->parent()), node->row(), node->row(), indexOf(before->parent()),
                       before->row()))
        return;
    tree_.moveBefore(node, before);
    endMoveRows();
}

// Moves by copying to the end of the target and then removing the original, so `source` is gone
// afterwards and the caller needs the returned node. Views see an insertion and a removal, not a
// move, and lose the selection and open state of the old branch. Null means the target lies inside
// the source.
TreeNode* TreeModel::moveSubtree(TreeNode* source, TreeNode* target)
{
    if (NodeTree::IsAncestorOf(source, target)) return nullptr;
    StructureScope scope(*this);
    const int row = target->childCount();
    beginInsertRows(indexOf(target), row, row);
    TreeNode* copy = tree_.CopySubtree(source, target);
    endInsertRows();
    beginRemoveRows(indexOf(source->parent()), source->row(), source->row());
    tree_.remove(source);  // its records went over to the copy; only empty ones are released
    endRemoveRows();
    return copy;
}

TreeNode* TreeModel::insertSubtree(TreeNode* parent, int row, const Subtree& subtree)
{
    if (subtree.empty()) return nullptr;
    StructureScope scope(*this);
    // Only the top node's row is announced; its descendants arrive with it before the end call.
    beginInsertRows(indexOf(parent), row, row);
    TreeNode* top = InsertSubtree(tree_, parent, row, subtree);
    endInsertRows();
    return top;
}

// `row` counts the new siblings without the node. Moving row 1 of four to row 2 leaves old rows 0,
// 2 and 3; entry 2 is old row 3, and standing before it puts the node at row 2. The result may be
// a new node, or null when the parent lies inside the node.
TreeNode* TreeModel::moveTo(TreeNode* node, TreeNode* parent, int row)
{
    if (parent && NodeTree::IsAncestorOf(node, parent)) return nullptr;
    const NodeList siblings = siblingsOf(parent);
    std::vector<TreeNode*> others(siblings.begin(), siblings.end());
    others.erase(std::remove(others.begin(), others.end(), node), others.end());
    // A negative row becomes a huge unsigned number and so counts as the end.
    if (static_cast<std::size_t>(row) < others.size()) {
        moveBefore(node, others[static_cast<std::size_t>(row)]);
        return node;
    }
    // Already last there: returning now avoids a needless copy, which would change the node's
    // address.
    if (node->parent() == parent && node->nextSibling() == nullptr) return node;
    if (parent) return moveSubtree(node, parent);
    // To the end of the top level, which has no node to stand before.
    const Subtree copy = CaptureSubtree(node);
    removeNode(node);
    // The size is read after the removal: with three top-level nodes, moving the first leaves two
    // and inserts at row 2.
    return insertSubtree(nullptr, static_cast<int>(tree_.topLevel().size()), copy);
}

void TreeModel::setCaption(TreeNode* node, std::string caption)
{
    node->setCaption(caption);
    const QModelIndex index = indexOf(node);
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
}

void TreeModel::setImageIndex(TreeNode* node, std::int32_t imageIndex)
{
    // Opening and closing folders calls this often; views are told only when something differs.
    if (node->imageIndex() == imageIndex && node->selectedIndex() == imageIndex) return;
    node->setImageIndex(imageIndex);
    const QModelIndex index = indexOf(node);
    emit dataChanged(index, index, {Qt::DecorationRole});
}

void TreeModel::setRecordField(TreeNode* node, Field field, std::string_view value)
{
    // The record is not shown by the tree, so no view needs telling.
    node->setText(field, value);
}

void TreeModel::replaceTree(NodeTree tree)
{
    // A reset voids every index and node pointer, and a tree view drops its selection and open
    // folders with them, so the caller restores these from paths.
    beginResetModel();
    tree_ = std::move(tree);
    endResetModel();
}

QModelIndex TreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column != 0 || row < 0) return {};
    const auto& siblings = siblingsOf(nodeOf(parent));
    if (static_cast<std::size_t>(row) >= siblings.size()) return {};
    return createIndex(row, 0, siblings[static_cast<std::size_t>(row)]);
}

QModelIndex TreeModel::parent(const QModelIndex& child) const
{
    const TreeNode* node = nodeOf(child);
    return node ? indexOf(node->parent()) : QModelIndex();
}

int TreeModel::rowCount(const QModelIndex& parent) const
{
    if (parent.column() > 0) return 0;
    return static_cast<int>(siblingsOf(nodeOf(parent)).size());
}

int TreeModel::columnCount(const QModelIndex&) const
{
    return 1;
}

bool TreeModel::hasChildren(const QModelIndex& parent) const
{
    return rowCount(parent) > 0;
}

QVariant TreeModel::data(const QModelIndex& index, int role) const
{
    const TreeNode* node = nodeOf(index);
    if (!node) return {};
    switch (role) {
        // A caption of megabytes is kept whole in the tree, and shown cut.
        case Qt::DisplayRole:
            return ToQtShown(node->caption());
        case Qt::EditRole:
            // The same limit as in TreeEditor::rename, which compares the returned text with this
            // one to tell an untouched cut caption from an edit.
            return ToQtShown(node->caption(), kEditableTextLimit);
        case Qt::DecorationRole:
            return NodeIcon(node->imageIndex());
        default:
            return {};
    }
}

bool TreeModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    TreeNode* node = nodeOf(index);
    if (!node || role != Qt::EditRole) return false;
    // Writes straight to the tree without an undo step; the undoable way is TreeEditor::rename.
    setCaption(node, FromQt(value.toString()));
    return true;
}

Qt::ItemFlags TreeModel::flags(const QModelIndex& index) const
{
    // The invalid index is the empty space around the nodes, which must let a drag pass over it.
    if (!index.isValid()) return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDragEnabled |
           Qt::ItemIsDropEnabled;
}

QStringList TreeModel::mimeTypes() const
{
    return {kNodeMimeType};
}

QMimeData* TreeModel::mimeData(const QModelIndexList& indexes) const
{
    auto* data = new QMimeData;
    // The absolute index identifies the node for this model only; the view that started the
    // drag keeps the node itself, and drops are taken only from that view.
    const TreeNode* node = indexes.isEmpty() ? nullptr : nodeOf(indexes.front());
    // The index as decimal text, such as 12 for the node at absolute index 12.
    const QByteArray payload =
        node ? QByteArray::number(static_cast<qulonglong>(tree_.absoluteIndex(node))) : "";
    data->setData(kNodeMimeType, payload);
    return data;
}

bool TreeModel::canDropMimeData(const QMimeData* data, Qt::DropAction, int, int, const QModelIndex&) const
{
    return data && data->hasFormat(kNodeMimeType);
}

bool TreeModel::dropMimeData(const QMimeData*, Qt::DropAction, int, int, const QModelIndex&)
{
    // Drops are decided by the main window (its checks, messages and selection rules), never
    // by the model on its own.
    return false;
}

Qt::DropActions TreeModel::supportedDragActions() const
{
    return Qt::MoveAction;
}

Qt::DropActions TreeModel::supportedDropActions() const
{
    return Qt::MoveAction;
}

}  // namespace dendrix::ui
