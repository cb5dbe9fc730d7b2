// The menu bar (File, Edit, Build, Help) and the tree's context menu: every command of the
// window in one place, with its keys shown beside it.

#include "main_window.h"

#include "byte_text.h"
#include "edit_keys.h"
#include "language.h"
#include "language_file.h"
#include "node_tree_view.h"
#include "prompts.h"
#include "recent_projects.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMenuBar>

namespace dendrix::ui {

namespace {

// The menus' texts: the language file's lines from kFirstMenuLine on, in this order; a file
// that ends before a line keeps the built-in text.
constexpr int kFirstMenuLine = 85;
enum MenuText {
    FileMenu, EditMenu, BuildMenu, HelpMenu, NewText, OpenText, OpenRecentText, SaveText, SaveAsText,
    ImportText, QuitText, UndoText, RedoText, NewFolderText, NewDocumentText, RenameText, RemoveText,
    MoveUpText, MoveDownText, FindText, BuildText, BuildTestText, OpenOutputText, SettingsText, HelpText,
    AboutText, AboutMessage, MenuTextCount
};
// One text for each MenuText value, in the same order; a missing entry would leave a null pointer
// at the end.
const char* const kBuiltInTexts[MenuTextCount] = {
    "&File", "&Edit", "&Build", "&Help", "&New", "&Open...", "Open &Recent", "&Save", "Save &As...",
    "&Import...", "&Quit", "&Undo", "&Redo", "New &Folder", "New &Document", "Re&name", "&Remove",
    "Move &Up", "Move Do&wn", "&Find...", "&Build", "Build and &Test", "Open &Output Folder",
    "&Project Settings...", "Dendrix &Help", "&About Dendrix",
    "Dendrix %1\nThe navigation tree editor for web sites."};

}  // namespace

// The tree view, the tree editor and the commands not added here, such as actNew, actSave and
// actUndo, must exist before this runs, because the menus look their actions up by name.
void MainWindow::createMenus()
{
    TreeEditor& editor = *treeEditor_;
    addCommand("actQuit", StandardKeys(QKeySequence::Quit, {QKeySequence(Qt::CTRL | Qt::Key_Q)}),
               [this] { close(); });
    // The capture refers to the editor object itself, not to the local name, so it stays valid
    // after this method returns.
    addCommand("actNewFolder", {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N)}, [&editor] { editor.addFolder(); });
    addCommand("actNewDocument", {QKeySequence(Qt::Key_Insert)}, [&editor] { editor.addDocument(); });
    addCommand("actImport", {}, [this] { importSite(); });
    addCommand("actUpdateSite", {}, [this] { updateSite(); });
    addCommand("actOpenOutput", {}, [this] { browseOutFolder(); });
    addCommand("actSettings", {}, [this] { showSettings(); });
    addCommand("actHelp", StandardKeys(QKeySequence::HelpContents, {QKeySequence(Qt::Key_F1)}),
               [this] { openHelp(); });
    // Text and version are read when the command runs, so a language file applied later shows here
    // too.
    addCommand("actAbout", {}, [this] { prompts_.message(this, menuText(AboutMessage).arg(version_)); });

    menuBar_ = new QMenuBar(this);
    menuBar_->setObjectName(QStringLiteral("menuBar"));
    // A null parent puts the menu on the bar. Titles start empty; the recorded pair of action and
    // text number lets showMenuTexts fill them in, now and after a language change.
    const auto menu = [this](QMenu* parentMenu, const char* name, int text) {
        QMenu* m = parentMenu ? parentMenu->addMenu(QString()) : menuBar_->addMenu(QString());
        m->setObjectName(QLatin1String(name));
        menuTexts_.emplace_back(m->menuAction(), text);
        return m;
    };
    // Places the existing action instead of a copy, so the menu entry and the window's shortcut
    // share one text, state and handler.
    const auto item = [this](QMenu* m, const char* name, int text) {
        QAction* action = command(name);
        m->addAction(action);
        menuTexts_.emplace_back(action, text);
    };

    QMenu* file = menu(nullptr, "mnuFile", FileMenu);
    item(file, "actNew", NewText);
    item(file, "actOpen", OpenText);
    QMenu* recent = menu(file, "mnuOpenRecent", OpenRecentText);
    // Refilled at each opening, so the list is current whenever it is seen.
    connect(recent, &QMenu::aboutToShow, this, [this, recent] { fillRecentMenu(recent); });
    file->addSeparator();
    item(file, "actSave", SaveText);
    item(file, "actSaveAs", SaveAsText);
    file->addSeparator();
    item(file, "actImport", ImportText);
    // Its text is one of the site texts, outside the menus' run of lines.
    file->addAction(command("actUpdateSite"));
    command("actUpdateSite")->setText(siteTexts_.updateCommand);
    file->addSeparator();
    item(file, "actQuit", QuitText);

    QMenu* edit = menu(nullptr, "mnuEdit", EditMenu);
    item(edit, "actUndo", UndoText);
    item(edit, "actRedo", RedoText);
    edit->addSeparator();
    item(edit, "actNewFolder", NewFolderText);
    item(edit, "actNewDocument", NewDocumentText);
    item(edit, "actRename", RenameText);
    item(edit, "actDelete", RemoveText);
    item(edit, "actMoveUp", MoveUpText);
    item(edit, "actMoveDown", MoveDownText);
    edit->addSeparator();
    item(edit, "actFind", FindText);

    QMenu* build = menu(nullptr, "mnuBuild", BuildMenu);
    item(build, "actBuild", BuildText);
    item(build, "actBuildTest", BuildTestText);
    item(build, "actOpenOutput", OpenOutputText);
    build->addSeparator();
    item(build, "actSettings", SettingsText);

    QMenu* help = menu(nullptr, "mnuHelp", HelpMenu);
    item(help, "actHelp", HelpText);
    item(help, "actAbout", AboutText);

    // The node commands again, where the pointer or the keyboard's menu key is.
    treeMenu_ = new QMenu(this);
    treeMenu_->setObjectName(QStringLiteral("popUpTree"));
    // These actions are already recorded through the Edit menu, so a new text reaches this menu as
    // well.
    for (const char* name : {"actNewFolder", "actNewDocument", "actRename", "actDelete", "actMoveUp",
                             "actMoveDown"})
        treeMenu_->addAction(command(name));
    treeView_->installEventFilter(this);
    treeView_->viewport()->installEventFilter(this);

    menuLines_.clear();
    // Every number needs its entry before showMenuTexts runs, since menuText indexes the list
    // unchecked.
    for (const char* text : kBuiltInTexts) menuLines_ << QString::fromUtf8(text);
    showMenuTexts();
}

QAction* MainWindow::command(const char* name) const
{
    // Only the window's own actions are searched, not those of its child widgets; an unknown name
    // gives null.
    return findChild<QAction*>(QLatin1String(name), Qt::FindDirectChildrenOnly);
}

QString MainWindow::menuText(int text) const
{
    return menuLines_[text];
}

void MainWindow::showMenuTexts()
{
    for (const auto& [action, text] : menuTexts_) action->setText(menuText(text));
}

void MainWindow::applyMenuLanguage(const LanguageFile& lang)
{
    for (int n = 0; n < MenuTextCount && kFirstMenuLine + n < lang.count(); ++n)
        // "\n" breaks a line, as in the help panel's text.
        menuLines_[n] = LanguageText(lang, kFirstMenuLine + n).replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    showMenuTexts();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The splitter resizes the two panes; what stands in them follows.
    if (watched == column_ && event->type() == QEvent::Resize) layoutColumn();
    if (watched == treePane_ && event->type() == QEvent::Resize) layoutTreePane();
    // Handled for the view and its viewport alike, as either may receive the event.
    if (event->type() == QEvent::ContextMenu && (watched == treeView_ || watched == treeView_->viewport())) {
        const auto* menuEvent = static_cast<QContextMenuEvent*>(event);
        QPoint at = menuEvent->globalPos();
        if (menuEvent->reason() != QContextMenuEvent::Mouse) {
            // From the keyboard: below the selected row, or at the tree's corner.
            const QRect row = treeView_->visualRect(treeView_->currentIndex());
            // Item rectangles are in viewport coordinates, so the viewport does the mapping.
            // Without a current row the rectangle is invalid and the corner is used.
            at = treeView_->viewport()->mapToGlobal(row.isValid() ? row.bottomLeft() : QPoint(0, 0));
        }
        // Returns at once without waiting for a choice; the chosen action runs its own handler.
        treeMenu_->popup(at);
        // Consumes the event so the tree does not handle it too; resize events above still go on
        // to their widget.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace dendrix::ui
