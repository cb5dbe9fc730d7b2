// Rows added or removed under an open folder, patched into QTreeView's own row list.
//
// QTreeView keeps one entry per shown row (QTreeViewPrivate::viewItems) and throws the whole
// list away whenever rows are inserted under an open folder or removed anywhere: with every
// folder of a 100,000-node tree open, each Add or Remove then costs a full layout. The list
// is plain data, so the changed rows can be patched in instead, the way QTreeView itself does
// when a folder opens or closes. That needs Qt's private header, whose layout is tied to the
// exact Qt release: the patch is compiled only against that header and runs only on the Qt
// it was compiled with. Whenever the list does not look as expected, or anything unusual is
// in play (hidden or spanning rows, a layout already pending, an animation), the view falls
// back to QTreeView's own full layout. Accessibility, painting, keyboard and selection all
// stay QTreeView's, reading the same list.
#include "node_tree_view.h"

#if DENDRIX_TREE_ROWS_IN_PLACE
#include <QtWidgets/private/qtreeview_p.h>

#include <QScrollBar>

#include <vector>
#endif

namespace dendrix::ui {

#if !DENDRIX_TREE_ROWS_IN_PLACE

void NodeTreeView::rowsInserted(const QModelIndex& parent, int start, int end)
{
    QTreeView::rowsInserted(parent, start, end);
}

void NodeTreeView::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end)
{
    QTreeView::rowsAboutToBeRemoved(parent, start, end);
}

void NodeTreeView::modelRowsRemoved(const QModelIndex& parent, int start, int end)
{
    QTreeView::rowsRemoved(parent, start, end);
}

bool NodeTreeView::insertRowsInPlace(const QModelIndex&, int, int)
{
    return false;
}

bool NodeTreeView::beginRemoveRowsInPlace(const QModelIndex&, int, int)
{
    return false;
}

void NodeTreeView::endRemoveRowsInPlace() {}

#else

namespace {

QTreeViewPrivate& Private(const QScopedPointer<QObjectData>& data)
{
    return *static_cast<QTreeViewPrivate*>(data.data());
}

// The private layout is the one of the Qt this was compiled against, and only that one: on
// any other Qt nothing here may read or write the view's private data, not even to clear it.
bool SameQt()
{
    static const bool same = qstrcmp(qVersion(), QT_VERSION_STR) == 0;
    return same;
}

// Whether the row list may be patched at all right now.
bool CanPatch(const QTreeViewPrivate& d)
{
    return SameQt() && !d.delayedPendingLayout && d.hiddenIndexes.isEmpty() && d.spanningIndexes.isEmpty() &&
           !d.viewItems.isEmpty() && !d.isAnimating();
}

// The list position of a folder's row `row`, counted from its first child's position by
// skipping whole shown subtrees; -1 when the list does not hold the rows the model has.
int ChildItem(const QTreeViewPrivate& d, const QModelIndex& parent, int firstChild, int row)
{
    const auto& items = d.viewItems;
    int item = firstChild;
    for (int r = 0; r < row; ++r) {
        if (item >= items.size() || items.at(item).index != d.model->index(r, 0, parent)) return -1;
        item += 1 + static_cast<int>(items.at(item).total);
    }
    return item;
}

// The rows for model rows start..end of parent and, below each open one, its shown subtree,
// in list order; `first` is where the first of them will stand. Mirrors QTreeViewPrivate::layout.
std::vector<QTreeViewItem> LayOut(const QTreeViewPrivate& d, const QModelIndex& parent, int parentItem,
                                  int level, int start, int end, int first)
{
    std::vector<QTreeViewItem> out;
    struct Open {
        std::size_t at;  // the open row's place in `out`
        QModelIndex index;
        int row = 0;
        int rows = 0;
    };
    std::vector<Open> stack;
    const auto add = [&](const QModelIndex& index, int parentAt, int itemLevel, bool more) {
        QTreeViewItem item;
        item.index = index;
        item.parentItem = parentAt;
        item.level = static_cast<uint>(itemLevel);
        item.hasMoreSiblings = more;
        out.push_back(item);
        if (d.isIndexExpanded(index)) {
            out.back().expanded = true;
            stack.push_back({out.size() - 1, index, 0, d.model->rowCount(index)});
        } else {
            out.back().hasChildren = d.hasVisibleChildren(index);
        }
    };
    const int rows = d.model->rowCount(parent);
    for (int row = start; row <= end; ++row) {
        add(d.model->index(row, 0, parent), parentItem, level, row + 1 < rows);
        while (!stack.empty()) {
            Open& open = stack.back();
            if (open.row == open.rows) {
                QTreeViewItem& item = out[open.at];
                item.total = static_cast<uint>(out.size() - open.at - 1);
                item.hasChildren = item.total > 0;
                stack.pop_back();
                continue;
            }
            const int childRow = open.row++;
            const std::size_t at = open.at;
            const QModelIndex parentIndex = open.index;
            const int childRows = open.rows;
            add(d.model->index(childRow, 0, parentIndex), first + static_cast<int>(at),
                static_cast<int>(out[at].level) + 1, childRow + 1 < childRows);
        }
    }
    return out;
}

// Renames the rows of parent's children from `row` on, which moved up or down in the model;
// the list holds each row's index, and an index carries its row number.
void RenumberSiblings(QTreeViewPrivate& d, const QModelIndex& parent, int item, int row)
{
    auto& items = d.viewItems;
    const int rows = d.model->rowCount(parent);
    for (; row < rows && item < items.size(); ++row) {
        items[item].index = d.model->index(row, 0, parent);
        item += 1 + static_cast<int>(items.at(item).total);
    }
}

// Whether rows start..end of parent hold more than `limit` folders with children of their own.
bool HoldMoreFolders(const QAbstractItemModel& model, const QModelIndex& parent, int start, int end,
                     int limit)
{
    std::vector<QModelIndex> stack;
    for (int row = start; row <= end; ++row) stack.push_back(model.index(row, 0, parent));
    int folders = 0;
    while (!stack.empty()) {
        const QModelIndex index = stack.back();
        stack.pop_back();
        const int rows = model.rowCount(index);
        if (rows == 0) continue;
        if (++folders > limit) return true;
        for (int row = 0; row < rows; ++row) stack.push_back(model.index(row, 0, index));
    }
    return false;
}

void AddToTotals(QTreeViewPrivate& d, int item, int delta)
{
    auto& items = d.viewItems;
    for (; item >= 0; item = items.at(item).parentItem)
        items[item].total = static_cast<uint>(static_cast<int>(items.at(item).total) + delta);
}

}  // namespace

bool NodeTreeView::insertRowsInPlace(const QModelIndex& parent, int start, int end)
{
    QTreeViewPrivate& d = Private(d_ptr);
    if (!CanPatch(d) || (parent.isValid() && parent.column() != 0)) return false;
    int parentItem = -1;
    if (parent != d.root) {
        parentItem = d.viewIndex(parent);
        // A folder not shown open: QTreeView only notes that it has children now, cheaply.
        if (parentItem < 0 || !d.viewItems.at(parentItem).expanded) return false;
    }
    // Each folder opened later in a patched subtree moves the list's tail once more (as when an
    // undo puts a large subtree back with its folders open): past a few dozen of them, one full
    // layout, after which opening a folder only notes it, is the cheaper way.
    if (HoldMoreFolders(*d.model, parent, start, end, 32)) return false;
    const int firstChild = parentItem + 1;
    const int at = ChildItem(d, parent, firstChild, start);
    if (at < 0) return false;
    const int previous = start > 0 ? ChildItem(d, parent, firstChild, start - 1) : -1;
    const int level = parentItem < 0 ? 0 : static_cast<int>(d.viewItems.at(parentItem).level) + 1;

    const std::vector<QTreeViewItem> rows = LayOut(d, parent, parentItem, level, start, end, at);
    const int count = static_cast<int>(rows.size());
    d.insertViewItems(at, count, QTreeViewItem());  // also moves the later rows' parent links
    std::copy(rows.begin(), rows.end(), d.viewItems.begin() + at);
    AddToTotals(d, parentItem, count);
    if (parentItem >= 0) d.viewItems[parentItem].hasChildren = true;
    if (previous >= 0) d.viewItems[previous].hasMoreSiblings = true;
    RenumberSiblings(d, parent, at + count, end + 1);

    updateGeometries();
    viewport()->update();
    return true;
}

bool NodeTreeView::beginRemoveRowsInPlace(const QModelIndex& parent, int start, int end)
{
    removal_ = {};
    QTreeViewPrivate& d = Private(d_ptr);
    if (!CanPatch(d) || (parent.isValid() && parent.column() != 0)) return false;
    RemovalInPlace removal;
    removal.parent = parent;
    removal.start = start;
    removal.end = end;
    removal.parentShown = parent == d.root;
    if (parent != d.root) {
        const int item = d.viewIndex(parent);
        removal.parentShown = item >= 0;
        if (item >= 0 && d.viewItems.at(item).expanded) removal.parentItem = item;
    }
    const bool rowsShown = parent == d.root || removal.parentItem >= 0;
    int count = 0;
    if (rowsShown) {
        const int firstChild = removal.parentItem + 1;
        removal.firstItem = ChildItem(d, parent, firstChild, start);
        if (removal.firstItem < 0) return false;
        removal.previousItem = start > 0 ? ChildItem(d, parent, firstChild, start - 1) : -1;
        const int afterLast = ChildItem(d, parent, firstChild, end + 1);
        if (afterLast < 0) return false;
        count = afterLast - removal.firstItem;
    }
    // The rows go now, while the model still has them: nothing may read a row of a node that
    // is about to be deleted.
    if (count > 0) {
        d.removeViewItems(removal.firstItem, count);  // also moves the later rows' parent links
        AddToTotals(d, removal.parentItem, -count);
    }
    if (d.lastViewedItem >= d.viewItems.size()) d.lastViewedItem = 0;
    d.hoverBranch = -1;
    removal.active = true;
    removal_ = removal;
    return true;
}

void NodeTreeView::endRemoveRowsInPlace()
{
    QTreeViewPrivate& d = Private(d_ptr);
    const RemovalInPlace removal = std::exchange(removal_, {});
    const int rows = d.model->rowCount(removal.parent);
    const bool rowsShown = removal.parent == d.root || removal.parentItem >= 0;
    if (rowsShown) {
        RenumberSiblings(d, removal.parent, removal.firstItem, removal.start);
        if (removal.previousItem >= 0 && removal.start >= rows)
            d.viewItems[removal.previousItem].hasMoreSiblings = false;
    }
    if (removal.parent != d.root && removal.parentShown) {
        const int item = removal.parentItem >= 0 ? removal.parentItem : d.viewIndex(removal.parent);
        if (item >= 0) d.viewItems[item].hasChildren = rows > 0;
    }
    // What QTreeView's next full layout would do: forget the open state of deleted folders.
    for (auto it = d.expandedIndexes.begin(); it != d.expandedIndexes.end();)
        it = it->isValid() ? std::next(it) : d.expandedIndexes.erase(it);
    if (d.lastViewedItem >= d.viewItems.size()) d.lastViewedItem = 0;
    // The rest of QTreeView's own handling: editors, state, accessibility.
    d._q_rowsRemoved(removal.parent, removal.start, removal.end);
    updateGeometries();
    viewport()->update();
}

void NodeTreeView::rowsInserted(const QModelIndex& parent, int start, int end)
{
    if (insertRowsInPlace(parent, start, end))
        QAbstractItemView::rowsInserted(parent, start, end);
    else
        QTreeView::rowsInserted(parent, start, end);
}

void NodeTreeView::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end)
{
    if (!SameQt()) {
        removal_ = {};
        QTreeView::rowsAboutToBeRemoved(parent, start, end);
        return;
    }
    // The current row moves off the removed ones first, while they are still shown.
    QAbstractItemView::rowsAboutToBeRemoved(parent, start, end);
    // What QTreeView's own handler does after the line above, when the rows cannot be patched.
    if (!beginRemoveRowsInPlace(parent, start, end)) Private(d_ptr).viewItems.clear();
}

void NodeTreeView::modelRowsRemoved(const QModelIndex& parent, int start, int end)
{
    if (removal_.active && removal_.parent == parent && removal_.start == start && removal_.end == end)
        endRemoveRowsInPlace();
    else
        QTreeView::rowsRemoved(parent, start, end);
}

#endif

}  // namespace dendrix::ui
