/*
 * Turns the tree view's signals and the window's commands into selection moves, folder images and
 * undoable document commands. A structural edit records the view state, pushes its command, which
 * changes the tree at once, and only then reads the resulting node and records the state for redo.
 * restoreView plays such a state back, folders first and selection last. The panel learns of
 * changes through signals, and selecting_ together with the model's changingStructure() keeps the
 * program's own selection moves from being reported as the user's.
 */
#include "tree_editor.h"

#include "byte_text.h"
#include "caption_delegate.h"
#include "error_boundary.h"
#include "errors.h"
#include "field_text.h"
#include "main_messages.h"
#include "node_tree_view.h"
#include "open_folders.h"
#include "prompts.h"
#include "tree_model.h"

#include <QItemSelectionModel>
#include <QSignalBlocker>
#include <QUndoStack>

#include <algorithm>

namespace dendrix::ui {

TreeEditor::TreeEditor(ProjectDocument& document, NodeTreeView& view, Prompts& prompts,
                       const MainMessages& messages, QWidget* window)
    : QObject(window), document_(document), view_(view), prompts_(prompts), messages_(messages), window_(window)
{
    // Must come before selectionModel() is used below: setting a model gives the view a new
    // selection model, and connections to the former one would hear nothing.
    view_.setModel(&document_.model());
    document_.setView(this);
    // Handlers take the signal's arguments when they need them.
    const auto on = [this](auto* sender, auto signal, auto handler) {
        // The handler is copied into the connection because `on` returns long before a signal
        // arrives; the signal's arguments are only referred to, so guarded() has to run the
        // handler before it returns.
        connect(sender, signal, this, [this, handler](auto&&... args) { guarded([&] { handler(args...); }); });
    };
    on(&view_, &NodeTreeView::mousePressed,
       [this](Qt::MouseButton button, const QPoint& pos) { mousePressed(button, pos); });
    on(&view_, &NodeTreeView::mouseReleased,
       [this](Qt::MouseButton button, const QPoint& pos) { mouseReleased(button, pos); });
    on(&view_, &NodeTreeView::nodeDropped, [this](TreeNode* source, TreeNode* target) { drop(source, target); });
    on(&view_, &QTreeView::expanded, [this](const QModelIndex& index) { expanding(index); });
    on(&view_, &QTreeView::collapsed, [this](const QModelIndex& index) { collapsing(index); });
    on(view_.selectionModel(), &QItemSelectionModel::selectionChanged,
       [this](const QItemSelection&, const QItemSelection&) { selectionChanged(); });
    // Every point of the tree takes the drop; drop() decides what it does.
    view_.acceptDrop = [](TreeNode*, TreeNode*) { return true; };
    // The view owns the delegate, so it can outlive this editor; the destructor therefore clears
    // the callback that captures `this`.
    auto* delegate = new CaptionDelegate(prompts_, &view_);
    delegate->edited = [this](const QModelIndex& index, const QString& text) {
        if (TreeNode* node = TreeModel::nodeOf(index)) rename(node, text);
    };
    view_.setItemDelegate(delegate);
}

TreeEditor::~TreeEditor()
{
    // Another view may have been registered since, and that one must stay.
    if (document_.view() == this) document_.setView(nullptr);
    // Closing the window commits an open in-place edit; by then nothing may call back here.
    if (auto* delegate = qobject_cast<CaptionDelegate*>(view_.itemDelegate())) delegate->edited = nullptr;
    view_.acceptDrop = nullptr;
    // The base class would drop these connections too, but only after this class's members are
    // gone; cut here, no handler can run on a half-destroyed editor.
    QObject::disconnect(&view_, nullptr, this, nullptr);
    if (view_.selectionModel()) QObject::disconnect(view_.selectionModel(), nullptr, this, nullptr);
}

// Common entry for the view's signals: a failure in a handler is dealt with by RunGuarded, with
// window_ as the parent, instead of leaving through Qt's signal code.
template <class Handler>
void TreeEditor::guarded(Handler&& handler)
{
    RunGuarded(prompts_, window_, std::forward<Handler>(handler));
}

// ---------------------------------------------------------------------------------------------
// Selection and open folders

TreeNode* TreeEditor::selectedNode() const
{
    const QModelIndexList selected = view_.selectionModel()->selectedIndexes();
    return selected.isEmpty() ? nullptr : TreeModel::nodeOf(selected.front());
}

void TreeEditor::selectNode(TreeNode* node)
{
    // The old value is put back at the end instead of false, so a nested call does not switch the
    // flag off for the outer one.
    const bool wasSelecting = std::exchange(selecting_, true);
    if (!node) {
        view_.selectionModel()->clear();
    } else {
        // Ancestors open from the top down, each as if the user had opened it.
        std::vector<TreeNode*> chain;
        // Collected from the nearest parent up to the top, then walked in reverse.
        for (TreeNode* up = node->parent(); up; up = up->parent()) chain.push_back(up);
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) expandNode(*it);
        const QModelIndex index = document_.model().indexOf(node);
        view_.selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        view_.scrollTo(index);
    }
    selecting_ = wasSelecting;
}

void TreeEditor::selectAndShow(TreeNode* node)
{
    selectNode(node);
    // Clearing the selection emits nothing here, so the panel keeps what it showed.
    if (node) emit nodeShown(node);
}

void TreeEditor::expandNode(TreeNode* node)
{
    const QModelIndex index = document_.model().indexOf(node);
    if (!view_.isExpanded(index)) view_.expand(index);
}

// Unlike selectNode this leaves the root alone and does not touch the selection. A negative index
// raises the same error as one that yields no node.
void TreeEditor::expandAncestors(int index)
{
    TreeNode* node = index >= 0 ? tree().nodeAt(static_cast<std::size_t>(index)) : nullptr;
    if (!node) throw Error("List index out of bounds (" + std::to_string(index) + ")");
    for (TreeNode* p = node->parent(); p && p != tree().root(); p = p->parent()) expandNode(p);
}

void TreeEditor::showLoaded()
{
    const NodeTree& nodes = tree();
    if (nodes.empty()) {
        // Nothing to show: the panel must not keep naming a node of the previous project.
        emit nothingShown(true);
        return;
    }
    // The folders are expanded before anything asks the view for its layout, so a large
    // project opens in linear time.
    const std::vector<char> open = FoldersOpenAtStart(nodes);
    TreeNode* root = nodes.root();
    expandNode(root);  // always, whatever its own state line says
    // Entry n belongs to the node at absolute index n. Entry 0 is skipped because the root has
    // just been opened: flags 0, 1, 0, 1 open the root and nodes 1 and 3.
    for (std::size_t n = 1; n < open.size(); ++n)
        if (open[n]) expandNode(nodes.nodeAt(n));  // a childless folder stays closed
    selectAndShow(root);
}

// Folders come first because closing one that holds the selection moves the selection up to it;
// selecting last puts it where the state says. Selecting also opens the node's ancestors, even one
// the state lists as closed. Paths that lead to no node are skipped, and folders the state does
// not list stay as they are.
void TreeEditor::restoreView(const ViewState& view)
{
    for (const auto& [path, open] : view.expanded)
        if (TreeNode* node = NodeAt(tree(), path)) setExpanded(node, open);
    if (!view.keepSelection) selectNode(NodeAt(tree(), view.selected));
    if (TreeNode* node = selectedNode())
        emit nodeShown(node);
    else if (tree().empty())
        emit nothingShown(true);
}

bool TreeEditor::isExpanded(const TreeNode* node) const
{
    return view_.isExpanded(document_.model().indexOf(node));
}

// Both branches go through the view, so its signals reach expanding() and collapsing() and the
// folder image follows.
void TreeEditor::setExpanded(TreeNode* node, bool expanded)
{
    if (expanded)
        expandNode(node);
    else
        view_.collapse(document_.model().indexOf(node));
}

// Listed from the top down, so that a replay opens a parent before its children. A null node gives
// an empty list, which restoreView takes as no change to the folders.
std::vector<std::pair<NodePath, bool>> TreeEditor::chainExpansion(const TreeNode* node) const
{
    std::vector<std::pair<NodePath, bool>> chain;
    for (; node; node = node->parent()) chain.emplace_back(PathOf(node), isExpanded(node));
    std::reverse(chain.begin(), chain.end());
    return chain;
}

// ---------------------------------------------------------------------------------------------
// The view's own events

void TreeEditor::mousePressed(Qt::MouseButton button, const QPoint& pos)
{
    // With the left button the tree has already selected the node under the pointer.
    if (!selectedNode()) return;
    if (button == Qt::RightButton) {
        // Over empty space this clears the selection: the way to add a folder under the root.
        selectAndShow(TreeModel::nodeOf(view_.indexAt(pos)));
        return;
    }
    // Emitted even when the press changed nothing, so clicking the node already selected shows it
    // in the panel again; selectionChanged() would not fire for that.
    emit nodeShown(selectedNode());
}

void TreeEditor::mouseReleased(Qt::MouseButton, const QPoint& pos)
{
    // Moving the focus would close (and commit) an in-place edit that is open.
    if (!view_.indexAt(pos).isValid() || view_.isEditing()) return;
    emit captionFocusWanted();
}

void TreeEditor::expanding(const QModelIndex& index)
{
    TreeNode* node = TreeModel::nodeOf(index);
    if (!node) return;
    // A childless node can get here through expandNode as well as through a click.
    if (node->childCount() == 0) {
        // Nothing to open: the node stays closed with its image, and must not count as open
        // later, when it gets its first child.
        const QSignalBlocker quiet(&view_);
        view_.collapse(index);
        return;
    }
    // Only folders have an open and a closed image; a document with children keeps its own.
    if (!node->isDocument()) document_.model().setImageIndex(node, nkOpenFolder);
}

void TreeEditor::collapsing(const QModelIndex& index)
{
    TreeNode* node = TreeModel::nodeOf(index);
    if (!node) return;
    if (!node->isDocument()) document_.model().setImageIndex(node, nkClosedFolder);
    // A selection inside the closed folder moves up to it, where the user can see it.
    TreeNode* selected = selectedNode();
    if (selected && selected != node && NodeTree::IsAncestorOf(node, selected)) selectAndShow(node);
}

void TreeEditor::selectionChanged()
{
    // Stands before the early return, so the program's own selection moves end a run of typing
    // too.
    document_.endTyping();
    // The program shows the node itself after its own moves, and a structural edit moves the
    // selection while the tree is half-changed; every other change is the user's.
    if (selecting_ || document_.model().changingStructure()) return;
    if (TreeNode* node = selectedNode()) emit nodeShown(node);
}

// ---------------------------------------------------------------------------------------------
// Commands

TreeNode* TreeEditor::newFolderParent() const
{
    TreeNode* selected = selectedNode();
    if (!selected) return tree().empty() ? nullptr : tree().root();
    // A file can make a top-level document: then none.
    return selected->isDocument() ? selected->parent() : selected;
}

void TreeEditor::addFolder()
{
    // Three cases: with a selection the language file's new-folder text, in an empty tree the
    // root's text, and with no selection in a filled tree the fixed word.
    QString caption = messages_.NewFolder;
    if (!selectedNode()) caption = tree().empty() ? messages_.RootFolder : QStringLiteral("Folder");
    addNode(newFolderParent(), caption, nkClosedFolder, FolderRecord(), tr("Add Folder"));
}

void TreeEditor::addDocument()
{
    TreeNode* selected = selectedNode();
    if (!selected) {
        prompts_.message(window_, messages_.SelectFolder);
        return;
    }
    // A document passes the new one to its folder, so the two become siblings. A document at the
    // top level has no parent and takes the new one as its own child.
    TreeNode* parent = selected->isDocument() && selected->parent() ? selected->parent() : selected;
    addNode(parent, messages_.NewDocument, nkDocument, DocumentRecord(), tr("Add Document"));
}

TreeNode* TreeEditor::addNode(TreeNode* parent, const QString& caption, std::int32_t imageIndex,
                              const TMyRec& record, const QString& stepName)
{
    // A subtree of a single entry, so adding one node and inserting a whole branch share the same
    // undo and selection handling.
    TreeNode* node = insertAsLastChild(parent, {{0, FromQt(caption), imageIndex, record}}, stepName, false);
    emit captionFocusWanted();
    return node;
}

TreeNode* TreeEditor::insertAsLastChild(TreeNode* parent, Subtree subtree, const QString& stepName,
                                        bool showOpen)
{
    document_.endTyping();
    // Taken before the push, while the selection and the folders are still as undo must show them
    // again.
    ViewState before;
    before.selected = PathOf(selectedNode());
    before.expanded = chainExpansion(parent);
    const int row = parent ? parent->childCount() : static_cast<int>(tree().topLevel().size());
    auto* command = new InsertSubtreeCommand(document_, stepName, parent, row, std::move(subtree));
    command->setViewBefore(std::move(before));
    document_.undoStack().push(command);
    // Pushing runs the command's redo at once, so the inserted node exists from here on. The undo
    // stack owns the command now.
    TreeNode* top = command->inserted();
    selectNode(top);
    if (showOpen) expandNode(top);
    emit nodeShown(top);
    // The path can be read only now that the node has its place. Without showOpen no folder state
    // is recorded, and redo opens just the ancestors, through selectNode.
    ViewState after;
    after.selected = PathOf(top);
    if (showOpen) after.expanded = chainExpansion(top);
    command->setViewAfter(std::move(after));
    return top;
}

// Next sibling, else the previous one, else the parent. Of rows 0, 1 and 2, removing 1 gives 2 and
// removing 2 gives 1. The result is null only for a lone top-level node, whose removal empties the
// tree.
TreeNode* TreeEditor::neighbourAfterRemoval(const TreeNode* node) const
{
    if (TreeNode* next = node->nextSibling()) return next;
    const NodeList siblings = node->parent() ? node->parent()->children() : tree().topLevel();
    if (node->row() > 0) return siblings[static_cast<std::size_t>(node->row() - 1)];
    return node->parent();
}

void TreeEditor::removeSelected()
{
    TreeNode* node = selectedNode();
    if (!node) {
        prompts_.message(window_, messages_.NothingSelected);
        return;
    }
    if (node->level() == 0 && prompts_.askYesNo(window_, messages_.RemoveRoot) != Answer::Yes) return;
    // The neighbour and the caption are both read while the node is still in the tree; after the
    // push neither can be had from it.
    TreeNode* next = neighbourAfterRemoval(node);
    const QString caption = ToQt(node->caption());
    document_.endTyping();
    auto* command = new RemoveSubtreeCommand(document_, tr("Remove"), node);
    ViewState before;
    before.selected = PathOf(node);
    command->setViewBefore(std::move(before));
    document_.undoStack().push(command);
    // Read after the removal, when the neighbour has its final row: with row 1 gone, the former
    // row 2 is row 1, and that is where redo will find it.
    ViewState after;
    after.selected = PathOf(next);
    command->setViewAfter(std::move(after));
    selectNode(next);
    if (next)
        emit nodeShown(next);
    else
        emit nothingShown(false);
    emit removed(caption);
}

void TreeEditor::rename(TreeNode* node, const QString& text)
{
    // A caption too long to show whole is offered cut: taking that back unchanged keeps it.
    bool cut = false;
    if (ToQtShown(node->caption(), kEditableTextLimit, &cut) == text && cut) return;
    const QString caption = CleanCaptionText(text);
    // Sent with the cleaned text, the same that is stored, so the panel and the tree agree.
    if (node == selectedNode()) emit captionRenamed(caption);
    document_.endTyping();
    pushNodeText(node, NodeText::Caption, FromQt(caption), 0);
}

// Does not call endTyping(), unlike rename(), so a run of typing is not cut between calls.
void TreeEditor::writeSelected(NodeText field, std::string value, int typing)
{
    if (TreeNode* node = selectedNode()) pushNodeText(node, field, std::move(value), typing);
}

void TreeEditor::pushNodeText(TreeNode* node, NodeText field, std::string value, int typing)
{
    auto* command = new NodeTextCommand(document_, tr("Edit"), node, field, std::move(value), typing);
    // A text edit moves nothing, so one state serves both sides. It is set before the push because
    // QUndoStack may merge a pushed command into the previous one and delete it; the command must
    // not be used afterwards.
    ViewState view;
    view.selected = PathOf(node);
    command->setViewBefore(view);
    command->setViewAfter(view);
    document_.undoStack().push(command);
}

void TreeEditor::drop(TreeNode* source, TreeNode* target)
{
    if (!source || !target) return;
    if (target->isDocument()) {
        // Refused inside the source's own subtree; a step all the same, which changes nothing.
        int row = target->row();
        // The row counts the siblings without the source. Dragging row 1 before row 4 of the same
        // folder gives 3: once row 1 is out, the target stands at 3 and the source takes that
        // place.
        if (source->parent() == target->parent() && source->row() < row) --row;
        ViewState before;
        before.selected = PathOf(source);
        before.expanded = chainExpansion(target->parent());
        TreeNode* parent = target->parent();
        TreeNode* moved = pushMove(source, parent, row, before, true);
        if (parent) expandNode(parent);
        selectAndShow(moved);
        return;
    }
    // The order of the checks picks the message: the root dropped on itself is reported as the
    // same node, not as a root that cannot be dragged. A refusal pushes no undo step.
    const QString* refusal = nullptr;
    if (target == source || target == source->parent())
        refusal = &messages_.SameNode;
    else if (source == tree().root())
        refusal = &messages_.CantDragRoot;
    else if (NodeTree::IsAncestorOf(source, target))
        refusal = &messages_.ParentOntoChild;
    if (refusal) {
        prompts_.beep();
        prompts_.message(window_, *refusal);
        return;
    }
    ViewState before;
    before.selected = PathOf(source);
    before.expanded = chainExpansion(target);
    // No correction of the row is needed here: a source that already is a child of the target was
    // refused above, so the child count is the end of the list.
    TreeNode* moved = pushMove(source, target, target->childCount(), before, false);
    expandNode(target);
    // The moved node stays the selected one, in its new place.
    selectAndShow(moved);
}

TreeNode* TreeEditor::pushMove(TreeNode* node, TreeNode* newParent, int row, const ViewState& before,
                               bool keepOpen)
{
    document_.endTyping();
    auto* command = new MoveCommand(document_, tr("Move"), node, newParent, row, keepOpen);
    command->setViewBefore(before);
    document_.undoStack().push(command);
    // Callers go on with this node and not with `node`: a move to the end of a folder can put a
    // copy in place of the original, as TreeModel::moveTo does.
    TreeNode* moved = command->moved();
    ViewState after;
    after.selected = PathOf(moved);
    if (newParent) after.expanded = chainExpansion(moved->parent());
    // The chain was read before the caller opens the target folder, so a closed one would be
    // recorded as closed; redo has to show the moved node.
    for (auto& step : after.expanded) step.second = true;
    command->setViewAfter(std::move(after));
    return moved;
}

void TreeEditor::renameInPlace()
{
    TreeNode* node = selectedNode();
    if (!node) return;
    // Focus moves first, since moving it with the editor open would close the edit.
    view_.setFocus(Qt::ShortcutFocusReason);
    view_.edit(document_.model().indexOf(node));
}

void TreeEditor::moveSelected(int delta)
{
    // Among its siblings only: the top level holds the root, which stays first.
    TreeNode* node = selectedNode();
    if (!node || !node->parent()) return;
    // This is the final row, as moveTo counts it: row 1 with delta 1 asks for row 2. Past either
    // end nothing happens and no step is pushed.
    const int row = node->row() + delta;
    if (row < 0 || row >= node->parent()->childCount()) return;
    ViewState before;
    before.selected = PathOf(node);
    selectAndShow(pushMove(node, node->parent(), row, before, true));
}

bool TreeEditor::findNext(const QString& text, bool skipSelected)
{
    const NodeTree& nodes = tree();
    if (text.isEmpty() || nodes.empty()) return false;
    const std::vector<TreeNode*>& order = nodes.preOrder();
    const std::size_t count = order.size();
    const TreeNode* selected = selectedNode();
    // With skipSelected the start may equal count; the modulo below wraps it. For five nodes with
    // the last selected, the search visits 0, 1, 2, 3 and then 4, so the selected node is tried
    // last and can be found again.
    const std::size_t start = selected ? nodes.absoluteIndex(selected) + (skipSelected ? 1 : 0) : 0;
    for (std::size_t i = 0; i < count; ++i) {
        TreeNode* node = order[(start + i) % count];
        if (ToQt(node->caption()).contains(text, Qt::CaseInsensitive) ||
            ToQt(node->link()).contains(text, Qt::CaseInsensitive)) {
            selectAndShow(node);
            return true;
        }
    }
    return false;
}

}  // namespace dendrix::ui
