#pragma once

#include <QRect>
#include <QStringList>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPoint;
class QPushButton;
class QWidget;

namespace dendrix::ui {

// The main window's controls at their designed places, named for the language file and tests.
QLineEdit* MakeEdit(QWidget* parent, const char* name, const QRect& place);
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, const QPoint& at);
QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text, const QRect& place);
/// A list that shows no item until a node is loaded.
QComboBox* MakeList(QWidget* parent, const char* name, const QStringList& items, const QRect& place);
void PlaceGroup(QGroupBox* group, const char* name, const QRect& place);
/// The edit's text without what `cleaner` drops; rewrites the edit (under the caller's guard,
/// the cursor where the user had it among the kept characters) when something was dropped.
QString CleanEdit(QLineEdit* edit, QString (*cleaner)(const QString&), bool& updating);

}  // namespace dendrix::ui
