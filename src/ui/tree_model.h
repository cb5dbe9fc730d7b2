#pragma once

#include "node_path.h"
#include "node_tree.h"

#include <QAbstractItemModel>

#include <string>

namespace dendrix::ui {

/// The item model over the project's one NodeTree. Every edit goes through one of the named
/// operations below, each announced to views with the fine-grained signals (inserted, removed,
/// moved, data changed); only replacing the whole tree resets the model.
class TreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    using Field = RecordField;
    /// The private MIME type of a node dragged inside the tree.
    static const QString kNodeMimeType;

    explicit TreeModel(QObject* parent = nullptr);

    const NodeTree& tree() const { return tree_; }

    QModelIndex indexOf(const TreeNode* node) const;
    static TreeNode* nodeOf(const QModelIndex& index);

    /// Appends a node as the last child of parent (or at the top level when parent is null).
    TreeNode* addNode(TreeNode* parent, std::string caption, std::int32_t imageIndex, TMyRec record);
    /// Deletes a node with its subtree.
    void removeNode(TreeNode* node);
    /// Moves node, with its subtree, to stand directly before `before`, under before's parent.
    /// Nothing happens when `before` lies inside node's subtree.
    void moveBefore(TreeNode* node, TreeNode* before);
    /// Moves source's subtree into target as its last child, as new nodes that take over the
    /// records; the source nodes go. Returns the new top node, or null when target lies
    /// inside source's subtree (nothing changes then).
    TreeNode* moveSubtree(TreeNode* source, TreeNode* target);
    /// Inserts a detached subtree at `row` of parent (top level when null), as one inserted
    /// row. Returns its top node.
    TreeNode* insertSubtree(TreeNode* parent, int row, const Subtree& subtree);
    /// Moves node, with its subtree, so that it ends up at `row` among parent's children (top
    /// level when null). Refused (returns null) when parent lies inside node's subtree. Returns
    /// the node in its new place, which may be a new node holding the same texts.
    TreeNode* moveTo(TreeNode* node, TreeNode* parent, int row);
    void setCaption(TreeNode* node, std::string caption);
    void setImageIndex(TreeNode* node, std::int32_t imageIndex);
    void setRecordField(TreeNode* node, Field field, std::string_view value);
    /// Replaces the whole tree (opening a project); the one edit that resets the model.
    void replaceTree(NodeTree tree);
    /// Whether rows are being inserted, removed or moved right now: views move their
    /// selection in the middle of such a change, when the tree is half-edited.
    bool changingStructure() const { return structureDepth_ > 0; }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;
    Qt::DropActions supportedDragActions() const override;
    Qt::DropActions supportedDropActions() const override;

private:
    class StructureScope;
    NodeList siblingsOf(const TreeNode* parent) const;

    NodeTree tree_;
    int structureDepth_ = 0;
};

}  // namespace dendrix::ui
