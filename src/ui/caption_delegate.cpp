/*
 * Supplies the in-place editor of an item view and sends accepted text to a callback instead of
 * the model. Without a callback, or with an editor that is not a line edit, the base class writes
 * the model as usual.
 */
#include "caption_delegate.h"

#include "error_boundary.h"

#include <QLineEdit>

#include <limits>

namespace dendrix::ui {

CaptionDelegate::CaptionDelegate(Prompts& prompts, QObject* parent)
    : QStyledItemDelegate(parent), prompts_(prompts)
{
}

QWidget* CaptionDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const
{
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    // A QLineEdit holds 32767 characters by default and would cut a longer caption as it is
    // loaded.
    if (auto* line = qobject_cast<QLineEdit*>(editor)) line->setMaxLength(std::numeric_limits<int>::max());
    return editor;
}

void CaptionDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* line = qobject_cast<QLineEdit*>(editor);
    RunGuarded(prompts_, editor ? editor->window() : nullptr, [&] {
        if (line && edited)
            edited(index, line->text());
        else
            QStyledItemDelegate::setModelData(editor, model, index);
    });
}

}  // namespace dendrix::ui
