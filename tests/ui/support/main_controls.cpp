/*
 * Gives tests typed pointers to a main window's widgets, menus and actions. The first call of
 * controls() for a window looks up every member by object name through Named and keeps the result
 * in a static map; later calls return that entry until the window is destroyed. DesignedPlace
 * works apart from this, straight from a widget's parents.
 */
#include "main_controls.h"

#include "node_tree_view.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>

#include <map>

namespace dendrix::ui::test {

namespace {

template <class T>
T* Named(QWidget& window, const char* name)
{
    // Searches the whole subtree, and both type and name must match: a QLineEdit named btnNew
    // would not be found as a QPushButton. As qFatal ends the program, the returned pointer is
    // never null.
    T* found = window.findChild<T*>(QLatin1String(name));
    if (!found) qFatal("The main window has no %s named %s", T::staticMetaObject.className(), name);
    return found;
}

}  // namespace

MainControls::MainControls(QWidget& w)
    : tree(Named<NodeTreeView>(w, "Tree2")),
      find(Named<QLineEdit>(w, "txtFind")),
      addFolder(Named<QPushButton>(w, "btnAddFolder")),
      addFolderMenu(Named<QMenu>(w, "popUpAddFolder")),
      importAction(Named<QAction>(w, "mnuImport")),
      updateSiteAction(Named<QAction>(w, "actUpdateSite")),
      addDocument(Named<QPushButton>(w, "btnAddDoc")),
      remove(Named<QPushButton>(w, "btnRemove")),
      properties(Named<QGroupBox>(w, "GroupBox1")),
      captionLabel(Named<QLabel>(w, "lblCaption")),
      caption(Named<QLineEdit>(w, "txtCaption")),
      linkLabel(Named<QLabel>(w, "lblLink")),
      link(Named<QLineEdit>(w, "txtURL")),
      targetLabel(Named<QLabel>(w, "lblLinkTarget")),
      target(Named<QComboBox>(w, "boxTarget")),
      stateLabel(Named<QLabel>(w, "lblInitialState")),
      state(Named<QComboBox>(w, "boxOpenFolder")),
      browseLink(Named<QPushButton>(w, "btnBrowseLink")),
      imageLabel(Named<QLabel>(w, "lblImage")),
      image(Named<QComboBox>(w, "boxImg")),
      globals(Named<QGroupBox>(w, "GroupBox2")),
      frameLabel(Named<QLabel>(w, "lblTFRAME")),
      frame(Named<QLineEdit>(w, "txtTFRAME")),
      textLinks(Named<QCheckBox>(w, "chkUSETEXTLINKS")),
      colors(Named<QPushButton>(w, "btnColors")),
      autoClose(Named<QCheckBox>(w, "chkAutoClose")),
      project(Named<QGroupBox>(w, "GroupBox3")),
      newProject(Named<QPushButton>(w, "btnNew")),
      open(Named<QPushButton>(w, "btnOPEN")),
      save(Named<QPushButton>(w, "btnSAVE")),
      saveMenu(Named<QMenu>(w, "popUpSave")),
      recentMenu(Named<QMenu>(w, "popUpRecent")),
      saveAction(Named<QAction>(w, "mnuSave")),
      saveAsAction(Named<QAction>(w, "mnuSaveAs")),
      buildTest(Named<QPushButton>(w, "btnBuild_Test")),
      build(Named<QPushButton>(w, "btnBuild")),
      browseOut(Named<QPushButton>(w, "btnBrowseOUT")),
      helpPanel(Named<QFrame>(w, "panelHelp")),
      helpText(Named<QPlainTextEdit>(w, "Memo1")),
      help(Named<QPushButton>(w, "btnMoreHelp"))
{
}

// Any widget inside the window will do, since window() leads to its top-level one and that is the
// key. The reference stays valid while other windows are added, as std::map does not move its
// entries, but not past the window's destruction.
MainControls& controls(QWidget* window)
{
    static std::map<QWidget*, MainControls> found;
    QWidget* top = window->window();
    auto it = found.find(top);
    if (it == found.end()) {
        it = found.emplace(top, MainControls(*top)).first;
        // A later window may be created at the same address.
        QObject::connect(top, &QObject::destroyed, [top] { found.erase(top); });
    }
    return it->second;
}

QRect DesignedPlace(const QWidget* w)
{
    const QWidget* parent = w->parentWidget();
    if (!parent || (parent->objectName() != QLatin1String("propertyColumn") &&
                    parent->objectName() != QLatin1String("treePane")))
        return w->geometry();
    const auto* client = w->window()->findChild<QWidget*>(QStringLiteral("centralWidget"));
    if (!client) qFatal("the main window has no client area");
    // mapTo needs client to be an ancestor of w. It adds up the offsets between them: a control at
    // (10, 20) in a column standing at (300, 0) in the client area gives (310, 20), with its size
    // unchanged.
    return QRect(w->mapTo(client, QPoint(0, 0)), w->size());
}

}  // namespace dendrix::ui::test
