#pragma once

#include <QKeySequence>
#include <QList>

#include <initializer_list>

class QEvent;

namespace dendrix::ui {

/// The platform's keys for a standard command, plus the usual ones it may lack.
QList<QKeySequence> StandardKeys(QKeySequence::StandardKey key, std::initializer_list<QKeySequence> usual);
/// Undo and redo keys: one list each, used by the shortcuts and by the text fields alike.
QList<QKeySequence> UndoKeys();
QList<QKeySequence> RedoKeys();
/// Whether a text field's shortcut override is for undo or redo: the field must then let the
/// key go to the window, where it undoes the edits instead of the field's own text.
bool IsUndoOrRedoOverride(QEvent* event);
bool IsEnter(int key);

}  // namespace dendrix::ui
