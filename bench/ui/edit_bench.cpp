// Editing commands on a large tree, each timed with the view's own work (layout, repaint)
// that follows it. The same commands on a ten-node tree are the floor of the same run.
//   QT_QPA_PLATFORM=offscreen bench/ui/ui_edit_bench
// Arguments of every case: node count, and 1 when every folder is open (the worst case for
// the view) or 0 when only the root and the path to the edited node are.
// Goals at 100,000 nodes, every folder open: Add Folder, Remove of a 6-node subtree, and the
// undo and redo of each within 5 ms; the undo of removing a 10,000-node subtree within 50 ms.
#include "main_controls.h"
#include "main_window.h"
#include "node_tree_view.h"
#include "tree_model.h"

#include "scripted_prompts.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <benchmark/benchmark.h>

#include <memory>

using namespace dendrix;
using namespace dendrix::ui;
using test::controls;

namespace {

// root > folders > subfolders > documents, `count` nodes or a few more.
NodeTree MakeTree(int count)
{
    NodeTree tree;
    TreeNode* root = tree.addChild(nullptr, "Root Folder");
    root->setRecord(FolderRecord());
    const int folders = count >= 1000 ? 100 : 1;
    const int subfolders = count >= 1000 ? 10 : 1;
    const int sections = folders * subfolders;
    const int leaves = count - 1 - folders - sections;
    const int docs = std::max(1, (leaves + sections - 1) / sections);  // rounded up
    for (int f = 0; f < folders; ++f) {
        TreeNode* folder = tree.addChild(root, "Folder " + std::to_string(f));
        folder->setRecord(FolderRecord());
        for (int s = 0; s < subfolders; ++s) {
            TreeNode* sub = tree.addChild(folder, "Section " + std::to_string(s));
            sub->setRecord(FolderRecord());
            for (int d = 0; d < docs; ++d) {
                TreeNode* doc = tree.addChild(sub, "Page " + std::to_string(d));
                doc->setImageIndex(nkDocument);
                doc->setRecord(DocumentRecord());
                doc->setLink("page" + std::to_string(d) + ".htm");
            }
        }
    }
    return tree;
}

// The folders that have children, opened the way the editor opens a project's open folders.
void OpenEveryFolder(MainWindow& form)
{
    for (TreeNode* node : form.document().tree().preOrder())
        if (!node->isDocument() && node->childCount() > 0) form.treeEditor().expandNode(node);
}

struct Editor {
    test::ScriptedPrompts prompts;
    std::unique_ptr<MainWindow> form;
    TreeNode* folder = nullptr;  // a section in the middle of the tree
    TreeNode* doc = nullptr;     // a page in it

    Editor(int count, bool allOpen, NodeTree tree = {})
    {
        form = std::make_unique<MainWindow>(prompts, QCoreApplication::applicationDirPath() + "/");
        form->document().model().replaceTree(tree.empty() ? MakeTree(count) : std::move(tree));
        TreeNode* root = form->document().tree().root();
        folder = root->child(root->childCount() / 2);
        folder = folder->child(folder->childCount() / 2);
        doc = folder->child(folder->childCount() / 2);
        if (allOpen) {
            OpenEveryFolder(*form);
        } else {
            form->treeEditor().expandNode(root);
            form->treeEditor().expandNode(folder->parent());
            form->treeEditor().expandNode(folder);
        }
        form->show();
        Settle();
        form->treeEditor().selectNode(doc);
        form->propertyPanel().showNode(doc);
        Settle();
    }
    // Runs what the edit left for later (the view's layout, the column fit) and paints the tree.
    void Settle() const
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        controls(form).tree->viewport()->repaint();
    }
    // A folder of five documents at the end of `folder`, shown open: the 6-node subtree.
    TreeNode* AddSmallSubtree()
    {
        TreeNode* sub = form->document().model().addNode(folder, "doomed", nkClosedFolder, FolderRecord());
        for (int i = 0; i < 5; ++i) form->document().model().addNode(sub, "d", nkDocument, DocumentRecord());
        form->treeEditor().expandNode(sub);
        return sub;
    }
    TreeNode* Selected() const { return form->treeEditor().selectedNode(); }
};

void Args(benchmark::internal::Benchmark* b)
{
    b->Args({10, 0})->Args({100000, 0})->Args({100000, 1})->Unit(benchmark::kMillisecond);
}

void CaptionKeystroke(benchmark::State& state)
{
    Editor e(static_cast<int>(state.range(0)), state.range(1) != 0);
    controls(e.form).caption->end(false);
    bool add = true;
    for (auto _ : state) {
        QTest::keyClick(controls(e.form).caption, add ? Qt::Key_A : Qt::Key_Backspace);
        e.Settle();
        add = !add;
    }
    if (e.doc->caption().size() > 8) state.SkipWithError("the keystrokes did not reach the node");
}

void AddFolder(benchmark::State& state)
{
    Editor e(static_cast<int>(state.range(0)), state.range(1) != 0);
    const int before = e.folder->childCount();
    for (auto _ : state) {
        e.form->treeEditor().selectNode(e.folder);
        e.form->treeEditor().addFolder();
        e.Settle();
        state.PauseTiming();
        if (e.folder->childCount() != before + 1) state.SkipWithError("no folder was added");
        e.form->document().undo();
        e.Settle();
        state.ResumeTiming();
    }
}

void UndoAddFolder(benchmark::State& state)
{
    Editor e(static_cast<int>(state.range(0)), state.range(1) != 0);
    const int before = e.folder->childCount();
    for (auto _ : state) {
        state.PauseTiming();
        e.form->treeEditor().selectNode(e.folder);
        e.form->treeEditor().addFolder();
        e.Settle();
        state.ResumeTiming();
        e.form->document().undo();
        e.Settle();
        if (e.folder->childCount() != before) state.SkipWithError("the undo did not take the folder away");
    }
}

void RedoAddFolder(benchmark::State& state)
{
    Editor e(static_cast<int>(state.range(0)), state.range(1) != 0);
    const int before = e.folder->childCount();
    e.form->treeEditor().selectNode(e.folder);
    e.form->treeEditor().addFolder();
    e.form->document().undo();
    e.Settle();
    for (auto _ : state) {
        e.form->document().redo();
        e.Settle();
        state.PauseTiming();
        if (e.folder->childCount() != before + 1) state.SkipWithError("the redo did not add the folder");
        e.form->document().undo();
        e.Settle();
        state.ResumeTiming();
    }
}

void RemoveSmallSubtree(benchmark::State& state)
{
    Editor e(static_cast<int>(state.range(0)), state.range(1) != 0);
    TreeNode* sub = e.AddSmallSubtree();
    const std::size_t before = e.form->document().tree().count();
    for (auto _ : state) {
        state.PauseTiming();
        e.form->treeEditor().selectNode(sub);
        e.Settle();
        state.ResumeTiming();
        e.form->treeEditor().removeSelected();
        e.Settle();
        state.PauseTiming();
        if (e.form->document().tree().count() != before - 6) state.SkipWithError("remove failed");
        e.form->document().undo();
        e.Settle();
        sub = e.Selected();
        state.ResumeTiming();
    }
}

void UndoRemoveSmallSubtree(benchmark::State& state)
{
    Editor e(static_cast<int>(state.range(0)), state.range(1) != 0);
    TreeNode* sub = e.AddSmallSubtree();
    const std::size_t before = e.form->document().tree().count();
    for (auto _ : state) {
        state.PauseTiming();
        e.form->treeEditor().selectNode(sub);
        e.form->treeEditor().removeSelected();
        e.Settle();
        state.ResumeTiming();
        e.form->document().undo();
        e.Settle();
        sub = e.Selected();
        if (e.form->document().tree().count() != before || sub->childCount() != 5 || !e.form->treeEditor().isExpanded(sub))
            state.SkipWithError("the undo did not put the open subtree back");
    }
}

void RedoRemoveSmallSubtree(benchmark::State& state)
{
    Editor e(static_cast<int>(state.range(0)), state.range(1) != 0);
    TreeNode* sub = e.AddSmallSubtree();
    const std::size_t before = e.form->document().tree().count();
    e.form->treeEditor().selectNode(sub);
    e.form->treeEditor().removeSelected();
    e.form->document().undo();
    e.Settle();
    for (auto _ : state) {
        e.form->document().redo();
        e.Settle();
        state.PauseTiming();
        if (e.form->document().tree().count() != before - 6) state.SkipWithError("the redo did not remove");
        e.form->document().undo();
        e.Settle();
        state.ResumeTiming();
    }
}

// A tenth of the tree in one open folder under the root (10,000 nodes of 100,000), removed,
// then put back by Undo with its folders open as they were.
void UndoRemoveLargeSubtree(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    NodeTree tree = MakeTree(count - count / 10);
    NodeTree part = MakeTree(count / 10);
    {
        // MakeTree's shape, grafted under the root as its last folder.
        TreeNode* top = tree.addChild(tree.root(), "Large folder");
        top->setRecord(FolderRecord());
        std::vector<std::pair<const TreeNode*, TreeNode*>> stack;
        for (const TreeNode* child : part.root()->children()) stack.emplace_back(child, top);
        while (!stack.empty()) {
            const auto [from, to] = stack.back();
            stack.pop_back();
            TreeNode* copy = tree.addChild(to, from->caption());
            copy->setImageIndex(from->imageIndex());
            copy->setRecord(from->recordValue());
            for (auto it = from->children().rbegin(); it != from->children().rend(); ++it)
                stack.emplace_back(*it, copy);
        }
    }
    Editor e(count, state.range(1) != 0, std::move(tree));
    TreeNode* large = e.form->document().tree().root()->children().back();
    const std::size_t before = e.form->document().tree().count();
    const std::size_t removed = part.count();
    for (auto _ : state) {
        state.PauseTiming();
        e.form->treeEditor().selectNode(large);
        e.form->treeEditor().removeSelected();
        e.Settle();
        if (e.form->document().tree().count() != before - removed) state.SkipWithError("remove failed");
        state.ResumeTiming();
        e.form->document().undo();
        e.Settle();
        large = e.Selected();
        if (e.form->document().tree().count() != before || (state.range(1) != 0 && !e.form->treeEditor().isExpanded(large)))
            state.SkipWithError("the undo did not put the subtree back");
    }
    state.counters["nodes"] = static_cast<double>(removed);
}

void SelectNode(benchmark::State& state)
{
    Editor e(static_cast<int>(state.range(0)), state.range(1) != 0);
    TreeNode* pair[2] = {e.doc, e.doc->nextSibling() ? e.doc->nextSibling() : e.folder};
    // Two neighbouring rows, both on screen.
    controls(e.form).tree->scrollTo(e.form->document().model().indexOf(pair[0]), QAbstractItemView::PositionAtCenter);
    e.Settle();
    QPoint at[2];
    for (int i = 0; i < 2; ++i)
        at[i] = controls(e.form).tree->visualRect(e.form->document().model().indexOf(pair[i])).center();
    int i = 0;
    for (auto _ : state) {
        QTest::mouseClick(controls(e.form).tree->viewport(), Qt::LeftButton, {}, at[i]);
        e.Settle();
        i = 1 - i;
    }
    if (e.form->treeEditor().selectedNode() != pair[1 - i]) state.SkipWithError("the click did not select");
}

// The floor of a keystroke: the same key into a bare line edit in a shown window.
void BareLineEditKeystroke(benchmark::State& state)
{
    QLineEdit edit;
    edit.show();
    QCoreApplication::processEvents();
    bool add = true;
    for (auto _ : state) {
        QTest::keyClick(&edit, add ? Qt::Key_A : Qt::Key_Backspace);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        edit.repaint();
        add = !add;
    }
}

}  // namespace

BENCHMARK(BareLineEditKeystroke)->Unit(benchmark::kMillisecond);
BENCHMARK(CaptionKeystroke)->Apply(Args);
BENCHMARK(AddFolder)->Apply(Args);
BENCHMARK(UndoAddFolder)->Apply(Args);
BENCHMARK(RedoAddFolder)->Apply(Args);
BENCHMARK(RemoveSmallSubtree)->Apply(Args);
BENCHMARK(UndoRemoveSmallSubtree)->Apply(Args);
BENCHMARK(RedoRemoveSmallSubtree)->Apply(Args);
BENCHMARK(UndoRemoveLargeSubtree)->Apply(Args);
BENCHMARK(SelectNode)->Apply(Args);

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
