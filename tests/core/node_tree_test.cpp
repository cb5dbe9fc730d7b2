#include "node_tree.h"
#include "open_folders.h"
#include "project_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace dendrix;

namespace {

// Pre-order captions, for comparing shapes at a glance.
std::string Shape(const NodeTree& tree)
{
    std::string out;
    tree.forEach([&](TreeNode* n) {
        out += std::string(static_cast<std::size_t>(n->level()), '.') + std::string(n->caption()) + ' ';
    });
    return out;
}

}  // namespace

TEST(NodeTree, AbsoluteIndexIsPreOrderAcrossTopLevelNodes)
{
    NodeTree t;
    auto* root = t.addChild(nullptr, "r");
    auto* a = t.addChild(root, "a");
    t.addChild(a, "a1");
    auto* b = t.addChild(root, "b");
    auto* second = t.addChild(nullptr, "second");
    ASSERT_EQ(t.count(), 5u);
    EXPECT_EQ(Shape(t), "r .a ..a1 .b second ");
    EXPECT_EQ(t.absoluteIndex(b), 3u);
    EXPECT_EQ(t.nodeAt(4), second);
    EXPECT_EQ(t.nodeAt(5), nullptr);
    EXPECT_EQ(b->level(), 1);
    EXPECT_EQ(a->nextSibling(), b);
    EXPECT_EQ(b->nextSibling(), nullptr);
    EXPECT_EQ(root->nextSibling(), second);
}

TEST(NodeTree, MoveSubtreeHandsRecordsOverAndKeepsOrder)
{
    NodeTree t;
    auto* root = t.addChild(nullptr, "r");
    auto* f = t.addChild(root, "f");
    auto* g = t.addChild(root, "g");
    auto* d = t.addChild(f, "d");
    d->setImageIndex(nkDocument);
    d->setRecord(TMyRec{"x.html", "1", "-1", "ftv2doc_1.gif"});
    t.addChild(f, "e");

    TreeNode* moved = t.MoveSubtree(f, g);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(Shape(t), "r .g ..f ...d ...e ");
    TreeNode* d2 = moved->child(0);
    EXPECT_EQ(d2->link(), "x.html");
    EXPECT_EQ(d2->target(), "1");
    EXPECT_EQ(d2->openState(), "-1");
    EXPECT_EQ(d2->imageName(), "ftv2doc_1.gif");
    EXPECT_EQ(d2->imageIndex(), nkDocument);
    EXPECT_EQ(t.count(), 5u);

    // No move may put a node inside its own subtree, itself included.
    EXPECT_EQ(t.MoveSubtree(g, moved), nullptr);
    EXPECT_EQ(t.MoveSubtree(g, g), nullptr);
    EXPECT_EQ(Shape(t), "r .g ..f ...d ...e ");
}

// Each field of the list names its own text everywhere: in the record value, in the node,
// and through a copy of the whole record, with none quietly standing in for another.
TEST(NodeTree, EveryRecordFieldIsItsOwnText)
{
    NodeTree t;
    TreeNode* node = t.addChild(nullptr, "caption");
    TMyRec record;
    for (RecordField field : kRecordFields) record.text(field) = RecordFieldName(field);
    EXPECT_EQ(record.Link, "Link");
    EXPECT_EQ(record.Target, "Target");
    EXPECT_EQ(record.OpenState, "OpenState");
    EXPECT_EQ(record.ImageName, "ImageName");
    node->setRecord(record);
    EXPECT_EQ(node->link(), "Link");
    EXPECT_EQ(node->target(), "Target");
    EXPECT_EQ(node->openState(), "OpenState");
    EXPECT_EQ(node->imageName(), "ImageName");
    EXPECT_EQ(node->caption(), "caption");
    const TMyRec back = node->recordValue();
    for (RecordField field : kRecordFields) EXPECT_EQ(back.text(field), RecordFieldName(field));
}

TEST(NodeTree, MoveBeforeAndRemove)
{
    NodeTree t;
    auto* root = t.addChild(nullptr, "r");
    auto* a = t.addChild(root, "a");
    auto* b = t.addChild(root, "b");
    auto* c = t.addChild(b, "c");
    t.moveBefore(c, a);
    EXPECT_EQ(Shape(t), "r .c .a .b ");
    t.moveBefore(root, c);  // inside its own subtree: refused
    EXPECT_EQ(Shape(t), "r .c .a .b ");
    t.remove(a);
    EXPECT_EQ(Shape(t), "r .c .b ");
    EXPECT_EQ(b->row(), 1);
    t.remove(root);
    EXPECT_TRUE(t.empty());
}

TEST(NodeTree, DeepChainsNeedNoRecursion)
{
    NodeTree t;
    TreeNode* n = t.addChild(nullptr, "0");
    TreeNode* top = n;
    constexpr int depth = 200000;
    for (int i = 1; i < depth; ++i) n = t.addChild(n, "n");
    TreeNode* target = t.addChild(nullptr, "target");
    EXPECT_EQ(t.absoluteIndex(target), static_cast<std::size_t>(depth));
    ASSERT_NE(t.MoveSubtree(top, target), nullptr);
    EXPECT_EQ(t.count(), static_cast<std::size_t>(depth) + 1);
    NodeTree moved(std::move(t));
    EXPECT_EQ(moved.count(), static_cast<std::size_t>(depth) + 1);
    EXPECT_EQ(moved.root()->caption(), "target");
}

namespace {

// After any mix of edits, the pre-order table (kept up incrementally for appends at the end)
// must agree with a fresh walk of the tree, and every node must still carry its own texts:
// a node's link is always "L" and its caption, whatever moved or was renamed.
void EditAtRandom(NodeTree& t, unsigned seed)
{
    std::mt19937 rng(seed);
    std::vector<TreeNode*> walk;
    auto reference = [&] {
        walk.clear();
        std::vector<TreeNode*> stack(t.topLevel().rbegin(), t.topLevel().rend());
        while (!stack.empty()) {
            TreeNode* n = stack.back();
            stack.pop_back();
            walk.push_back(n);
            stack.insert(stack.end(), n->children().rbegin(), n->children().rend());
        }
    };
    int made = 0;
    auto add = [&](TreeNode* node) {
        node->setLink("L" + std::string(node->caption()));
        return node;
    };
    for (int step = 0; step < 3000; ++step) {
        const std::size_t count = t.count();
        TreeNode* some = count ? t.nodeAt(rng() % count) : nullptr;
        const std::string caption = "n" + std::to_string(++made);
        switch (count < 5 ? 0 : rng() % 7) {
            case 0:
            case 1:
                add(t.addChild(rng() % 4 ? some : nullptr, caption));
                break;
            case 2:
                add(t.addChild(t.nodeAt(count - 1)->parent(), caption));
                break;
            case 3:
                add(t.insertChild(some, some->childCount() ? static_cast<int>(rng() % some->childCount()) : 0,
                                  caption));
                break;
            case 4:
                if (rng() % 3 == 0) t.remove(some);
                break;
            case 5:
                t.MoveSubtree(some, t.nodeAt(rng() % count));
                break;
            case 6:
                some->setCaption(caption);
                add(some);
                break;
        }
        reference();
        ASSERT_EQ(walk.size(), t.count());
        for (std::size_t i = 0; i < walk.size(); ++i) {
            ASSERT_EQ(t.nodeAt(i), walk[i]) << "step " << step;
            ASSERT_EQ(t.absoluteIndex(walk[i]), i);
            ASSERT_EQ(walk[i]->link(), "L" + std::string(walk[i]->caption())) << "step " << step;
            if (walk[i]->parent()) {
                ASSERT_EQ(walk[i]->parent()->child(walk[i]->row()), walk[i]);
            }
        }
    }
}

}  // namespace

TEST(NodeTree, PreOrderTableAndTextsStayTrueUnderRandomEdits)
{
    NodeTree t;
    EditAtRandom(t, 11);
}

// A tree read from a file keeps its nodes, child lists and texts in shared blocks; edits
// must take them over exactly as they do the ones of a tree built node by node.
TEST(NodeTree, TreeReadFromAFileTakesEditsLikeABuiltOne)
{
    NodeTree built;
    std::mt19937 rng(5);
    std::vector<TreeNode*> folders{built.addChild(nullptr, "root")};
    for (int i = 0; i < 300; ++i) {
        TreeNode* n = built.addChild(folders[rng() % folders.size()], "f" + std::to_string(i));
        if (rng() % 4 == 0) folders.push_back(n);
    }
    built.forEach([](TreeNode* n) { n->setLink("L" + std::string(n->caption())); });
    Project read;
    ASSERT_EQ(ReadProjectText(WriteProjectText(built, {}), read), ReadStatus::Ok);
    ASSERT_EQ(read.tree.count(), built.count());
    EditAtRandom(read.tree, 12);
}

TEST(NodeTree, TextsStayRightWhileTheStoreCompactsItself)
{
    NodeTree t;
    TreeNode* root = t.addChild(nullptr, "root");
    std::vector<TreeNode*> nodes;
    for (int i = 0; i < 50; ++i) {
        nodes.push_back(t.addChild(root, "c" + std::to_string(i)));
        nodes.back()->setLink("L" + std::to_string(i));
    }
    // 300 MiB of image names, of which 50 MiB stay live: replaced ones must not pile up.
    const std::string big(std::size_t(1) << 20, 'x');
    std::size_t most = 0;
    for (int i = 0; i < 300; ++i) {
        nodes[static_cast<std::size_t>(i % 50)]->setImageName(big + std::to_string(i));
        most = std::max(most, t.textBytes());
    }
    EXPECT_LE(most, std::size_t(150) << 20);
    for (int i = 0; i < 50; ++i) {
        const TreeNode* n = nodes[static_cast<std::size_t>(i)];
        EXPECT_EQ(n->caption(), "c" + std::to_string(i));
        EXPECT_EQ(n->link(), "L" + std::to_string(i));
        EXPECT_EQ(n->imageName(), big + std::to_string(250 + i));
    }
}

TEST(NodeTree, ATextOfTheSameTreeIsReferredToNotCopied)
{
    NodeTree t;
    TreeNode* a = t.addChild(nullptr, "a");
    TreeNode* b = t.addChild(a, "b");
    a->setLink(std::string(1000, 'l'));
    const std::size_t bytes = t.textBytes();
    b->setLink(a->link());
    b->setCaption(a->link().substr(10, 5));
    EXPECT_EQ(t.textBytes(), bytes);
    EXPECT_EQ(b->link().data(), a->link().data());
    EXPECT_EQ(b->caption(), "lllll");
    // A node's copy shares its caption; the record moves over.
    TreeNode* copy = t.CopySubtree(b, a);
    EXPECT_EQ(copy->caption().data(), b->caption().data());
    EXPECT_EQ(copy->link(), std::string(1000, 'l'));
    EXPECT_EQ(b->link(), "");
    EXPECT_EQ(t.textBytes(), bytes);
}

TEST(NodeTree, AMovedTreeKeepsItsTextsAndTheOldOneStaysUsable)
{
    NodeTree a;
    TreeNode* root = a.addChild(nullptr, "root");
    a.addChild(root, "child")->setRecord(TMyRec{"c.htm", "1", "-1", "i.gif"});
    const std::uint64_t revision = a.revision();
    NodeTree b(std::move(a));
    ASSERT_EQ(b.count(), 2u);
    EXPECT_EQ(b.nodeAt(1)->caption(), "child");
    EXPECT_EQ(b.nodeAt(1)->imageName(), "i.gif");
    EXPECT_GT(b.revision(), revision);  // views of the old tree see a change
    EXPECT_TRUE(a.empty());
    a.addChild(nullptr, "again")->setLink("x");
    EXPECT_EQ(a.root()->link(), "x");
    b = std::move(a);
    EXPECT_EQ(b.count(), 1u);
    EXPECT_EQ(b.root()->caption(), "again");
}

TEST(NodeTree, FoldersOpenAtStartAreTheMarkedOnesAndTheirAncestors)
{
    // r
    //   a            folder
    //     a1         folder, marked
    //       a11      folder
    //   b            folder, marked, childless
    //   d            document with a child (only a file makes one)
    //     d1         folder, marked
    //   m            document marked: opens nothing
    // second         top level, marked
    NodeTree t;
    auto mark = [](TreeNode* n) {
        n->setOpenState("1");
        return n;
    };
    auto* root = mark(t.addChild(nullptr, "r"));
    auto* a = t.addChild(root, "a");
    t.addChild(mark(t.addChild(a, "a1")), "a11");
    mark(t.addChild(root, "b"));
    auto* d = t.addChild(root, "d");
    d->setImageIndex(nkDocument);
    mark(t.addChild(d, "d1"));
    mark(t.addChild(root, "m"))->setImageIndex(nkDocument);
    mark(t.addChild(nullptr, "second"));
    // A state is "1" exactly, nothing else.
    t.addChild(root, "x")->setOpenState("01");

    EXPECT_EQ(FoldersOpenAtStart(t), (std::vector<char>{0, 1, 1, 0, 1, 1, 1, 0, 0, 1}));
    EXPECT_TRUE(FoldersOpenAtStart(NodeTree{}).empty());
}
