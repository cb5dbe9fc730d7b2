/*
 * Checks the tree model through its public edits: nodes are added, moved, renamed and removed,
 * then the result is compared with a one-line text of the whole tree. Signal spies and Qt's model
 * tester watch the same edits from a view's side, so both the stored tree and the notifications
 * about it are covered. Each test builds its own model, so the tests share no state and can run in
 * any order. Node pointers returned by the model drive the later steps, and a subtree move hands
 * back the pointer to go on with.
 */
#include "tree_model.h"
#include "byte_text.h"

#include <QAbstractItemModelTester>
#include <QIcon>
#include <QMimeData>
#include <QSignalSpy>
#include <QtTest>

using namespace dendrix;
using namespace dendrix::ui;

namespace {

// Only the link varies; the target and open state are "0" and the image name is empty, so tests
// that need other values spell the record out.
TMyRec Rec(const char* link)
{
    return TMyRec{link, "0", "0", ""};
}

// Captions of the tree in pre-order, each prefixed by its level: "0:r 1:a 2:a1".
QString Shape(const NodeTree& tree)
{
    QStringList out;
    tree.forEach([&](const TreeNode* n) { out << QString::number(n->level()) + ':' + ToQt(n->caption()); });
    return out.join(' ');
}

}  // namespace

class TreeModelTest : public QObject {
    Q_OBJECT
private slots:
    void editsPassTheModelTester();
    void editsAreFineGrained();
    void moveSubtreeHandsOverRecordsAndKeepsOrder();
    void refusedMovesChangeNothing();
    void deepChainMovesWithoutRecursion();
    void textsAndImages();
    void dragDataIsPrivate();
};

void TreeModelTest::editsPassTheModelTester()
{
    TreeModel model;
    // Attached while the model is still empty, so that every edit below is checked as it is
    // signalled; a broken model rule fails the test through QtTest.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    TreeNode* root = model.addNode(nullptr, "r", nkClosedFolder, Rec(""));
    TreeNode* a = model.addNode(root, "a", nkClosedFolder, Rec(""));
    TreeNode* b = model.addNode(root, "b", nkClosedFolder, Rec(""));
    TreeNode* d = model.addNode(root, "d", nkDocument, Rec(""));
    model.addNode(a, "a1", nkDocument, Rec(""));
    model.addNode(a, "a2", nkDocument, Rec(""));
    model.moveBefore(b, a);
    QCOMPARE(Shape(model.tree()), QString("0:r 1:b 1:a 2:a1 2:a2 1:d"));
    model.moveBefore(a, d);  // already right before d: nothing to do
    model.moveBefore(b, d);
    QCOMPARE(Shape(model.tree()), QString("0:r 1:a 2:a1 2:a2 1:b 1:d"));
    // The subtree becomes a child of b, so a1 and a2 go from level 2 to 3. Later steps use the
    // returned pointer, not a.
    TreeNode* moved = model.moveSubtree(a, b);
    QCOMPARE(Shape(model.tree()), QString("0:r 1:b 2:a 3:a1 3:a2 1:d"));
    model.setCaption(moved, "A");
    model.setImageIndex(moved, nkOpenFolder);
    // Takes a1 away; removing b then takes the renamed folder and a2 with it, which leaves only r
    // and d.
    model.removeNode(moved->child(0));
    model.removeNode(b);
    QCOMPARE(Shape(model.tree()), QString("0:r 1:d"));
    NodeTree other;
    other.addChild(other.addChild(nullptr, "x"), "y");
    model.replaceTree(std::move(other));
    QCOMPARE(Shape(model.tree()), QString("0:x 1:y"));
}

void TreeModelTest::editsAreFineGrained()
{
    TreeModel model;
    TreeNode* root = model.addNode(nullptr, "r", nkClosedFolder, Rec(""));
    TreeNode* a = model.addNode(root, "a", nkClosedFolder, Rec(""));
    TreeNode* d = model.addNode(root, "d", nkDocument, Rec(""));
    TreeNode* f = model.addNode(root, "f", nkClosedFolder, Rec(""));
    // The spies start after the setup, so its four insertions are not counted.
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    const QPersistentModelIndex followA = model.indexOf(a);
    model.moveBefore(f, d);  // the node object itself moves: indexes follow it
    QCOMPARE(moved.count(), 1);
    // Taken after the move, when the root's children are a, f, d and f is at row 1. Removing a
    // later shifts f to row 0, and this index has to follow it.
    const QPersistentModelIndex followF = model.indexOf(f);
    model.setCaption(a, "a!");
    // Counted before the record field is set, so this covers the caption change alone.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed[0][0].value<QModelIndex>(), QModelIndex(followA));
    model.setRecordField(a, TreeModel::Field::Link, "x.htm");
    QCOMPARE(a->link(), std::string("x.htm"));
    model.addNode(f, "f1", nkDocument, Rec(""));
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(inserted[0][0].value<QModelIndex>(), QModelIndex(followF));
    model.removeNode(a);
    QCOMPARE(removed.count(), 1);
    QVERIFY(!followA.isValid());
    QCOMPARE(TreeModel::nodeOf(followF), f);
    QCOMPARE(reset.count(), 0);
}

void TreeModelTest::moveSubtreeHandsOverRecordsAndKeepsOrder()
{
    TreeModel model;
    TreeNode* root = model.addNode(nullptr, "r", nkClosedFolder, Rec("r"));
    // The records differ from node to node and from the defaults, so a field lost or swapped in
    // the move shows up below.
    TreeNode* src = model.addNode(root, "src", nkOpenFolder, TMyRec{"s.htm", "0", "1", ""});
    model.addNode(src, "d1", nkDocument, TMyRec{"d1.htm", "1", "-1", "ftv2doc_3.gif"});
    TreeNode* sub = model.addNode(src, "sub", nkClosedFolder, Rec("sub"));
    model.addNode(sub, "d2", nkDocument, Rec("d2"));
    TreeNode* target = model.addNode(root, "t", nkClosedFolder, Rec("t"));

    TreeNode* copy = model.moveSubtree(src, target);
    QVERIFY(copy);
    QCOMPARE(Shape(model.tree()), QString("0:r 1:t 2:src 3:d1 3:sub 4:d2"));
    QCOMPARE(copy->imageIndex(), int(nkOpenFolder));
    QCOMPARE(copy->openState(), std::string("1"));
    const TMyRec d1 = copy->child(0)->recordValue();
    QCOMPARE(d1.Link, std::string("d1.htm"));
    QCOMPARE(d1.Target, std::string("1"));
    QCOMPARE(d1.ImageName, std::string("ftv2doc_3.gif"));
    QCOMPARE(copy->child(1)->child(0)->link(), std::string("d2"));
    // Still r, t, src, d1, sub and d2: nothing of the source is left behind or doubled.
    QCOMPARE(model.tree().count(), std::size_t(6));
}

void TreeModelTest::refusedMovesChangeNothing()
{
    TreeModel model;
    TreeNode* root = model.addNode(nullptr, "r", nkClosedFolder, Rec(""));
    TreeNode* a = model.addNode(root, "a", nkClosedFolder, Rec(""));
    TreeNode* a1 = model.addNode(a, "a1", nkDocument, Rec(""));
    QSignalSpy any(&model, &QAbstractItemModel::layoutChanged);
    QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    // Each of these four calls would put a node beside its own descendant, into itself or into its
    // own descendant, which would cut it off from the root in a loop.
    model.moveBefore(a, a1);
    model.moveBefore(root, a1);
    QCOMPARE(model.moveSubtree(a, a), nullptr);
    QCOMPARE(model.moveSubtree(root, a), nullptr);
    // Counts can't be negative, so a sum of zero means that none of the three signals came.
    QCOMPARE(moved.count() + inserted.count() + any.count(), 0);
    QCOMPARE(Shape(model.tree()), QString("0:r 1:a 2:a1"));
}

void TreeModelTest::deepChainMovesWithoutRecursion()
{
    // A file can bring a chain far deeper than any call stack would take one frame per level.
    TreeModel model;
    TreeNode* root = model.addNode(nullptr, "r", nkClosedFolder, Rec(""));
    TreeNode* target = model.addNode(root, "t", nkClosedFolder, Rec(""));
    TreeNode* chain = model.addNode(root, "c", nkClosedFolder, Rec("top"));
    TreeNode* deepest = chain;
    // The chain's top is at level 1 and its last node at 300001; under the target they become 2
    // and 300002. With the root, the target and the top, the tree holds 300003 nodes.
    for (int i = 0; i < 300000; ++i) deepest = model.addNode(deepest, "n", nkClosedFolder, Rec(""));
    model.setRecordField(deepest, TreeModel::Field::Link, "bottom");
    TreeNode* copy = model.moveSubtree(chain, target);
    QVERIFY(copy);
    QCOMPARE(model.tree().count(), std::size_t(300003));
    QCOMPARE(copy->level(), 2);
    TreeNode* n = copy;
    while (n->childCount()) n = n->child(0);
    QCOMPARE(n->level(), 300002);
    QCOMPARE(n->link(), std::string("bottom"));
    // Removing the root takes the whole chain down at once, so freeing nodes must not use a stack
    // frame per level either.
    model.removeNode(root);
    QVERIFY(model.tree().empty());
}

void TreeModelTest::textsAndImages()
{
    TreeModel model;
    // The length is given as 8 bytes. \xE9 and \xFF are not valid UTF-8 here, while \xC3\xA9 is,
    // so the text conversion must keep both kinds apart to give the same bytes back.
    const std::string bytes("Caf\xE9 \xFF\xC3\xA9", 8);  // Latin-1 bytes beside valid UTF-8
    TreeNode* root = model.addNode(nullptr, bytes, nkClosedFolder, Rec(""));
    TreeNode* doc = model.addNode(root, "d", nkDocument, Rec(""));
    TreeNode* odd = model.addNode(root, "o", 7, Rec(""));  // any value but 2 is a folder
    const QModelIndex index = model.indexOf(root);
    QCOMPARE(FromQt(model.data(index, Qt::DisplayRole).toString()), bytes);
    // Committing an editor without typing anything must leave the caption's bytes as they were.
    QVERIFY(model.setData(index, model.data(index, Qt::EditRole), Qt::EditRole));
    QCOMPARE(root->caption(), bytes);
    QVERIFY(model.flags(index) & Qt::ItemIsEditable);
    QVERIFY(model.flags(index) & Qt::ItemIsDragEnabled);
    const auto image = [&](const TreeNode* n) {
        // Icons can't be compared directly, so each is drawn at 16 by 22 with a pixel ratio of 1
        // and compared as an image.
        return model.data(model.indexOf(n), Qt::DecorationRole).value<QIcon>().pixmap(QSize(16, 22), 1.0);
    };
    QCOMPARE(image(root).size(), QSize(16, 22));
    QVERIFY(image(doc).toImage() != image(root).toImage());
    QCOMPARE(image(odd).toImage(), image(root).toImage());
    model.setImageIndex(root, nkOpenFolder);
    QVERIFY(image(root).toImage() != image(odd).toImage());
}

void TreeModelTest::dragDataIsPrivate()
{
    TreeModel model;
    TreeNode* root = model.addNode(nullptr, "r", nkClosedFolder, Rec(""));
    TreeNode* a = model.addNode(root, "a", nkClosedFolder, Rec(""));
    QCOMPARE(model.mimeTypes(), QStringList{TreeModel::kNodeMimeType});
    // The caller owns what mimeData() returns, hence the unique_ptr.
    std::unique_ptr<QMimeData> data(model.mimeData({model.indexOf(a)}));
    QVERIFY(data->hasFormat(TreeModel::kNodeMimeType));
    // With no text or URLs in the data, a program that accepts those gets nothing from a dragged
    // node.
    QVERIFY(!data->hasText() && !data->hasUrls());
    QMimeData foreign;
    foreign.setText("a");
    foreign.setUrls({QUrl("file:///etc/passwd")});
    // Row and column -1 with a valid parent mean a drop right on that item.
    QVERIFY(!model.canDropMimeData(&foreign, Qt::MoveAction, -1, -1, model.indexOf(root)));
    // Even our own type never drops through the model: the main window decides.
    QVERIFY(!model.dropMimeData(data.get(), Qt::MoveAction, -1, -1, model.indexOf(root)));
    QCOMPARE(Shape(model.tree()), QString("0:r 1:a"));
}

// The test class is declared in a .cpp file, so the generated moc code has to be included after
// it.
QTEST_MAIN(TreeModelTest)
#include "tree_model_test.moc"
