#pragma once

#include "edit_commands.h"
#include "node_tree.h"
#include "project_document.h"

#include <QObject>
#include <QString>

#include <string>
#include <utility>
#include <vector>

class QModelIndex;
class QWidget;

namespace dendrix::ui {

class NodeTreeView;
class Prompts;
struct MainMessages;

/// The tree view's edit controller: the selection and open folders of the view, and the tree
/// commands (add, remove, move, rename, drop) with their rules, each sent to the document as
/// one undoable step. It is also the document's view, which undo and redo restore.
class TreeEditor : public QObject, public DocumentView {
    Q_OBJECT
public:
    /// `messages` are the window's texts, which the language file may replace later; `window`
    /// parents the messages. All must outlive the editor.
    TreeEditor(ProjectDocument& document, NodeTreeView& view, Prompts& prompts, const MainMessages& messages,
               QWidget* window);
    ~TreeEditor() override;

    NodeTreeView& view() { return view_; }
    TreeNode* selectedNode() const;
    /// Selects a node (null clears the selection) without showing it in the panel; the tree
    /// opens the node's ancestors and scrolls to it.
    void selectNode(TreeNode* node);
    /// Selects a node and shows it in the panel.
    void selectAndShow(TreeNode* node);
    /// Expands one level, as a user would (the folder image follows).
    void expandNode(TreeNode* node);
    /// Expands every ancestor of the node at that absolute index below the root.
    void expandAncestors(int index);
    /// Shows a freshly read project: its opened folders expanded, its root selected.
    void showLoaded();

    // DocumentView
    void restoreView(const ViewState& view) override;
    bool isExpanded(const TreeNode* node) const override;
    void setExpanded(TreeNode* node, bool expanded) override;

    void addFolder();
    void addDocument();
    /// Removes the selected node with its subtree; the root only after the question.
    void removeSelected();
    /// Opens the in-place caption editor on the selected node.
    void renameInPlace();
    /// Moves the selected node up (-1) or down (1) among its siblings, as one undoable step.
    void moveSelected(int delta);
    /// Writes one text of the selected node (nothing when none is) as an undoable step.
    void writeSelected(NodeText field, std::string value, int typing);
    /// Inserts a subtree as the last child of parent (top level when null) as one undoable step
    /// and selects its top, shown open with `showOpen` (on redo too). Returns the top.
    TreeNode* insertAsLastChild(TreeNode* parent, Subtree subtree, const QString& stepName, bool showOpen);
    /// Where a new folder goes: into the selected folder, beside the selected document, into the
    /// root when nothing is selected; null for the first root.
    TreeNode* newFolderParent() const;
    /// A drag of `source` ended on `target`: into a folder, or before a document.
    void drop(TreeNode* source, TreeNode* target);
    /// The in-place editor's text for a node's caption.
    void rename(TreeNode* node, const QString& text);
    /// Selects the next node in tree order, from the selected one on and around, whose caption
    /// or link holds `text` (any case). False when none does.
    bool findNext(const QString& text, bool skipSelected);

signals:
    /// The panel shows this node's properties.
    void nodeShown(dendrix::TreeNode* node);
    /// No node is left to show: the panel's texts empty; with `disable` its lists also go off.
    void nothingShown(bool disable);
    /// An in-place rename of the node shown in the panel.
    void captionRenamed(const QString& caption);
    /// The caption field is where the author types next.
    void captionFocusWanted();
    /// A node and its subtree were removed, as one undoable step.
    void removed(const QString& caption);

private:
    template <class Handler>
    void guarded(Handler&& handler);
    void mousePressed(Qt::MouseButton button, const QPoint& pos);
    void mouseReleased(Qt::MouseButton button, const QPoint& pos);
    void expanding(const QModelIndex& index);
    void collapsing(const QModelIndex& index);
    void selectionChanged();
    TreeNode* addNode(TreeNode* parent, const QString& caption, std::int32_t imageIndex, const TMyRec& record,
                      const QString& stepName);
    TreeNode* neighbourAfterRemoval(const TreeNode* node) const;
    /// Moves a node to a row of a new parent as one undoable step; returns the node in its place.
    TreeNode* pushMove(TreeNode* node, TreeNode* newParent, int row, const ViewState& before, bool keepOpen);
    void pushNodeText(TreeNode* node, NodeText field, std::string value, int typing);
    /// The open state of a node and each of its ancestors.
    std::vector<std::pair<NodePath, bool>> chainExpansion(const TreeNode* node) const;
    const NodeTree& tree() const { return document_.tree(); }

    ProjectDocument& document_;
    NodeTreeView& view_;
    Prompts& prompts_;
    const MainMessages& messages_;
    QWidget* window_;
    bool selecting_ = false;  // the program is moving the selection itself
};

}  // namespace dendrix::ui
