/*
 * Creates named child widgets at fixed places and cleans the text of an edit in use. The Make
 * functions hand the new widget to its Qt parent, which deletes it, so the returned pointer owns
 * nothing. CleanEdit raises the caller's updating flag only around its own write.
 */
#include "widget_factory.h"

#include "updating_guard.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <limits>

namespace dendrix::ui {

QLineEdit* MakeEdit(QWidget* parent, const char* name, const QRect& place)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    // A link or a caption from a file may be longer than a line edit's usual limit.
    edit->setMaxLength(std::numeric_limits<int>::max());
    edit->setGeometry(place);
    return edit;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, const QPoint& at)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->move(at);
    label->adjustSize();
    return label;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text, const QRect& place)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(place);
    button->setAutoDefault(false);
    return button;
}

QComboBox* MakeList(QWidget* parent, const char* name, const QStringList& items, const QRect& place)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->addItems(items);
    // Must follow addItems: filling an empty combo box makes Qt select the first item.
    box->setCurrentIndex(-1);
    box->setGeometry(place);
    return box;
}

void PlaceGroup(QGroupBox* group, const char* name, const QRect& place)
{
    group->setObjectName(QLatin1String(name));
    group->setGeometry(place);
}

QString CleanEdit(QLineEdit* edit, QString (*cleaner)(const QString&), bool& updating)
{
    const QString text = edit->text();
    const QString clean = cleaner(text);
    if (clean == text) return clean;
    // Measured before setText, which moves the cursor to the end. With a cleaner that drops blanks
    // and the cursor at 3 in "a bc", the left part "a b" cleans to "ab", so the cursor goes to 2.
    const int newCursor = static_cast<int>(cleaner(text.left(edit->cursorPosition())).size());
    UpdatingGuard guard(updating);
    edit->setText(clean);
    edit->setCursorPosition(newCursor);
    return clean;
}

}  // namespace dendrix::ui
