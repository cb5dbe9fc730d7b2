/*
 * Builds the undo and redo key lists and tests key events against them, so whatever counts as undo
 * for a shortcut also counts as undo inside a text field. The lists are built afresh on each call
 * and hold no shared state.
 */
#include "edit_keys.h"

#include <QKeyEvent>

namespace dendrix::ui {

QList<QKeySequence> StandardKeys(QKeySequence::StandardKey key, std::initializer_list<QKeySequence> usual)
{
    // The platform's bindings keep their place at the front; a usual key is appended only when
    // absent, so Ctrl+Z is not listed twice.
    QList<QKeySequence> keys = QKeySequence::keyBindings(key);
    for (const QKeySequence& sequence : usual)
        if (!keys.contains(sequence)) keys << sequence;
    return keys;
}

QList<QKeySequence> UndoKeys()
{
    return StandardKeys(QKeySequence::Undo, {QKeySequence(Qt::CTRL | Qt::Key_Z)});
}

QList<QKeySequence> RedoKeys()
{
    return StandardKeys(QKeySequence::Redo,
                        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
}

bool IsUndoOrRedoOverride(QEvent* event)
{
    if (event->type() != QEvent::ShortcutOverride) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // As QKeyEvent::matches compares: the keypad and group switch make no difference.
    const QKeySequence pressed(
        QKeyCombination(key->modifiers() & ~(Qt::KeypadModifier | Qt::GroupSwitchModifier), Qt::Key(key->key())));
    return UndoKeys().contains(pressed) || RedoKeys().contains(pressed);
}

bool IsEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

}  // namespace dendrix::ui
