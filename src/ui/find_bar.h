#pragma once

#include <QLineEdit>

namespace dendrix::ui {

/// The find field over the tree: typing finds from the selected node on, Enter the next match,
/// Esc closes it (never the Remove that Esc is elsewhere in the window).
class FindBar : public QLineEdit {
    Q_OBJECT
public:
    explicit FindBar(QWidget* parent);

signals:
    /// Find `text`; with `next` from the node after the selected one.
    void findRequested(const QString& text, bool next);
    void closeRequested();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace dendrix::ui
