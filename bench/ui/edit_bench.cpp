// Editing commands on a large tree, each timed with the view's own work (layout, repaint)
// that follows it. The same commands on a ten-node tree are the floor of the same run.
//   QT_QPA_PLATFORM=offscreen bench/ui/ui_edit_bench
// Arguments of every case: node count, and 1 when every folder is open (the worst case for
// the view) or 0 when only the root and the path to the edited node are.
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

namespace {

// root > folders > subfolders > documents, about `count` nodes in all.
NodeTree MakeTree(int count)
{
    NodeTree tree;
    TreeNode* root = tree.addChild(nullptr, "Root Folder");
    root->setRecord(FolderRecord());
    const int folders = count >= 1000 ? 100 : 1;
    const int subfolders = count >= 1000 ? 10 : 1;
    const int docs = std::max(1, (count - 1 - folders - folders * subfolders) / (folders * subfolders));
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

struct Editor {
    test::ScriptedPrompts prompts;
    std::unique_ptr<TForm1> form;
    TreeNode* folder = nullptr;  // a section in the middle of the tree
    TreeNode* doc = nullptr;     // a page in it

    Editor(int count, bool allOpen)
    {
        form = std::make_unique<TForm1>(prompts, QCoreApplication::applicationDirPath() + "/");
        form->treeModel().replaceTree(MakeTree(count));
        const NodeTree& tree = form->tree();
        TreeNode* root = tree.root();
        folder = root->child(root->childCount() / 2);
        folder = folder->child(folder->childCount() / 2);
        doc = folder->child(folder->childCount() / 2);
        if (allOpen) {
            form->Tree2->expandAll();
        } else {
            form->expandNode(root);
            form->expandNode(folder->parent());
            form->expandNode(folder);
        }
        form->show();
        Settle();
        form->selectNode(doc);
        form->ShowNodeProperties(doc);
        Settle();
    }
    static void Settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
};

void Args(benchmark::internal::Benchmark* b)
{
    b->Args({10, 0})->Args({100000, 0})->Args({100000, 1})->Unit(benchmark::kMillisecond);
}

void CaptionKeystroke(benchmark::State& state)
{
    Editor e(static_cast<int>(state.range(0)), state.range(1) != 0);
    e.form->txtCaption->end(false);
    bool add = true;
    for (auto _ : state) {
        QTest::keyClick(e.form->txtCaption, add ? Qt::Key_A : Qt::Key_Backspace);
        Editor::Settle();
        add = !add;
    }
    if (e.doc->caption().size() > 8) state.SkipWithError("the keystrokes did not reach the node");
}

void AddFolder(benchmark::State& state)
{
    Editor e(static_cast<int>(state.range(0)), state.range(1) != 0);
    for (auto _ : state) {
        e.form->selectNode(e.folder);
        e.form->btnAddFolderClick();
        Editor::Settle();
        state.PauseTiming();
        e.form->treeModel().removeNode(e.folder->child(e.folder->childCount() - 1));
        Editor::Settle();
        state.ResumeTiming();
    }
}

void RemoveSmallSubtree(benchmark::State& state)
{
    Editor e(static_cast<int>(state.range(0)), state.range(1) != 0);
    for (auto _ : state) {
        state.PauseTiming();
        TreeNode* sub = e.form->treeModel().addNode(e.folder, "doomed", nkClosedFolder, FolderRecord());
        for (int i = 0; i < 5; ++i) e.form->treeModel().addNode(sub, "d", nkDocument, DocumentRecord());
        e.form->selectNode(sub);
        Editor::Settle();
        const std::size_t before = e.form->tree().count();
        state.ResumeTiming();
        e.form->btnRemoveClick(e.form->btnRemove);
        Editor::Settle();
        if (e.form->tree().count() != before - 6) state.SkipWithError("remove failed");
    }
}

void SelectNode(benchmark::State& state)
{
    Editor e(static_cast<int>(state.range(0)), state.range(1) != 0);
    TreeNode* pair[2] = {e.doc, e.doc->nextSibling() ? e.doc->nextSibling() : e.folder};
    // Two neighbouring rows, both on screen.
    e.form->Tree2->scrollTo(e.form->treeModel().indexOf(pair[0]), QAbstractItemView::PositionAtCenter);
    Editor::Settle();
    QPoint at[2];
    for (int i = 0; i < 2; ++i)
        at[i] = e.form->Tree2->visualRect(e.form->treeModel().indexOf(pair[i])).center();
    int i = 0;
    for (auto _ : state) {
        QTest::mouseClick(e.form->Tree2->viewport(), Qt::LeftButton, {}, at[i]);
        Editor::Settle();
        i = 1 - i;
    }
    if (e.form->selectedNode() != pair[1 - i]) state.SkipWithError("the click did not select");
}

// The floor of a keystroke: the same key into a bare line edit in a shown window.
void BareLineEditKeystroke(benchmark::State& state)
{
    QLineEdit edit;
    edit.show();
    Editor::Settle();
    bool add = true;
    for (auto _ : state) {
        QTest::keyClick(&edit, add ? Qt::Key_A : Qt::Key_Backspace);
        Editor::Settle();
        add = !add;
    }
}

}  // namespace

BENCHMARK(BareLineEditKeystroke)->Unit(benchmark::kMillisecond);
BENCHMARK(CaptionKeystroke)->Apply(Args);
BENCHMARK(AddFolder)->Apply(Args);
BENCHMARK(RemoveSmallSubtree)->Apply(Args);
BENCHMARK(SelectNode)->Apply(Args);

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
