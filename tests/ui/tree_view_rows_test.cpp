// The tree's shown rows after rows are added, removed or moved: the view patches its row list
// in place, and must end up showing exactly what a fresh view of the same tree, laid out from
// scratch with the same folders open, shows.

#include "main_controls.h"
#include "main_window.h"
#include "node_tree_view.h"
#include "scripted_prompts.h"
#include "tree_model.h"
#include "window_helpers.h"

#include <QAccessible>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

#if DENDRIX_TREE_ROWS_IN_PLACE
#include <QtWidgets/private/qtreeview_p.h>
#endif

#include <functional>
#include <memory>

using namespace dendrix;
using namespace dendrix::ui;
using test::controls;

namespace {

// Every shown row, top to bottom, as the view answers for it: its index (row and node), its
// indentation, its place and whether it is open.
QStringList ShownRows(QTreeView& view)
{
    QStringList rows;
    // In an empty tree the first index is invalid: the loop never runs and the list holds the
    // scroll range alone. That is what the "remove everything" case compares.
    const QModelIndex first = view.model()->index(0, 0);
    // Heights are taken relative to the first row, so a view that has been scrolled still compares
    // equal to a fresh one at the top.
    const int top = view.visualRect(first).top();  // also runs a pending layout
    for (QModelIndex i = first; i.isValid(); i = view.indexBelow(i)) {
        const QRect rect = view.visualRect(i);
        rows << QStringLiteral("%1 row=%2 x=%3 y=%4%5")
                    .arg(i.data().toString())
                    .arg(i.row())
                    .arg(rect.x())
                    .arg(rect.y() - top)
                    .arg(view.isExpanded(i) ? QStringLiteral(" open") : QString());
    }
    // The range follows from the total row height and the viewport height, so a wrong row count
    // shows up here too.
    rows << QStringLiteral("scroll range %1").arg(view.verticalScrollBar()->maximum());
    return rows;
}

#if DENDRIX_TREE_ROWS_IN_PLACE
QTreeViewPrivate& Private(QTreeView& view)
{
    // QObjectPrivate::get returns the view's d-pointer as its base type; for a QTreeView the
    // object behind it is a QTreeViewPrivate, which makes the downcast valid.
    return *static_cast<QTreeViewPrivate*>(QObjectPrivate::get(&view));
}

// The row list itself, every field QTreeView's own layout fills in.
QStringList RowList(QTreeView& view)
{
    // Reads viewItems as they stand and starts no layout, so run ShownRows on the same view first.
    QStringList rows;
    // parentItem is a position in this list and total counts the shown rows below an item, so one
    // new row changes other rows as well. In the fixture AB is at 3 and its children have parent
    // 3. Put a closed N in front of it and AB is at 4, its children must say 4, and the totals of
    // A and r go from 5 to 6 and from 9 to 10.
    for (const QTreeViewItem& item : Private(view).viewItems)
        rows << QStringLiteral("%1 row=%2 parent=%3 level=%4 total=%5 open=%6 children=%7 more=%8")
                    .arg(item.index.data().toString())
                    .arg(item.index.row())
                    .arg(item.parentItem)
                    .arg(item.level)
                    .arg(item.total)
                    .arg(item.expanded)
                    .arg(item.hasChildren)
                    .arg(item.hasMoreSiblings);
    return rows;
}

bool LayoutPending(QTreeView& view)
{
    // Set by Qt while a full layout is posted but has not run. Reading it runs nothing, whereas
    // visualRect would run the layout and clear it, so ask before calling ShownRows.
    return Private(view).delayedPendingLayout;
}
#endif

// A plain QTreeView over the same model, shaped like `view`, with the same folders open,
// laid out once from scratch.
std::unique_ptr<QTreeView> FreshView(QTreeView& view, const TreeModel& model)
{
    auto fresh = std::make_unique<QTreeView>();
    fresh->setHeaderHidden(true);
    fresh->setUniformRowHeights(view.uniformRowHeights());
    fresh->setIndentation(view.indentation());
    fresh->setRootIsDecorated(view.rootIsDecorated());
    fresh->setIconSize(view.iconSize());
    // setItemDelegate takes no ownership: the delegate still belongs to `view`, so the fresh view
    // must be destroyed before `view` is.
    fresh->setItemDelegate(view.itemDelegate());
    fresh->header()->setStretchLastSection(false);
    fresh->setModel(const_cast<TreeModel*>(&model));
    fresh->resize(view.size());
    // Walks the whole tree, not just the shown rows, so a folder that is open inside a closed one,
    // such as C1 in C, is copied as well.
    model.tree().forEach([&](TreeNode* node) {
        const QModelIndex index = model.indexOf(node);
        if (view.isExpanded(index)) fresh->expand(index);
    });
    fresh->show();
    return fresh;
}

// Compares the view with a fresh one; inside a test function only (QCOMPARE returns).
void CheckRows(QTreeView& view, const TreeModel& model)
{
    const std::unique_ptr<QTreeView> fresh = FreshView(view, model);
    // ShownRows must come first: it runs a layout still pending in either view, and RowList then
    // reads finished lists.
    QCOMPARE(ShownRows(view), ShownRows(*fresh));
#if DENDRIX_TREE_ROWS_IN_PLACE
    QCOMPARE(RowList(view), RowList(*fresh));
#endif
}

// r (open) > A (open) > A1, AB (open) > AB1, AB2; A > AC (closed) > AC1; r > B (open, empty);
// r > C (closed) > C1 (open, hidden) > C11; r > D.
struct Fixture {
    // Declared before the view, so the view is destroyed first and never outlives its model.
    TreeModel model;
    NodeTreeView view;

    Fixture()
    {
        TreeNode* r = add(nullptr, "r");
        TreeNode* a = add(r, "A");
        add(a, "A1", nkDocument);
        TreeNode* ab = add(a, "AB");
        add(ab, "AB1", nkDocument);
        add(ab, "AB2", nkDocument);
        add(add(a, "AC"), "AC1", nkDocument);
        TreeNode* b = add(r, "B");
        TreeNode* c1 = add(add(r, "C"), "C1");
        add(c1, "C11", nkDocument);
        add(r, "D", nkDocument);
        view.setModel(&model);
        view.setHeaderHidden(true);
        view.setUniformRowHeights(true);
        view.setIndentation(19);
        view.setRootIsDecorated(false);
        view.resize(300, 200);
        // C is left out while C1 inside it is opened: an open state without a shown row, which the
        // edits must not lose.
        for (TreeNode* open : {r, a, ab, b, c1}) view.expand(model.indexOf(open));
        view.show();
        view.visualRect(model.indexOf(r));  // laid out: every later edit is patched in
    }
    TreeNode* add(TreeNode* parent, const char* caption, std::int32_t image = nkClosedFolder)
    {
        return model.addNode(parent, caption, image, image == nkDocument ? DocumentRecord() : FolderRecord());
    }
    TreeNode* operator[](const char* caption) const { return test::FindCaption(model.tree(), caption); }
    Subtree twoLevels() const
    {
        // The first field is the depth below the insertion point, and a parent comes before its
        // children: N holds N1 and N2, and N2 holds N21.
        return {{0, "N", nkClosedFolder, "", "", "", ""},
                {1, "N1", nkDocument, "", "", "", ""},
                {1, "N2", nkClosedFolder, "", "", "", ""},
                {2, "N21", nkDocument, "", "", "", ""}};
    }
};

using Edit = std::function<void(Fixture&)>;

// What a screen reader is told of each row: its name and whether it opens and is open.
QStringList AccessibleRows(QTreeView& view)
{
    QStringList rows;
    QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(&view);
    if (!tree || tree->role() != QAccessible::Tree || !tree->tableInterface()) return {"not a tree"};
    QAccessibleTableInterface* table = tree->tableInterface();
    for (int row = 0; row < table->rowCount(); ++row) {
        QAccessibleInterface* cell = table->cellAt(row, 0);
        const QAccessible::State state = cell->state();
        rows << cell->text(QAccessible::Name) +
                    (state.expandable ? (state.expanded ? " open" : " closed") : "");
    }
    return rows;
}

}  // namespace

// Lets QtTest carry an Edit in a data column. The macro specialises a template of the global
// namespace, so it has to stand outside the unnamed one.
Q_DECLARE_METATYPE(Edit)

class TreeViewRowsTest : public QObject {
    Q_OBJECT
private slots:
    void modelEdits_data();
    void modelEdits();
    void editorCommands();
    void accessibleRows();
};

void TreeViewRowsTest::modelEdits_data()
{
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<bool>("patched");  // false: QTreeView's own full layout is expected
    // The helpers return edits that look their nodes up by caption when they run, because the
    // table is filled before the Fixture of a case exists.
    const auto add = [](const char* to) { return Edit([to](Fixture& f) { f.add(f[to], "new"); }); };
    const auto insert = [](const char* to, int row) {
        return Edit([to, row](Fixture& f) { f.model.insertSubtree(f[to], row, f.twoLevels()); });
    };
    const auto remove = [](const char* what) {
        return Edit([what](Fixture& f) { f.model.removeNode(f[what]); });
    };
    QTest::newRow("append to an open folder") << add("A") << true;
    // B is open but empty, so its `children` field must flip and the new row shows at once.
    QTest::newRow("first child of an open empty folder") << add("B") << true;
    QTest::newRow("into a closed folder") << add("AC") << true;
    QTest::newRow("into a folder inside a closed one") << add("C1") << true;
    // r was the last top-level row; now a sibling follows it, so its `more` field must be set.
    QTest::newRow("a second top-level node") << Edit([](Fixture& f) { f.add(nullptr, "top"); }) << true;
    QTest::newRow("subtree first in the root") << insert("r", 0) << true;
    QTest::newRow("subtree between open folders") << insert("A", 1) << true;
    QTest::newRow("subtree last in an open folder") << insert("AB", 2) << true;
    // One insertion of 81 nodes: M, forty folders and a page in each. The two expands after it
    // must leave the layout pending for the expected false to hold. Once laid out, the list has 52
    // rows: ten from the fixture, M, its forty folders and the page in M7.
    QTest::newRow("subtree of many folders, laid out whole") << Edit([](Fixture& f) {
        Subtree many{{0, "M", nkClosedFolder, "", "", "", ""}};
        for (int i = 0; i < 40; ++i) {
            many.push_back({1, "M" + std::to_string(i), nkClosedFolder, "", "", "", ""});
            many.push_back({2, "page", nkDocument, "", "", "", ""});
        }
        f.model.insertSubtree(f["A"], 1, many);
        f.view.expand(f.model.indexOf(f["M"]));
        f.view.expand(f.model.indexOf(f["M7"]));
    }) << false;
    // Takes out positions 3 to 5. AC moves from position 6 to 3 and from row 2 to 1, and the
    // totals of A and r fall by three, to 2 and 6.
    QTest::newRow("remove an open subtree in the middle") << remove("AB") << true;
    QTest::newRow("remove a first row") << remove("A1") << true;
    QTest::newRow("remove the last row") << remove("D") << true;
    QTest::newRow("remove the last child of an open folder") << Edit([](Fixture& f) {
        f.model.removeNode(f["AB1"]);
        f.model.removeNode(f["AB2"]);
    }) << true;
    QTest::newRow("remove from a closed folder") << remove("AC1") << true;
    QTest::newRow("remove inside a closed folder") << remove("C11") << true;
    QTest::newRow("remove a folder holding the open one") << remove("A") << true;
    QTest::newRow("remove everything") << remove("r") << true;
    // The one move that stays under its parent, and the one expected to end in a full layout; the
    // two below change the parent and are expected to be patched.
    QTest::newRow("move among siblings")
        << Edit([](Fixture& f) { f.model.moveBefore(f["AB"], f["A1"]); }) << false;
    QTest::newRow("move into another folder")
        << Edit([](Fixture& f) { f.model.moveSubtree(f["AB"], f["B"]); }) << true;
    QTest::newRow("move to the end of the top level")
        << Edit([](Fixture& f) { f.model.moveTo(f["AB"], nullptr, 1); }) << true;
    // Each edit works on the list the one before it left, so a small error would carry on. N goes
    // between A and B; collapsing A hides AB, so AB3 adds no row. What is left is r, A, N, N2,
    // N21, N22, C and D, eight rows.
    QTest::newRow("edits one after another") << Edit([](Fixture& f) {
        f.model.insertSubtree(f["r"], 1, f.twoLevels());
        f.view.expand(f.model.indexOf(f["N"]));
        f.model.removeNode(f["A1"]);
        f.add(f["N2"], "N22");
        f.view.expand(f.model.indexOf(f["N2"]));
        f.model.removeNode(f["N1"]);
        f.view.collapse(f.model.indexOf(f["A"]));
        f.add(f["AB"], "AB3");
        f.model.removeNode(f["B"]);
    }) << true;
}

void TreeViewRowsTest::modelEdits()
{
    QFETCH(Edit, edit);
    QFETCH(bool, patched);
    Fixture f;
    edit(f);
#if DENDRIX_TREE_ROWS_IN_PLACE
    // Without this, every case would pass on QTreeView's own layout alone.
    QCOMPARE(!LayoutPending(f.view), patched);
#else
    Q_UNUSED(patched);
#endif
    CheckRows(f.view, f.model);
}

void TreeViewRowsTest::editorCommands()
{
    QTemporaryDir dir;
    test::ScriptedPrompts prompts;
    MainWindow form(prompts, dir.path() + "/");
    Fixture shape;  // the same tree, copied into the editor with the same folders open
    form.document().model().insertSubtree(nullptr, 0, CaptureSubtree(shape["r"]));
    for (const char* open : {"r", "A", "AB", "C1"}) form.treeEditor().expandNode(test::FindCaption(form.document().tree(), open));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Looked up again at each use, so no step holds a node pointer from before a removal or an
    // undo.
    const auto node = [&](const char* caption) { return test::FindCaption(form.document().tree(), caption); };
    // The order matters, as each step starts from the tree the one before it left. The drop needs
    // AB back from "undo it again", and C11 is the last child of C1 only once the drop is undone.
    const std::vector<std::pair<const char*, std::function<void()>>> steps{
        {"add folder",
         [&] {
             form.treeEditor().selectNode(node("AB"));
             form.treeEditor().addFolder();
         }},
        {"add document",
         [&] {
             form.treeEditor().selectNode(node("A"));
             form.treeEditor().addDocument();
         }},
        {"remove an open subtree",
         [&] {
             form.treeEditor().selectNode(node("A"));
             form.treeEditor().removeSelected();
         }},
        {"undo the remove", [&] { form.document().undo(); }},
        {"redo the remove", [&] { form.document().redo(); }},
        {"undo it again", [&] { form.document().undo(); }},
        {"move down",
         [&] {
             form.treeEditor().selectNode(node("A1"));
             form.treeEditor().moveSelected(1);
         }},
        {"undo the move", [&] { form.document().undo(); }},
        {"drop into a folder", [&] { form.treeEditor().drop(node("AB"), node("C1")); }},
        {"undo the drop", [&] { form.document().undo(); }},
        {"remove the last child",
         [&] {
             form.treeEditor().selectNode(node("C11"));
             form.treeEditor().removeSelected();
         }},
        {"undo every step",
         [&] {
             while (form.document().undoStack().canUndo()) form.document().undo();
         }},
        {"redo every step",
         [&] {
             while (form.document().undoStack().canRedo()) form.document().redo();
         }},
    };
    for (const auto& [name, step] : steps) {
        step();
        QCoreApplication::processEvents();
        const std::unique_ptr<QTreeView> fresh = FreshView(*controls(&form).tree, form.document().model());
        const QStringList shown = ShownRows(*controls(&form).tree);
        // QCOMPARE does not know the step; the warning names it before the test function returns.
        if (shown != ShownRows(*fresh)) qWarning("after step: %s", name);
        QCOMPARE(shown, ShownRows(*fresh));
#if DENDRIX_TREE_ROWS_IN_PLACE
        const QStringList rows = RowList(*controls(&form).tree);
        if (rows != RowList(*fresh)) qWarning("after step: %s", name);
        QCOMPARE(rows, RowList(*fresh));
#endif
    }
}

void TreeViewRowsTest::accessibleRows()
{
    // As with a screen reader running: the view reports its changes, and the accessible tree
    // follows them.
    QAccessible::setActive(true);
    Fixture f;
    QVERIFY(AccessibleRows(f.view).contains("AB open"));  // read once, as a reader would
    f.model.insertSubtree(f["A"], 1, f.twoLevels());
    f.view.expand(f.model.indexOf(f["N"]));
    f.model.removeNode(f["AB1"]);
    f.model.removeNode(f["D"]);
    const std::unique_ptr<QTreeView> fresh = FreshView(f.view, f.model);
    QCoreApplication::processEvents();  // a reader reads once the view's posted layout has run
    const QStringList rows = AccessibleRows(f.view);
    // Fixed expectations beside the comparison: two views wrong in the same way would still be
    // equal.
    QVERIFY(rows.contains("N open") && rows.contains("N2 closed") && !rows.contains("D"));
    QCOMPARE(rows, AccessibleRows(*fresh));
    QAccessible::setActive(false);
}

QTEST_MAIN(TreeViewRowsTest)
#include "tree_view_rows_test.moc"
