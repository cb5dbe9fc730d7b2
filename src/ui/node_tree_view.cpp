#include "node_tree_view.h"

#include "pictures.h"
#include "tree_model.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace dendrix::ui {

NodeTreeView::NodeTreeView(QWidget* parent) : QTreeView(parent)
{
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    // The drop lands on a node, not between two; the hovered node is outlined in paintEvent.
    setDropIndicatorShown(false);
    header()->setStretchLastSection(false);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &NodeTreeView::scheduleFit);
    connect(this, &QTreeView::expanded, this, &NodeTreeView::scheduleFit);
    connect(this, &QTreeView::collapsed, this, &NodeTreeView::scheduleFit);
}

void NodeTreeView::setModel(QAbstractItemModel* model)
{
    if (model == this->model()) return;
    if (QAbstractItemModel* old = this->model()) disconnect(old, nullptr, this, nullptr);
    QTreeView::setModel(model);
    if (!model) return;
    // Removed rows reach QTreeView through a slot that is not virtual; ours takes its place.
    if (disconnect(model, SIGNAL(rowsRemoved(QModelIndex, int, int)), this,
                   SLOT(rowsRemoved(QModelIndex, int, int))))
        connect(model, &QAbstractItemModel::rowsRemoved, this, &NodeTreeView::modelRowsRemoved);
    connect(model, &QAbstractItemModel::rowsInserted, this, &NodeTreeView::scheduleFit);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &NodeTreeView::scheduleFit);
    connect(model, &QAbstractItemModel::rowsMoved, this, &NodeTreeView::scheduleFit);
    connect(model, &QAbstractItemModel::dataChanged, this, &NodeTreeView::scheduleFit);
    connect(model, &QAbstractItemModel::modelReset, this, &NodeTreeView::scheduleFit);
}

void NodeTreeView::scheduleFit()
{
    if (fitPending_) return;
    fitPending_ = true;
    QMetaObject::invokeMethod(this, &NodeTreeView::fitColumn, Qt::QueuedConnection);
}

void NodeTreeView::fitColumn()
{
    fitPending_ = false;
    if (!model()) return;
    int needed = viewport()->width();
    const int bottom = viewport()->height();
    for (QModelIndex i = indexAt(QPoint(0, 0)); i.isValid(); i = indexBelow(i)) {
        const QRect rect = visualRect(i);
        if (rect.top() >= bottom) break;
        needed = std::max(needed, rect.left() + horizontalOffset() + sizeHintForIndex(i).width() + 4);
    }
    if (header()->sectionSize(0) != needed) header()->resizeSection(0, needed);
}

void NodeTreeView::resizeEvent(QResizeEvent* event)
{
    QTreeView::resizeEvent(event);
    scheduleFit();
}

void NodeTreeView::mousePressEvent(QMouseEvent* event)
{
    // Only the left button lets the tree select (and later drag); what the other buttons
    // do to the selection is the main window's decision.
    // Over empty space the left button leaves the selection alone: only the right button
    // clears it there, which is how a folder is added under the root.
    if (event->button() == Qt::LeftButton && indexAt(event->position().toPoint()).isValid()) {
        QTreeView::mousePressEvent(event);
    } else {
        setFocus(Qt::MouseFocusReason);
        event->accept();
    }
    emit mousePressed(event->button(), event->position().toPoint());
}

void NodeTreeView::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() == Qt::NoButton || (event->buttons() & Qt::LeftButton))
        QTreeView::mouseMoveEvent(event);
    else
        event->accept();
}

void NodeTreeView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        QTreeView::mouseReleaseEvent(event);
    else
        event->accept();
    emit mouseReleased(event->button(), event->position().toPoint());
}

void NodeTreeView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        QTreeView::mouseDoubleClickEvent(event);
        emit mousePressed(event->button(), event->position().toPoint());
    } else {
        mousePressEvent(event);
    }
}

void NodeTreeView::startDrag(Qt::DropActions)
{
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    if (selected.isEmpty()) return;
    const QModelIndex source = selected.front();
    auto* drag = new QDrag(this);  // Qt deletes it when the drag ends
    drag->setMimeData(model()->mimeData({source}));
    drag->setPixmap(NodeImage(TreeModel::nodeOf(source) ? TreeModel::nodeOf(source)->imageIndex() : 0));
    dragSource_ = source;
    dropped_ = false;
    dropTarget_ = QPersistentModelIndex();
    drag->exec(Qt::MoveAction, Qt::MoveAction);
    const QPersistentModelIndex from = dragSource_;
    dragSource_ = QPersistentModelIndex();
    setHover({});
    stopAutoScroll();
    setState(NoState);
    if (dropped_ && from.isValid()) emit nodeDropped(TreeModel::nodeOf(from), TreeModel::nodeOf(dropTarget_));
}

bool NodeTreeView::isOurDrag(const QDropEvent* event) const
{
    return event->source() == this && dragSource_.isValid() && event->mimeData() &&
           event->mimeData()->hasFormat(TreeModel::kNodeMimeType);
}

void NodeTreeView::dragEnterEvent(QDragEnterEvent* event)
{
    if (!isOurDrag(event)) {
        event->ignore();
        return;
    }
    setState(DraggingState);
    event->acceptProposedAction();
}

void NodeTreeView::dragMoveEvent(QDragMoveEvent* event)
{
    if (!isOurDrag(event)) {
        event->ignore();
        return;
    }
    // The base class scrolls near the edges; the decision is ours.
    QTreeView::dragMoveEvent(event);
    const QModelIndex target = indexAt(event->position().toPoint());
    const bool accept = !acceptDrop || acceptDrop(TreeModel::nodeOf(dragSource_), TreeModel::nodeOf(target));
    setHover(accept ? target : QModelIndex());
    if (accept) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void NodeTreeView::dragLeaveEvent(QDragLeaveEvent* event)
{
    setHover({});
    QTreeView::dragLeaveEvent(event);
}

void NodeTreeView::dropEvent(QDropEvent* event)
{
    setHover({});
    if (!isOurDrag(event)) {
        event->ignore();
        return;
    }
    // Only remember the drop: the move, and any beep or message, follow once the drag is over.
    dropTarget_ = indexAt(event->position().toPoint());
    dropped_ = true;
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void NodeTreeView::setHover(const QModelIndex& index)
{
    if (hover_ == index) return;
    if (hover_.isValid()) viewport()->update(visualRect(hover_).adjusted(-2, -2, 2, 2));
    hover_ = index;
    if (hover_.isValid()) viewport()->update(visualRect(hover_).adjusted(-2, -2, 2, 2));
}

void NodeTreeView::paintEvent(QPaintEvent* event)
{
    QTreeView::paintEvent(event);
    if (!hover_.isValid()) return;
    QPainter p(viewport());
    p.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
    p.drawRect(visualRect(hover_).adjusted(0, 0, -1, -1));
}

void NodeTreeView::drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const
{
    const TreeNode* node = TreeModel::nodeOf(index);
    if (!node || rect.width() <= 0) return;
    const int step = indentation();
    const int midY = rect.top() + rect.height() / 2;
    painter->save();
    QPen dotted(palette().color(QPalette::Mid), 1, Qt::DotLine);
    painter->setPen(dotted);
    // Columns from right to left: the node's own connector, then one per ancestor that has a
    // later sibling (its line runs on past this row).
    int right = rect.right();
    const TreeNode* column = node;
    bool own = true;
    while (column && column->parent() && right >= rect.left()) {
        const int x = right - step + step / 2 + 1;
        const bool more = column->nextSibling() != nullptr;
        if (own) {
            painter->drawLine(x, rect.top(), x, more ? rect.bottom() : midY);
            painter->drawLine(x, midY, right, midY);
            if (column->childCount() > 0) {
                const QRect box(x - 4, midY - 4, 8, 8);
                painter->setPen(QPen(palette().color(QPalette::Dark), 1));
                painter->setBrush(palette().color(QPalette::Base));
                painter->drawRect(box);
                painter->setPen(QPen(palette().color(QPalette::Text), 1));
                painter->drawLine(box.left() + 2, midY, box.right() - 2, midY);
                if (!isExpanded(index)) painter->drawLine(x, box.top() + 2, x, box.bottom() - 2);
                painter->setPen(dotted);
            }
        } else if (more) {
            painter->drawLine(x, rect.top(), x, rect.bottom());
        }
        own = false;
        column = column->parent();
        right -= step;
    }
    painter->restore();
}

}  // namespace dendrix::ui
