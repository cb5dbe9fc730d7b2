#include "node_tree.h"
#include "open_folders.h"

#include <gtest/gtest.h>

#include <random>

using namespace dendrix;

namespace {

// Pre-order captions, for comparing shapes at a glance.
std::string Shape(const NodeTree& tree)
{
    std::string out;
    tree.forEach([&](TreeNode* n) {
        out += std::string(static_cast<std::size_t>(n->level()), '.') + n->caption() + ' ';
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
    d->record() = TMyRec{"x.html", "1", "-1", "ftv2doc_1.gif"};
    const TMyRec* recordBefore = &d->record();
    t.addChild(f, "e");

    TreeNode* moved = t.MoveSubtree(f, g);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(Shape(t), "r .g ..f ...d ...e ");
    TreeNode* d2 = moved->child(0);
    EXPECT_EQ(&d2->record(), recordBefore);  // the same record object, not a copy
    EXPECT_EQ(d2->record().ImageName, "ftv2doc_1.gif");
    EXPECT_EQ(d2->imageIndex(), nkDocument);
    EXPECT_EQ(t.count(), 5u);

    // No move may put a node inside its own subtree, itself included.
    EXPECT_EQ(t.MoveSubtree(g, moved), nullptr);
    EXPECT_EQ(t.MoveSubtree(g, g), nullptr);
    EXPECT_EQ(Shape(t), "r .g ..f ...d ...e ");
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

// After any mix of edits, the pre-order table (kept up incrementally for appends at the end)
// must agree with a fresh walk of the tree.
TEST(NodeTree, PreOrderTableStaysTrueUnderRandomEdits)
{
    std::mt19937 rng(11);
    NodeTree t;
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
    for (int step = 0; step < 3000; ++step) {
        const std::size_t count = t.count();
        TreeNode* some = count ? t.nodeAt(rng() % count) : nullptr;
        switch (count < 5 ? 0 : rng() % 6) {
            case 0:
            case 1:
                t.addChild(rng() % 4 ? some : nullptr, "n");
                break;
            case 2:
                t.addChild(t.nodeAt(count - 1)->parent(), "last");
                break;
            case 3:
                t.insertChild(some, some->childCount() ? static_cast<int>(rng() % some->childCount()) : 0,
                              "i");
                break;
            case 4:
                if (rng() % 3 == 0) t.remove(some);
                break;
            case 5:
                t.MoveSubtree(some, t.nodeAt(rng() % count));
                break;
        }
        reference();
        ASSERT_EQ(walk.size(), t.count());
        for (std::size_t i = 0; i < walk.size(); ++i) {
            ASSERT_EQ(t.nodeAt(i), walk[i]) << "step " << step;
            ASSERT_EQ(t.absoluteIndex(walk[i]), i);
        }
    }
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
    auto mark = [](TreeNode* n) { n->record().OpenState = "1"; return n; };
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
    t.addChild(root, "x")->record().OpenState = "01";

    EXPECT_EQ(FoldersOpenAtStart(t), (std::vector<char>{0, 1, 1, 0, 1, 1, 1, 0, 0, 1}));
    EXPECT_TRUE(FoldersOpenAtStart(NodeTree{}).empty());
}
