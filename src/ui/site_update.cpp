#include "site_update.h"

#include "edit_commands.h"
#include "node_path.h"
#include "project_document.h"

#include <QUndoStack>

#include <unordered_set>
#include <utility>
#include <vector>

namespace dendrix::ui {

namespace {

using Snapshot = std::vector<Subtree>;

Snapshot Capture(const NodeTree& tree)
{
    Snapshot tops;
    for (const TreeNode* top : tree.topLevel()) tops.push_back(CaptureSubtree(top));
    return tops;
}

NodeTree TreeOf(const Snapshot& tops)
{
    NodeTree tree;
    for (const Subtree& top : tops) InsertSubtree(tree, nullptr, static_cast<int>(tree.topLevel().size()), top);
    return tree;
}

/// The whole tree before and after a change that touches it anywhere. An update inserts,
/// renames and takes out entries all over the tree; a snapshot of each side keeps undo exact
/// without replaying the update's rules here.
class ReplaceTreeCommand : public EditCommand {
public:
    ReplaceTreeCommand(ProjectDocument& document, const QString& text, Snapshot before, Snapshot after)
        : EditCommand(document, text), before_(std::move(before)), after_(std::move(after))
    {
    }

protected:
    void doRedo(bool) override { model().replaceTree(TreeOf(after_)); }
    void doUndo() override { model().replaceTree(TreeOf(before_)); }

private:
    Snapshot before_, after_;
};

}  // namespace

UpdateReport UpdateFromSite(ProjectDocument& document, const TreeNode* selected, const ImportResult& fresh,
                            bool prune, const QString& stepName)
{
    const NodeTree& tree = document.tree();
    const DocumentView* view = document.view();
    Snapshot before = Capture(tree);

    // The update runs on a copy whose nodes stand where the document's do, so that each one
    // can be followed to its place afterwards.
    NodeTree work = TreeOf(before);
    const std::vector<TreeNode*>& original = tree.preOrder();
    // A copy: the update below changes the work tree's order.
    const std::vector<TreeNode*> copies = work.preOrder();
    ViewState viewBefore;
    viewBefore.selected = PathOf(selected);
    std::vector<std::size_t> open;
    for (std::size_t i = 0; i < original.size(); ++i) {
        if (!view || !view->isExpanded(original[i])) continue;
        open.push_back(i);
        viewBefore.expanded.emplace_back(PathOf(original[i]), true);
    }

    const UpdateReport report = UpdateImportedTree(work, fresh, prune);

    std::unordered_set<const TreeNode*> kept;
    work.forEach([&kept](const TreeNode* n) { kept.insert(n); });
    ViewState viewAfter;
    for (const std::size_t i : open)
        if (kept.count(copies[i])) viewAfter.expanded.emplace_back(PathOf(copies[i]), true);
    if (selected) {
        // The nearest of the selected entry and its folders that is still there.
        const TreeNode* shown = nullptr;
        for (const TreeNode* n = selected; n && !shown; n = n->parent())
            if (kept.count(copies[tree.absoluteIndex(n)])) shown = copies[tree.absoluteIndex(n)];
        viewAfter.selected = PathOf(shown);
    }

    auto* command = new ReplaceTreeCommand(document, stepName, std::move(before), Capture(work));
    command->setViewBefore(std::move(viewBefore));
    command->setViewAfter(std::move(viewAfter));
    document.endTyping();
    document.undoStack().push(command);
    if (DocumentView* shown = document.view()) shown->restoreView(command->viewAfter());
    return report;
}

}  // namespace dendrix::ui
