#pragma once

#include <QWidget>

#include <type_traits>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;

namespace dendrix::ui {
class NodeTreeView;
}

namespace dendrix::ui::test {

/// The main window's controls, found by their object names (the names the language file and
/// the tests know them by). A name that is missing stops the test program.
struct MainControls {
    explicit MainControls(QWidget& window);

    NodeTreeView* tree;
    QLineEdit* find;
    QPushButton* addFolder;
    QMenu* addFolderMenu;
    QAction* importAction;
    QAction* updateSiteAction;  // File menu: Update from Site...
    QPushButton* addDocument;
    QPushButton* remove;
    QGroupBox* properties;
    QLabel* captionLabel;
    QLineEdit* caption;
    QLabel* linkLabel;
    QLineEdit* link;
    QLabel* targetLabel;
    QComboBox* target;
    QLabel* stateLabel;
    QComboBox* state;
    QPushButton* browseLink;
    QLabel* imageLabel;
    QComboBox* image;
    QGroupBox* globals;
    QLabel* frameLabel;
    QLineEdit* frame;
    QCheckBox* textLinks;
    QPushButton* colors;
    QCheckBox* autoClose;
    QGroupBox* project;
    QPushButton* newProject;
    QPushButton* open;
    QPushButton* save;
    QMenu* saveMenu;
    QMenu* recentMenu;
    QAction* saveAction;
    QAction* saveAsAction;
    QPushButton* buildTest;
    QPushButton* build;
    QPushButton* browseOut;
    QFrame* helpPanel;
    QPlainTextEdit* helpText;
    QPushButton* help;
};

/// Where a control stands in its designed parent: the client area below the menus for the
/// tree and the right-hand column (which a splitter and a scroll area hold), else its parent.
QRect DesignedPlace(const QWidget* w);

/// The controls of `window`'s main window, looked up once per window.
MainControls& controls(QWidget* window);
/// The same for a holder of the window: a fixture or a smart pointer with operator->.
template <class Holder, class = std::enable_if_t<!std::is_pointer_v<std::decay_t<Holder>>>>
MainControls& controls(Holder& holder)
{
    return controls(static_cast<QWidget*>(holder.operator->()));
}

}  // namespace dendrix::ui::test
