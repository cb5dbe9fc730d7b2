#pragma once

#include "node_path.h"
#include "project_document.h"
#include "project_settings.h"
#include "tree_model.h"

#include <QUndoCommand>

#include <string>
#include <utility>
#include <vector>

namespace dendrix::ui {

/// What the tree view showed around an edit: the selected node and the open or closed state
/// of the folders the edit touched. Paths are those of the tree as it was at that moment.
struct ViewState {
    bool keepSelection = false;  // the edit did not move the selection (global settings)
    NodePath selected;           // empty: nothing selected
    std::vector<std::pair<NodePath, bool>> expanded;
};

/// One user action on the document. The first redo is the action itself, done when the command
/// is pushed; later redos and undos also restore the document's view as it was after or before
/// the action.
class EditCommand : public QUndoCommand {
public:
    void redo() final;
    void undo() final;
    void setViewBefore(ViewState view) { before_ = std::move(view); }
    void setViewAfter(ViewState view) { after_ = std::move(view); }
    const ViewState& viewAfter() const { return after_; }

protected:
    EditCommand(ProjectDocument& document, const QString& text) : QUndoCommand(text), document_(document) {}
    virtual void doRedo(bool first) = 0;
    virtual void doUndo() = 0;
    TreeModel& model() { return document_.model(); }
    const TreeModel& model() const { return document_.model(); }

    ProjectDocument& document_;
    ViewState before_;
    ViewState after_;

private:
    bool first_ = true;
};

/// Inserts a subtree at a place: a new folder or document, or an imported site.
class InsertSubtreeCommand : public EditCommand {
public:
    InsertSubtreeCommand(ProjectDocument& document, const QString& text, const TreeNode* parent, int row,
                         Subtree subtree);
    /// The inserted top node while the command is done.
    TreeNode* inserted() const;

protected:
    void doRedo(bool first) override;
    void doUndo() override;

private:
    NodePath parent_;
    int row_;
    Subtree subtree_;
};

/// Removes a node with its subtree; undo puts it back with its folders open as they were.
class RemoveSubtreeCommand : public EditCommand {
public:
    RemoveSubtreeCommand(ProjectDocument& document, const QString& text, const TreeNode* node);

protected:
    void doRedo(bool first) override;
    void doUndo() override;

private:
    NodePath node_;
    Subtree subtree_;
    std::vector<NodePath> open_;  // relative paths of the folders shown open inside it
};

/// Moves a node with its subtree to a row of a new parent (a drop, or a move among the
/// siblings). A move refused by the tree (into its own subtree) is still one step, which
/// changes nothing.
class MoveCommand : public EditCommand {
public:
    /// `row` is the node's row among the new parent's children once it has moved there.
    /// With `keepOpen` the moved folders stay open as they were; otherwise they arrive closed.
    MoveCommand(ProjectDocument& document, const QString& text, const TreeNode* node, const TreeNode* newParent, int row,
                bool keepOpen);
    /// The moved node, after the command is done.
    TreeNode* moved() const;

protected:
    void doRedo(bool first) override;
    void doUndo() override;

private:
    NodePath nodeBefore_, parentBefore_, newParentBefore_;
    int rowBefore_;
    int newRow_;
    NodePath nodeAfter_, parentAfter_;  // where the node and its old parent are once moved
    std::vector<NodePath> open_;
    bool keepOpen_;
    bool moved_ = false;
};

/// Which text of a node a NodeTextCommand writes.
enum class NodeText { Caption, Link, Target, OpenState, ImageName };

/// Writes one text of a node. Typing in one field merges into one step for as long as the
/// session (`typing`, non-zero) stays the same; zero never merges.
class NodeTextCommand : public EditCommand {
public:
    /// Undo puts back the text the node holds now.
    NodeTextCommand(ProjectDocument& document, const QString& text, const TreeNode* node, NodeText field,
                    std::string after, int typing);
    int id() const override { return 1; }
    bool mergeWith(const QUndoCommand* other) override;

protected:
    void doRedo(bool first) override;
    void doUndo() override;

private:
    void write(const std::string& value);

    NodePath node_;
    NodeText field_;
    std::string before_value_, after_value_;
    int typing_;
};

/// Sets the project's settings (global options, colours and decorations, web options) as one
/// step; typing a text (the frame name) merges as for node texts.
class SettingsCommand : public EditCommand {
public:
    SettingsCommand(ProjectDocument& document, const QString& text, ProjectSettings before, ProjectSettings after,
                    int typing);
    int id() const override { return 2; }
    bool mergeWith(const QUndoCommand* other) override;
    /// The site folder a first save named, for the settings of this step that had none.
    void nameOutputFolder(const std::string& folder);

protected:
    void doRedo(bool first) override;
    void doUndo() override;

private:
    ProjectSettings before_settings_, after_settings_;
    int typing_;
};

}  // namespace dendrix::ui
