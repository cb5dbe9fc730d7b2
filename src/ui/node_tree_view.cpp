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
#include <QStyle>

#include <algorithm>
#include <cmath>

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
    const int kind = TreeModel::nodeOf(source) ? TreeModel::nodeOf(source)->imageIndex() : 0;
    drag->setPixmap(NodeIcon(kind).pixmap(iconSize(), devicePixelRatioF()));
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

bool NodeTreeView::event(QEvent* event)
{
    const bool done = QTreeView::event(event);
    // The selection looks the same with and without the focus, so the view's frame tells
    // where the keys go; drawn on the frame, it hides no row.
    if (event->type() == QEvent::Paint && hasFocus() && frameWidth() > 0) {
        QPainter p(this);
        p.setPen(palette().color(QPalette::Highlight));
        p.setBrush(Qt::NoBrush);
        for (int ring = 0; ring < frameWidth(); ++ring) p.drawRect(rect().adjusted(ring, ring, -1 - ring, -1 - ring));
    }
    return done;
}

void NodeTreeView::focusInEvent(QFocusEvent* event)
{
    QTreeView::focusInEvent(event);
    update();
}

void NodeTreeView::focusOutEvent(QFocusEvent* event)
{
    QTreeView::focusOutEvent(event);
    update();
}

namespace {

QColor Between(const QColor& from, const QColor& to, qreal share)
{
    return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * share,
                            from.greenF() + (to.greenF() - from.greenF()) * share,
                            from.blueF() + (to.blueF() - from.blueF()) * share);
}

// Fills whole device pixels, so that thin lines stay sharp at any screen scale: at 125 % a
// logical pixel is no whole number of device pixels, and lines drawn in logical units blur
// or come out one and two pixels thick by turns.
class DevicePixels {
public:
    explicit DevicePixels(QPainter* painter)
        : painter_(painter),
          scale_(Scale(*painter)),
          origin_(painter->deviceTransform().map(QPointF(0, 0))),
          line_(std::max(1, static_cast<int>(scale_ + 0.25)))
    {
        painter_->save();
        painter_->setRenderHint(QPainter::Antialiasing, false);
        painter_->scale(1 / scale_, 1 / scale_);
    }
    ~DevicePixels() { painter_->restore(); }
    DevicePixels(const DevicePixels&) = delete;
    DevicePixels& operator=(const DevicePixels&) = delete;

    /// Line thickness: one device pixel up to 175 %, then two, and so on.
    int line() const { return line_; }
    int x(qreal logical) const { return static_cast<int>(std::floor(logical * scale_ + origin_.x() + 0.5)); }
    int y(qreal logical) const { return static_cast<int>(std::floor(logical * scale_ + origin_.y() + 0.5)); }
    int length(qreal logical) const { return static_cast<int>(std::lround(logical * scale_)); }

    void fill(int x, int y, int w, int h, const QColor& color) const
    {
        if (w > 0 && h > 0) painter_->fillRect(QRectF(x - origin_.x(), y - origin_.y(), w, h), color);
    }
    /// A dotted line of `line()` thickness, its dots as long as it is thick; the first dot at
    /// the start.
    void dottedDown(int x, int top, int bottom, const QColor& color) const
    {
        for (int y = top; y < bottom; y += 2 * line_) fill(x, y, line_, std::min(line_, bottom - y), color);
    }
    void dottedRight(int left, int right, int y, const QColor& color) const
    {
        for (int x = left; x < right; x += 2 * line_) fill(x, y, std::min(line_, right - x), line_, color);
    }

private:
    // From the painter's transformation: when the view is rendered into an image, its widget
    // still names the screen's scale.
    static qreal Scale(const QPainter& painter)
    {
        const QTransform toDevice = painter.deviceTransform();
        if (toDevice.m11() > 0 && toDevice.m12() == 0 && toDevice.m21() == 0) return toDevice.m11();
        return painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    }

    QPainter* painter_;
    qreal scale_;
    QPointF origin_;
    int line_;
};

}  // namespace

void NodeTreeView::drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const
{
    const TreeNode* node = TreeModel::nodeOf(index);
    if (!node || rect.width() <= 0) return;
    // Colours between the background's and the text's contrast with the background in a light
    // palette and a dark one alike; the style's Mid and Dark are made from the button colour
    // and can all but match a dark background.
    const QColor base = palette().color(QPalette::Base);
    const QColor text = palette().color(QPalette::Text);
    QColor lineColor = Between(base, text, 0.5);
    QColor frameColor = Between(base, text, 0.65);
    // Where the style paints the selection under the connectors, they stand on its colour,
    // which leaves no room for a shade between it and the selected text's.
    if (selectionModel() && selectionModel()->isSelected(index) &&
        style()->styleHint(QStyle::SH_ItemView_ShowDecorationSelected, nullptr, this))
        lineColor = frameColor = palette().color(QPalette::HighlightedText);

    const DevicePixels px(painter);
    const int t = px.line();
    const int step = indentation();
    const int top = px.y(rect.top());
    const int bottom = px.y(rect.top() + rect.height());
    const int midY = px.y(rect.top() + rect.height() / 2);
    // The box is as wide as 9 logical pixels, with the same number of pixels on both sides of
    // the line through its middle.
    int side = px.length(9);
    side -= (side - t) % 2;
    const int gap = std::max(1, px.length(1));

    // Columns from right to left: the node's own connector, then one per ancestor that has a
    // later sibling (its line runs on past this row).
    int right = rect.right();
    const TreeNode* column = node;
    bool own = true;
    while (column && column->parent() && right >= rect.left()) {
        const int x = px.x(right - step + step / 2 + 1);
        const bool more = column->nextSibling() != nullptr;
        if (own) {
            px.dottedDown(x, top, more ? bottom : midY + t, lineColor);
            px.dottedRight(x, px.x(right + 1), midY, lineColor);
            if (column->childCount() > 0) {
                const int left = x - (side - t) / 2;
                const int boxTop = midY - (side - t) / 2;
                px.fill(left, boxTop, side, side, frameColor);
                px.fill(left + t, boxTop + t, side - 2 * t, side - 2 * t, base);
                const int inset = t + gap;
                px.fill(left + inset, midY, side - 2 * inset, t, text);
                if (!isExpanded(index)) px.fill(x, boxTop + inset, t, side - 2 * inset, text);
            }
        } else if (more) {
            px.dottedDown(x, top, bottom, lineColor);
        }
        own = false;
        column = column->parent();
        right -= step;
    }
}

}  // namespace dendrix::ui
