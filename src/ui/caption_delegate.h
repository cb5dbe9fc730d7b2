#pragma once

#include <QStyledItemDelegate>

#include <functional>

namespace dendrix::ui {

class Prompts;

/// The in-place caption editor. Accepted edits go to `edited` (the main window's rename),
/// inside the error boundary; a cancelled edit never reaches it.
class CaptionDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    CaptionDelegate(Prompts& prompts, QObject* parent = nullptr);

    std::function<void(const QModelIndex& index, const QString& text)> edited;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    Prompts& prompts_;
};

}  // namespace dendrix::ui
