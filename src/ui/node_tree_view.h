#pragma once

#include <QPersistentModelIndex>
#include <QTreeView>

#include <functional>

namespace dendrix {
class TreeNode;
}

namespace dendrix::ui {

/// The project tree's view. Only the left button selects and starts drags; drags start only
/// here and drop only here (anything else dragged in is refused). A drop is reported once the
/// drag has ended, so that whatever the drop leads to (a beep, a message box) runs outside
/// the drag.
class NodeTreeView : public QTreeView {
    Q_OBJECT
public:
    explicit NodeTreeView(QWidget* parent = nullptr);

    /// Asked while a drag hovers over the tree: whether `source` may drop on `target`
    /// (null over empty space). Unset means yes.
    std::function<bool(TreeNode* source, TreeNode* target)> acceptDrop;

    void setModel(QAbstractItemModel* model) override;

    /// Whether an in-place caption edit is open.
    bool isEditing() const { return state() == EditingState; }

signals:
    void mousePressed(Qt::MouseButton button, const QPoint& pos);
    void mouseReleased(Qt::MouseButton button, const QPoint& pos);
    /// A drag of `source` ended with a drop on `target` (null: no node under the drop point).
    void nodeDropped(dendrix::TreeNode* source, dendrix::TreeNode* target);

protected slots:
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    /// Dotted lines and plus/minus boxes below the top level, as a navigation tree looks.
    void drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const override;

private:
    // QTreeView lays out every shown row again after any row is added or removed under an
    // open folder: tens of milliseconds in a large open tree. Where it can, this view patches
    // only the rows that changed (node_tree_view_rows.cpp); anything unusual falls back to
    // the full layout.
    struct RemovalInPlace {
        bool active = false;
        QModelIndex parent;
        int start = 0;
        int end = 0;
        int parentItem = -1;  // -1: the root, or a folder that is not shown open
        int firstItem = 0;    // where the removed rows stood
        int previousItem = -1;
        bool parentShown = false;
    };
    bool insertRowsInPlace(const QModelIndex& parent, int start, int end);
    bool beginRemoveRowsInPlace(const QModelIndex& parent, int start, int end);
    void endRemoveRowsInPlace();
    void modelRowsRemoved(const QModelIndex& parent, int start, int end);

    bool isOurDrag(const QDropEvent* event) const;
    /// The column is as wide as the widest row on screen (so a deep or long entry can be
    /// scrolled to), measured after the event at hand: rows off screen are never measured,
    /// which keeps a keystroke cheap in a tree of any size.
    void scheduleFit();
    void fitColumn();
    void setHover(const QModelIndex& index);

    QPersistentModelIndex dragSource_;
    QPersistentModelIndex hover_;
    QPersistentModelIndex dropTarget_;
    bool dropped_ = false;
    bool fitPending_ = false;
    RemovalInPlace removal_;
};

}  // namespace dendrix::ui
