/*
 * Turns typing, Enter and Esc in a line edit into signals and does no searching itself.
 */
#include "find_bar.h"

#include "edit_keys.h"

#include <QKeyEvent>

namespace dendrix::ui {

FindBar::FindBar(QWidget* parent) : QLineEdit(parent)
{
    setObjectName(QStringLiteral("txtFind"));
    setClearButtonEnabled(true);
    hide();
    // textEdited fires for the user's changes only, so setText starts no search.
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) { emit findRequested(text, false); });
}

bool FindBar::event(QEvent* event)
{
    if (IsUndoOrRedoOverride(event)) {
        // Returning true keeps QLineEdit from claiming the key; ignoring leaves it to the
        // shortcuts.
        event->ignore();
        return true;
    }
    return QLineEdit::event(event);
}

void FindBar::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        emit closeRequested();
        return;
    }
    if (IsEnter(event->key())) {
        emit findRequested(text(), true);
        return;
    }
    QLineEdit::keyPressEvent(event);
}

}  // namespace dendrix::ui
