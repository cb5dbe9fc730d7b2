#include "node_tree.h"

#include <gtest/gtest.h>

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
