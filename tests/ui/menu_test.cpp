// The menu bar and the tree's context menu: every command is there with its keys, runs from
// the menu and from its keys, and speaks the language file's language.

#include "colors_dialog.h"
#include "editor_fixture.h"
#include "main_controls.h"
#include "main_window.h"
#include "node_tree_view.h"
#include "scripted_prompts.h"
#include "tree_model.h"
#include "window_helpers.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QDialog>
#include <QtTest>

#include <memory>

using namespace dendrix;
using namespace dendrix::ui;
using test::controls;

namespace {

// Adds lookups by object name to the shared fixture. findChild gives null for a name the window
// does not have, and most callers below dereference the result straight away, so renaming an
// object in the window crashes those tests instead of failing them with a message.
struct Editor : test::EditorFixture {
    explicit Editor(const QByteArray& lang = {}) : EditorFixture(Setup(lang)) {}
    // Static because it runs in the constructor's initializer list, before the base class exists;
    // it may use nothing but its argument.
    static test::EditorSetup Setup(const QByteArray& lang)
    {
        test::EditorSetup setup;
        setup.outFolder = false;
        setup.language = lang;
        return setup;
    }
    QMenuBar* bar() { return form->findChild<QMenuBar*>(QStringLiteral("menuBar")); }
    QAction* action(const char* name) { return form->findChild<QAction*>(QLatin1String(name)); }
    QMenu* menu(const char* name) { return form->findChild<QMenu*>(QLatin1String(name)); }
};

// The path is joined from adjacent string literals, so DENDRIX_APP_DIR must be a literal that ends
// in a slash. For "Deutsch" the tail becomes Lang/Deutsch/Lang.ini.
QByteArray ShippedLanguage(const char* language)
{
    QFile file(QStringLiteral(DENDRIX_APP_DIR "Lang/%1/Lang.ini").arg(QLatin1String(language)));
    // QVERIFY expands to a plain return and so cannot be used in a function that returns a value.
    // qFatal ends the whole run instead.
    if (!file.open(QIODevice::ReadOnly)) qFatal("no shipped language file %s", language);
    return file.readAll();
}

}  // namespace

// QTest calls each private slot as a test of its own and pairs the one ending in _data with its
// namesake by name, so the two must be renamed together.
class MenuTest : public QObject {
    Q_OBJECT
private slots:
    void everyCommandIsInItsMenuWithItsKeys_data();
    void everyCommandIsInItsMenuWithItsKeys();
    void theWindowGrowsByTheMenu();
    void commandsRunFromTheMenu();
    void quitAsksAboutUnsavedChanges();
    void keysReachTheNewCommands();
    void treeContextMenu();
    void menusSpeakTheLanguageFile();
};

void MenuTest::everyCommandIsInItsMenuWithItsKeys_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QKeySequence>("key");  // empty: none
    // The action's object name doubles as the row name, so a failure names the command at once,
    // and a single row can be run by that name. Each action should therefore appear only once.
    const auto row = [](const char* menu, const char* action, const char* text, QKeySequence key) {
        QTest::newRow(action) << menu << action << text << key;
    };
    row("mnuFile", "actNew", "&New", QKeySequence(Qt::CTRL | Qt::Key_N));
    row("mnuFile", "actOpen", "&Open...", QKeySequence(Qt::CTRL | Qt::Key_O));
    row("mnuFile", "actSave", "&Save", QKeySequence(Qt::CTRL | Qt::Key_S));
    row("mnuFile", "actSaveAs", "Save &As...", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    row("mnuFile", "actImport", "&Import...", QKeySequence());
    row("mnuFile", "actUpdateSite", "&Update from Site...", QKeySequence());
    row("mnuFile", "actQuit", "&Quit", QKeySequence(Qt::CTRL | Qt::Key_Q));
    row("mnuEdit", "actUndo", "&Undo", QKeySequence(Qt::CTRL | Qt::Key_Z));
    row("mnuEdit", "actRedo", "&Redo", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    row("mnuEdit", "actNewFolder", "New &Folder", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N));
    row("mnuEdit", "actNewDocument", "New &Document", QKeySequence(Qt::Key_Insert));
    row("mnuEdit", "actRename", "Re&name", QKeySequence(Qt::Key_F2));
    // The standard key resolves to the platform's first binding for Delete, while the other rows
    // spell their keys out.
    row("mnuEdit", "actDelete", "&Remove", QKeySequence(QKeySequence::Delete));
    row("mnuEdit", "actMoveUp", "Move &Up", QKeySequence(Qt::ALT | Qt::Key_Up));
    row("mnuEdit", "actMoveDown", "Move Do&wn", QKeySequence(Qt::ALT | Qt::Key_Down));
    row("mnuEdit", "actFind", "&Find...", QKeySequence(Qt::CTRL | Qt::Key_F));
    row("mnuBuild", "actBuild", "&Build", QKeySequence(Qt::CTRL | Qt::Key_B));
    row("mnuBuild", "actBuildTest", "Build and &Test", QKeySequence(Qt::Key_F5));
    row("mnuBuild", "actOpenOutput", "Open &Output Folder", QKeySequence());
    row("mnuBuild", "actSettings", "&Project Settings...", QKeySequence());
    row("mnuHelp", "actHelp", "Dendrix &Help", QKeySequence(Qt::Key_F1));
    row("mnuHelp", "actAbout", "&About Dendrix", QKeySequence());
}

void MenuTest::everyCommandIsInItsMenuWithItsKeys()
{
    QFETCH(QString, menu);
    QFETCH(QString, action);
    QFETCH(QString, text);
    QFETCH(QKeySequence, key);
    // A new window is built for each row, so no row can depend on what another one did.
    Editor e;
    QMenu* m = e.menu(menu.toLatin1().constData());
    QVERIFY(m);
    // Being a child of the window is not enough: the menu's own action must also have been added
    // to the bar.
    QVERIFY(e.bar()->actions().contains(m->menuAction()));
    QAction* a = e.action(action.toLatin1().constData());
    QVERIFY(a);
    // actions() lists direct entries only, so a command moved into a submenu fails here.
    QVERIFY(m->actions().contains(a));
    QCOMPARE(a->text(), text);
    // The key the menu shows beside the entry is one the command answers to.
    if (key.isEmpty())
        QVERIFY(a->shortcuts().isEmpty());
    else
        QVERIFY2(a->shortcuts().contains(key), qPrintable(key.toString()));
    // With window context the keys work whichever control in the window has the focus.
    QCOMPARE(a->shortcutContext(), Qt::WindowShortcut);
}

void MenuTest::theWindowGrowsByTheMenu()
{
    Editor e;
    const int menuHeight = e.bar()->height();
    QVERIFY(menuHeight > 0);
    QCOMPARE(e.bar()->geometry(), QRect(0, 0, e->width(), menuHeight));
    const int statusHeight = e->findChild<QStatusBar*>(QStringLiteral("statusBar"))->height();
    // The menu and status bars add to the height and leave the width alone. With a menu bar of 22
    // and a status bar of 20, the window would be 582 by 494.
    QCOMPARE(e->size(), QSize(582, 452 + menuHeight + statusHeight));
    // Below the menus, every control stands where it was designed.
    QCOMPARE(controls(e).tree->mapTo(e.form.get(), QPoint(0, 0)), QPoint(3, 8 + menuHeight));
    QCOMPARE(controls(e).tree->size(), QSize(235, 441));
    QCOMPARE(controls(e).addFolder->mapTo(e.form.get(), QPoint(0, 0)), QPoint(245, 8 + menuHeight));
    QCOMPARE(controls(e).help->mapTo(e.form.get(), QPoint(0, 0)), QPoint(473, 422 + menuHeight));
    QCOMPARE(e.menu("mnuFile")->title(), QString("&File"));
    QCOMPARE(e.menu("mnuEdit")->title(), QString("&Edit"));
    QCOMPARE(e.menu("mnuBuild")->title(), QString("&Build"));
    QCOMPARE(e.menu("mnuHelp")->title(), QString("&Help"));
}

// trigger() runs a command synchronously, as a click on its entry would, and does nothing when the
// action is disabled, so the results can be checked on the next line.
void MenuTest::commandsRunFromTheMenu()
{
    Editor e;
    e.action("actNewFolder")->trigger();
    QCOMPARE(e->document().tree().count(), std::size_t{1});
    e.action("actNewDocument")->trigger();
    QCOMPARE(e->document().tree().count(), std::size_t{2});
    QVERIFY(e->document().tree().nodeAt(1)->isDocument());
    e.action("actUndo")->trigger();
    QCOMPARE(e->document().tree().count(), std::size_t{1});
    e.action("actRedo")->trigger();
    QCOMPARE(e->document().tree().count(), std::size_t{2});

    e.action("actHelp")->trigger();
    e.action("actOpenOutput")->trigger();
    e.action("actAbout")->trigger();
    // The whole log is compared, so this also shows that adding nodes, undo and redo prompted for
    // nothing. The three entries must come in the order of the triggers above.
    QCOMPARE(e.prompts.log, (QStringList{"open: " + e.dir.path() + "/Help/index.htm",
                                         "explore: " + e.dir.path() + "/out",
                                         "message: Dendrix 2.1\nThe navigation tree editor for web sites."}));
    e.action("actSettings")->trigger();
    auto* settings = e->findChild<QDialog*>(QStringLiteral("dlgProjectSettings"));
    // The dialog is still visible after trigger() has returned, so the command must open it
    // without waiting for it to close.
    QVERIFY(settings && settings->isVisible());
    settings->reject();

    // Open Recent lists what the list holds; without a list, says there is none.
    QMenu* recent = e.menu("mnuOpenRecent");
    QVERIFY(e.menu("mnuFile")->actions().contains(recent->menuAction()));
    // Emitting the signal by name gives the menu its chance to refresh its entries without popping
    // it up on screen.
    QMetaObject::invokeMethod(recent, "aboutToShow");
    QCOMPARE(recent->actions().size(), 1);
    QVERIFY(!recent->actions().front()->isEnabled());
}

void MenuTest::quitAsksAboutUnsavedChanges()
{
    Editor e;
    e.action("actNewFolder")->trigger();
    // The question depends on unsaved changes, so this confirms the precondition before quitting.
    QVERIFY(!e->document().saved());
    e.prompts.answers = {Answer::Cancel};
    e.action("actQuit")->trigger();
    QVERIFY(e->isVisible());
    QCOMPARE(e.prompts.entries("askYesNoCancel").size(), 1);
    // The spy starts after the cancelled attempt, so its count covers the second quit alone.
    QSignalSpy closed(e.form.get(), &MainWindow::closed);
    e.prompts.answers = {Answer::No};
    e.action("actQuit")->trigger();
    QCOMPARE(closed.count(), 1);
    QVERIFY(!e->isVisible());
}

void MenuTest::keysReachTheNewCommands()
{
    Editor e;
    controls(e).tree->setFocus();
    QTest::keyClick(e.form.get(), Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(e->document().tree().count(), std::size_t{1});
    // The focus widget is looked up again for every key, since a command may have moved the focus.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Insert);
    QCOMPARE(e->document().tree().count(), std::size_t{2});
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    QCOMPARE(e.prompts.entries("open: ").size(), 1);
    // Marked as saved so that Ctrl+Q closes the window without a question; no answer is scripted
    // here.
    e->document().setSaved(true);
    QSignalSpy closed(e.form.get(), &MainWindow::closed);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Q, Qt::ControlModifier);
    QCOMPARE(closed.count(), 1);
}

void MenuTest::treeContextMenu()
{
    Editor e;
    e.action("actNewFolder")->trigger();
    e.action("actNewDocument")->trigger();
    NodeTreeView* tree = controls(e).tree;
    tree->setFocus();
    QMenu* menu = e.menu("popUpTree");
    QVERIFY(menu);
    QStringList names;
    // A separator without an object name would add an empty string, so the comparison below fixes
    // the order and also rules such separators out.
    for (QAction* a : menu->actions()) names << a->objectName();
    QCOMPARE(names, (QStringList{"actNewFolder", "actNewDocument", "actRename", "actDelete", "actMoveUp",
                                 "actMoveDown"}));

    // Shift+F10 and the menu key send the keyboard's context menu event; it opens below the row.
    for (const int reason : {int(QContextMenuEvent::Keyboard), int(QContextMenuEvent::Mouse)}) {
        // visualRect is in viewport coordinates, hence the mapping and the event both go through
        // the viewport and not the tree itself.
        const QRect row = tree->visualRect(tree->currentIndex());
        const QPoint global = tree->viewport()->mapToGlobal(row.center());
        QContextMenuEvent event(QContextMenuEvent::Reason(reason), row.center(), global);
        QApplication::sendEvent(tree->viewport(), &event);
        QTRY_COMPARE(QApplication::activePopupWidget(), menu);
        if (reason == QContextMenuEvent::Keyboard)
            QCOMPARE(menu->pos(), tree->viewport()->mapToGlobal(row.bottomLeft()));
        else
            QCOMPARE(menu->pos(), global);
        // Esc closes it and changes nothing.
        QTest::keyClick(menu, Qt::Key_Escape);
        // The menu must be gone before the next pass, or the wait for an active popup would
        // succeed on the old one.
        QTRY_VERIFY(!menu->isVisible());
        QCOMPARE(e->document().tree().count(), std::size_t{2});
    }
    // A command from it acts on the selected node.
    QSignalSpy removed(&e->document().model(), &QAbstractItemModel::rowsRemoved);
    e.prompts.answers = {Answer::Yes};
    // Index 3 is actDelete, counting from zero in the list checked above: new folder, new
    // document, rename, delete. Reordering the menu means changing this index too.
    menu->actions().at(3)->trigger();
    QCOMPARE(removed.count(), 1);
}

void MenuTest::menusSpeakTheLanguageFile()
{
    Editor e(ShippedLanguage("Deutsch"));
    // An empty log after construction shows that loading the shipped file raised no message.
    QVERIFY2(e.prompts.log.isEmpty(), qPrintable(e.prompts.log.join('\n')));
    QCOMPARE(e.menu("mnuFile")->title(), QString("&Datei"));
    QCOMPARE(e.menu("mnuEdit")->title(), QString("&Bearbeiten"));
    QCOMPARE(e.menu("mnuHelp")->title(), QString("&Hilfe"));
    QCOMPARE(e.action("actQuit")->text(), QString("&Beenden"));
    QCOMPARE(e.action("actNewFolder")->text(), QString("Neuer &Ordner"));
    e.action("actAbout")->trigger();
    QVERIFY(e.prompts.log.last().startsWith("message: Dendrix "));
    // The umlaut must arrive as one character, which shows that the file's text was decoded
    // properly and not byte by byte.
    QVERIFY(e.prompts.log.last().contains(QString::fromUtf8("Navigationsbäume")));
    // A file that ends before the menus' lines keeps their English texts.
    QByteArray shorter = ShippedLanguage("English");
    // Cuts at the first "&File", so whatever stands before it on that line stays. The texts
    // checked below then have to come from the program itself.
    shorter.truncate(shorter.indexOf("&File"));
    Editor english(shorter);
    QCOMPARE(english.menu("mnuFile")->title(), QString("&File"));
    QCOMPARE(english.action("actAbout")->text(), QString("&About Dendrix"));
}

// Supplies main() with a QApplication. The moc include after it is needed because the Q_OBJECT
// class is defined in this source file and not in a header.
QTEST_MAIN(MenuTest)
#include "menu_test.moc"
