/*
 * Carries out, takes back and repeats the edits of a project document: inserting, removing and
 * moving subtrees, changing a node's text and swapping whole settings. Qt's undo stack calls
 * redo() when a command is pushed and again after an undo; the base class passes the work to
 * doRedo or doUndo and then restores the view. Nodes are remembered by path, a list of rows from
 * the top, because a subtree removed and put back is made of new node objects. A path fits one
 * state of the tree, so commands must run in stack order.
 */
#include "edit_commands.h"

namespace dendrix::ui {

namespace {

// {2, 0, 1} becomes {2, 0}; an empty path stays empty.
NodePath ParentPath(NodePath path)
{
    if (!path.empty()) path.pop_back();
    return path;
}

// The folders shown open inside a subtree, by their paths relative to its top (the top
// itself is the empty path).
std::vector<NodePath> OpenFolders(const ProjectDocument& document, const TreeNode* top)
{
    std::vector<NodePath> open;
    const DocumentView* view = document.view();
    if (!top || !view) return open;
    std::vector<std::pair<const TreeNode*, NodePath>> stack{{top, {}}};
    while (!stack.empty()) {
        auto [node, path] = std::move(stack.back());
        stack.pop_back();
        // A closed folder ends the search on its branch, so an open folder inside a closed one is
        // not recorded.
        if (node->childCount() == 0 || !view->isExpanded(node)) continue;
        // Pushed last row first, so that row 0 is popped first and the result lists folders from
        // top to bottom, each parent before its children.
        for (int row = node->childCount() - 1; row >= 0; --row) {
            NodePath child = path;
            child.push_back(row);
            stack.emplace_back(node->child(row), std::move(child));
        }
        // Only now may the path be moved away, as the loop above copies it for each child.
        open.push_back(std::move(path));
    }
    return open;
}

// Opens the folders OpenFolders recorded, now below `top`: with top {1}, the relative path {0, 2}
// leads to {1, 0, 2}. Paths that lead to no node are skipped.
void Reopen(ProjectDocument& document, const NodePath& top, const std::vector<NodePath>& open)
{
    DocumentView* view = document.view();
    if (!view) return;
    const NodeTree& tree = document.tree();
    for (const NodePath& relative : open) {
        NodePath path = top;
        path.insert(path.end(), relative.begin(), relative.end());
        if (TreeNode* node = NodeAt(tree, path)) view->setExpanded(node, true);
    }
}

// The record text a field names; the caption is the node's own, not the record's.
RecordField RecordFieldOf(NodeText field)
{
    // Callers must deal with Caption themselves, as TextOf and write do; passed in here it would
    // come out as ImageName.
    switch (field) {
        case NodeText::Link:
            return RecordField::Link;
        case NodeText::Target:
            return RecordField::Target;
        case NodeText::OpenState:
            return RecordField::OpenState;
        case NodeText::Caption:
        case NodeText::ImageName:
            break;
    }
    return RecordField::ImageName;
}

std::string_view TextOf(const TreeNode& node, NodeText field)
{
    return field == NodeText::Caption ? node.caption() : node.text(RecordFieldOf(field));
}

}  // namespace

void EditCommand::redo()
{
    const bool first = first_;
    first_ = false;
    doRedo(first);
    // The first run keeps the view as doRedo leaves it; after_ is restored only when an undone
    // command is repeated. The view comes after the tree change, so that it is restored onto the
    // tree it belongs to.
    if (!first && document_.view()) document_.view()->restoreView(after_);
}

void EditCommand::undo()
{
    doUndo();
    if (document_.view()) document_.view()->restoreView(before_);
}

// ---------------------------------------------------------------------------------------------

InsertSubtreeCommand::InsertSubtreeCommand(ProjectDocument& document, const QString& text, const TreeNode* parent,
                                           int row, Subtree subtree)
    : EditCommand(document, text), parent_(PathOf(parent)), row_(row), subtree_(std::move(subtree))
{
}

// Meaningful while the insertion is in force; before a redo or after an undo the same path may
// lead to a different node.
TreeNode* InsertSubtreeCommand::inserted() const
{
    NodePath path = parent_;
    path.push_back(row_);
    return NodeAt(model().tree(), path);
}

void InsertSubtreeCommand::doRedo(bool)
{
    TreeModel& model = this->model();
    // subtree_ is kept, not moved from, because each later redo inserts it again.
    model.insertSubtree(NodeAt(model.tree(), parent_), row_, subtree_);
}

void InsertSubtreeCommand::doUndo()
{
    if (TreeNode* node = inserted()) model().removeNode(node);
}

// ---------------------------------------------------------------------------------------------

RemoveSubtreeCommand::RemoveSubtreeCommand(ProjectDocument& document, const QString& text, const TreeNode* node)
    : EditCommand(document, text), node_(PathOf(node))
{
}

void RemoveSubtreeCommand::doRedo(bool first)
{
    TreeModel& model = this->model();
    TreeNode* node = NodeAt(model.tree(), node_);
    if (!node) return;
    // Captured once, while the node still exists. Later redos remove the same content that undo
    // has put back, so the first capture stays valid.
    if (first) {
        subtree_ = CaptureSubtree(node);
        open_ = OpenFolders(document_, node);
    }
    model.removeNode(node);
}

void RemoveSubtreeCommand::doUndo()
{
    TreeModel& model = this->model();
    // The last element of the path is the row: {2, 0, 1} goes back under {2, 0} at row 1. This
    // needs a path that is not empty.
    model.insertSubtree(NodeAt(model.tree(), ParentPath(node_)), node_.back(), subtree_);
    Reopen(document_, node_, open_);
}

// ---------------------------------------------------------------------------------------------

MoveCommand::MoveCommand(ProjectDocument& document, const QString& text, const TreeNode* node, const TreeNode* newParent,
                         int row, bool keepOpen)
    : EditCommand(document, text),
      nodeBefore_(PathOf(node)),
      parentBefore_(PathOf(node->parent())),
      newParentBefore_(PathOf(newParent)),
      rowBefore_(node->row()),
      newRow_(row),
      open_(OpenFolders(document, node)),
      keepOpen_(keepOpen)
{
}

// When moveTo returned null the node has stayed in place, so its old path is the one to follow.
TreeNode* MoveCommand::moved() const
{
    return NodeAt(model().tree(), moved_ ? nodeAfter_ : nodeBefore_);
}

void MoveCommand::doRedo(bool)
{
    TreeModel& model = this->model();
    TreeNode* node = NodeAt(model.tree(), nodeBefore_);
    if (!node) return;
    const TreeNode* oldParent = node->parent();  // not inside the moved subtree: it stays
    TreeNode* moved = model.moveTo(node, NodeAt(model.tree(), newParentBefore_), newRow_);
    moved_ = moved != nullptr;
    if (!moved_) return;
    // Both paths are taken again because a move shifts the rows of other nodes. Moving {2, 0} to
    // row 0 of the top level makes it {0} and turns its old parent {2} into {3}, and undo has to
    // look for them there.
    nodeAfter_ = PathOf(moved);
    parentAfter_ = PathOf(oldParent);
    if (keepOpen_) Reopen(document_, nodeAfter_, open_);
}

void MoveCommand::doUndo()
{
    // A move that did not happen has nothing to take back, and the paths for afterwards were not
    // set.
    if (!moved_) return;
    TreeModel& model = this->model();
    TreeNode* node = NodeAt(model.tree(), nodeAfter_);
    if (!node) return;
    model.moveTo(node, NodeAt(model.tree(), parentAfter_), rowBefore_);
    // Undo reopens the recorded folders whatever keepOpen_ says, since that flag concerns the new
    // place only.
    Reopen(document_, nodeBefore_, open_);
}

// ---------------------------------------------------------------------------------------------

NodeTextCommand::NodeTextCommand(ProjectDocument& document, const QString& text, const TreeNode* node, NodeText field,
                                 std::string after, int typing)
    : EditCommand(document, text),
      node_(PathOf(node)),
      field_(field),
      before_value_(TextOf(*node, field)),
      after_value_(std::move(after)),
      typing_(typing)
{
}

// Joins keystrokes into one undo step: "a" to "ab" and "ab" to "abc" become "a" to "abc", as
// before_value_ stays and only the later result is taken over. Both must carry the same typing
// number, field and node; 0 never merges. Nothing is written here, because Qt has already run the
// newer command's redo.
bool NodeTextCommand::mergeWith(const QUndoCommand* other)
{
    // Qt offers only commands with an equal id(), so the cast relies on no other command class
    // sharing this one's id.
    const auto* next = static_cast<const NodeTextCommand*>(other);
    if (typing_ == 0 || next->typing_ != typing_ || next->field_ != field_ || next->node_ != node_)
        return false;
    after_value_ = next->after_value_;
    after_ = next->after_;
    return true;
}

void NodeTextCommand::write(const std::string& value)
{
    TreeModel& model = this->model();
    TreeNode* node = NodeAt(model.tree(), node_);
    if (!node) return;
    if (field_ == NodeText::Caption)
        model.setCaption(node, value);
    else
        model.setRecordField(node, RecordFieldOf(field_), value);
}

void NodeTextCommand::doRedo(bool)
{
    write(after_value_);
}

void NodeTextCommand::doUndo()
{
    write(before_value_);
}

// ---------------------------------------------------------------------------------------------

SettingsCommand::SettingsCommand(ProjectDocument& document, const QString& text, ProjectSettings before,
                                 ProjectSettings after, int typing)
    : EditCommand(document, text),
      before_settings_(std::move(before)),
      after_settings_(std::move(after)),
      typing_(typing)
{
    // These commands name no node, so neither view state is to bring a selection of its own.
    before_.keepSelection = after_.keepSelection = true;
}

// Compares the typing number alone, not which setting changed, so edits of different settings must
// not share a number.
bool SettingsCommand::mergeWith(const QUndoCommand* other)
{
    const auto* next = static_cast<const SettingsCommand*>(other);
    if (typing_ == 0 || next->typing_ != typing_) return false;
    after_settings_ = next->after_settings_;
    return true;
}

// Undo and redo each apply a complete set of settings, so the folder goes into both; otherwise one
// of them would bring the empty name back. A name already present is kept, and the document itself
// changes only at the next undo or redo.
void SettingsCommand::nameOutputFolder(const std::string& folder)
{
    for (ProjectSettings* settings : {&before_settings_, &after_settings_})
        if (settings->web.OutputFolder.empty()) settings->web.OutputFolder = folder;
}

void SettingsCommand::doRedo(bool)
{
    document_.applySettings(after_settings_);
}

void SettingsCommand::doUndo()
{
    document_.applySettings(before_settings_);
}

}  // namespace dendrix::ui
