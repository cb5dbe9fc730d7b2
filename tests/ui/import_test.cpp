/*
 * Drives site import and update through the editor's own controls and checks the resulting tree,
 * links, selection, undo steps and messages. Most tests build an Editor on a temporary folder,
 * queue answers in its scripted prompts, then trigger an action that consumes them. An answer must
 * therefore be queued before the action that asks for it. The resulting tree is compared as text
 * through outline(). Two tests use QtPrompts instead and operate the real dialogs from a handler
 * registered with WhenModal.
 */
#include "byte_text.h"
#include "editor_fixture.h"
#include "import_dialog.h"
#include "main_controls.h"
#include "main_window.h"
#include "node_tree_view.h"
#include "qt_prompts.h"
#include "scripted_prompts.h"
#include "tree_model.h"
#include "window_helpers.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace dendrix;
using namespace dendrix::ui;
using test::controls;
using test::ScriptedPrompts;
using test::TypeKeys;
using test::UseDocumentsFolder;
using test::WhenModal;

namespace {

// Test data in the source tree. Tests that change a site, or depend on where it sits, work on a
// copy made by CopyTree.
const QString kData = QStringLiteral(QT_TESTCASE_SOURCEDIR "/../core/data/import");

// Copies a folder tree; the import's links depend on where the site sits.
void CopyTree(const QString& from, const QString& to)
{
    // QFile::copy does not create folders, so the target must exist before its files are copied.
    // An existing folder is fine.
    QDir().mkpath(to);
    const QDir source(from);
    // Hidden entries are copied too. Without NoDotAndDotDot the recursion would enter "." and ".."
    // and never end.
    for (const QFileInfo& entry :
         source.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (entry.isDir())
            CopyTree(entry.filePath(), to + "/" + entry.fileName());
        else
            QFile::copy(entry.filePath(), to + "/" + entry.fileName());
    }
}

// Returns the file's bytes, or an empty array if it cannot be opened, so a missing file and an
// empty one look the same. Callers that compare two results must check the content of one first.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Editor window with scripted prompts, plus helpers that act as a user would and describe the
// outcome as text.
struct Editor : test::EditorFixture {
    Editor() : EditorFixture(Setup()) {}
    // Static because it runs while the base class is being constructed, before any Editor member
    // exists.
    static test::EditorSetup Setup()
    {
        test::EditorSetup setup;
        setup.colorsDialog = true;
        setup.waitUntilShown = true;
        setup.prepareFolder = [](const QString& app) { QDir(app).mkpath("Projects"); };
        return setup;
    }
    // Sends the keys to the window, so undo and redo are tested through their shortcuts and not by
    // a direct call.
    void keys(const QKeySequence& sequence) { TypeKeys(*form, sequence); }

    // Import... as a user reaches it: a right click on New Folder, then a click on the entry.
    void import(const std::optional<QString>& source)
    {
        // The file dialog is asked for while the click below is being handled, so its answer must
        // already be queued. An empty optional stands for Cancel.
        prompts.fileNames.push_back(source);
        const QPoint at(5, 5);
        // The button's CustomContextMenu policy turns this event into a signal instead of a
        // default menu. The event needs the point both in button and in screen coordinates.
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, controls(form).addFolder->mapToGlobal(at));
        QApplication::sendEvent(controls(form).addFolder, &event);
        QTRY_VERIFY(controls(form).addFolderMenu->isVisible());
        // actionGeometry is in the menu's own coordinates, which is what mouseClick expects. The
        // menu has to be visible first, hence the wait above.
        QTest::mouseClick(controls(form).addFolderMenu, Qt::LeftButton, {},
                          controls(form).addFolderMenu->actionGeometry(controls(form).importAction).center());
        // An open popup would take the next mouse input, so the helper waits until it has closed.
        QTRY_VERIFY(!controls(form).addFolderMenu->isVisible());
    }

    // File > Update from Site..., answering the file dialog with `source`.
    void update(const std::optional<QString>& source)
    {
        // Queued first for the same reason as in import(); the action is triggered directly
        // because it needs no context menu.
        prompts.fileNames.push_back(source);
        controls(form).updateSiteAction->trigger();
    }

    // One line per node: depth, caption and link.
    QStringList outline() const
    {
        // Two spaces per level, with top-level nodes at level 0, so a linked node at level 2 reads
        // "    Home &amp; Garden -> site/index.html". Captions appear as stored, entities
        // included, and a node without a link gets no arrow.
        QStringList out;
        form->document().tree().forEach([&](const TreeNode* n) {
            out << QString(2 * n->level(), ' ') + ToQt(n->caption()) +
                       (n->link().empty() ? QString() : " -> " + ToQt(n->link()));
        });
        return out;
    }
    QString selectedCaption() const
    {
        // With nothing selected the result is a readable marker, so a comparison fails with a
        // message instead of dereferencing null.
        const TreeNode* n = form->treeEditor().selectedNode();
        return n ? ToQt(n->caption()) : QStringLiteral("(none)");
    }
};

}  // namespace

// Qt Test runs the private slots in the order declared here. Each slot that needs a window makes
// its own Editor, so no tree or undo history carries over between them.
class ImportTest : public QObject {
    Q_OBJECT
private slots:
    // Called once by Qt Test before the first test slot.
    void initTestCase() { SetApplicationTitle("Dendrix"); }
    void menuOfTheNewFolderButton();
    void folderIntoTheSelectedFolder();
    void oneUndoableStep();
    void sitemapIntoAnEmptyTreeAndBesideADocument();
    void badSiteOrCancelChangesNothing();
    void savedProjectMatchesTheCommandLine();
    void dialogChoosesAFolderOrAFile();
    void optionsAreAskedAndWhatWasCleanedIsShown();
    void updateKeepsTheAuthorsWorkInOneStep();
    void optionsDialogShowsAndReturnsTheChoice();
    void siteTextsFromTheLanguageFile();
};

// Checks that Import... is the menu's sole entry, and that a cancelled file dialog leaves the tree
// empty and the document counted as saved.
void ImportTest::menuOfTheNewFolderButton()
{
    Editor e;
    QCOMPARE(controls(e).addFolder->contextMenuPolicy(), Qt::CustomContextMenu);
    QCOMPARE(controls(e).addFolderMenu->actions(), QList<QAction*>{controls(e).importAction});
    QCOMPARE(controls(e).importAction->text(), QString("Import..."));
    // A right click opens the menu and adds no folder.
    QTest::mouseClick(controls(e).addFolder, Qt::RightButton);
    QVERIFY(e->document().tree().empty());

    // With no site imported yet and no project file, the dialog is expected to start in the
    // documents folder, so that folder is set before the import.
    UseDocumentsFolder(e.app + "Documents");
    e.import(std::nullopt);
    QCOMPARE(e.prompts.fileRequests.size(), 1);
    const FileDialogRequest& asked = e.prompts.fileRequests.front();
    QVERIFY(asked.acceptsFolder);
    QCOMPARE(asked.directory, e.app + "Documents");
    QCOMPARE(asked.filter, QString("Sitemaps (*.xml)|*.xml|All Files (*.*)|*.*"));
    QVERIFY(e->document().tree().empty());
    QVERIFY(e->document().saved());
}

// Imports into a nested folder that already has a child, and checks where the site lands, its
// captions and its links.
void ImportTest::folderIntoTheSelectedFolder()
{
    Editor e;
    // The site sits in www, and the project has no file yet, so the expected links start from the
    // site's parent: site/index.html.
    CopyTree(kData + "/site", e.dir.path() + "/www/site");
    controls(e).addFolder->click();
    controls(e).addFolder->click();  // "New Folder", selected
    controls(e).addFolder->click();
    // Nodes count from 0 in tree order: 0 is Root Folder, 1 the outer New Folder, 2 the inner one.
    // The site must become the last child of node 1, after the inner folder.
    e->treeEditor().selectNode(e->document().tree().nodeAt(1));

    e.import(e.dir.path() + "/www/site");
    QVERIFY2(e.prompts.log.filter("error").isEmpty(), qPrintable(e.prompts.log.join('\n')));
    // Captions are stored as HTML, so & and quotes appear as entities, while a space in a link
    // becomes %20. The folder 2024 has no link and takes its caption from the folder name.
    QCOMPARE(
        e.outline(),
        (QStringList{
            "Root Folder", "  New Folder", "    New Folder", "    Home &amp; Garden -> site/index.html",
            "      Blog -> site/blog/index.htm", "        2024",
            "          first post -> site/blog/2024/first-post.html",
            "          Second post -> site/blog/2024/second%20post.html", "      Contact -> site/Contact.HTM",
            "      Products", "        Alpha -> site/Products/alpha.html",
            "        Widgets -> site/Products/widgets.html",
            "      Tom &lt;b&gt; said &quot;hi&quot; \u2014 Caf\u00e9 \u00e9t\u00e9 -> site/about.html"}));
    // The imported folder is selected, shown open and in the panel; the project is unsaved.
    QCOMPARE(e.selectedCaption(), QString("Home &amp; Garden"));
    QVERIFY(controls(e).tree->isExpanded(e->document().model().indexOf(e->treeEditor().selectedNode())));
    QCOMPARE(controls(e).caption->text(), QString("Home &amp; Garden"));
    QCOMPARE(controls(e).link->text(), QString("site/index.html"));
    QVERIFY(!e->document().saved());
    // The next dialog starts where the site was.
    e.import(std::nullopt);
    QCOMPARE(e.prompts.fileRequests.last().directory, e.dir.path() + "/www");
}

// Checks that an import is a single undo step which also restores the selection and the saved
// state.
void ImportTest::oneUndoableStep()
{
    Editor e;
    controls(e).addFolder->click();
    controls(e).addDocument->click();
    // The root is selected before the import, so the site goes into it and undo has a known
    // selection to return to.
    e->treeEditor().selectNode(e->document().tree().root());
    e.prompts.fileNames.push_back(e.dir.path() + "/saved.dnx");
    controls(e).saveAsAction->trigger();
    QVERIFY(e->document().saved());
    const QStringList before = e.outline();

    e.import(kData + "/sitemap.xml");
    const QStringList imported = e.outline();
    // The sitemap yields eight nodes, counting the example.com folder itself.
    QCOMPARE(imported.size(), before.size() + 8);
    QVERIFY(!e->document().saved());
    QCOMPARE(e->document().undoStack().undoText(), QString("Import"));

    // One undo takes the whole site back, with the selection and the saved indicator.
    e.keys(QKeySequence(Qt::CTRL | Qt::Key_Z));
    QCOMPARE(e.outline(), before);
    QCOMPARE(e.selectedCaption(), QString("Root Folder"));
    QVERIFY(e->document().saved());
    e.keys(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    QCOMPARE(e.outline(), imported);
    QCOMPARE(e.selectedCaption(), QString("example.com"));
    QVERIFY(e->treeEditor().isExpanded(e->treeEditor().selectedNode()));
    QVERIFY(!e->document().saved());
}

// Covers the two cases without a selected folder: an empty tree, where the site becomes the
// top-level node, and a selected document.
void ImportTest::sitemapIntoAnEmptyTreeAndBesideADocument()
{
    Editor e;
    e.import(kData + "/sitemap.xml");
    QCOMPARE(e->document().tree().topLevel().size(), std::size_t(1));
    QCOMPARE(ToQt(e->document().tree().root()->caption()), QString("example.com"));
    QCOMPARE(e->document().tree().count(), std::size_t(8));
    QCOMPARE(e.selectedCaption(), QString("example.com"));

    // With a document selected the site goes into the document's folder.
    e->treeEditor().selectNode(e->document().tree().nodeAt(1));  // about.html
    e.import(kData + "/sitemap.xml");
    QCOMPARE(e->document().tree().count(), std::size_t(16));
    // The second site is expected as the last child of the root, behind the pages of the first.
    const TreeNode* second =
        e->document().tree().root()->child(e->document().tree().root()->childCount() - 1);
    QCOMPARE(ToQt(second->caption()), QString("example.com"));
    QCOMPARE(e.selectedCaption(), QString("example.com"));
    // Both sites have the caption example.com, so only comparing the nodes proves that the new one
    // is selected.
    QCOMPARE(e->treeEditor().selectedNode(), second);
}

// Runs three imports that must fail or stop: a malformed page, a missing file and a cancelled
// dialog. The checks at the end cover all three together.
void ImportTest::badSiteOrCancelChangesNothing()
{
    Editor e;
    controls(e).addFolder->click();
    controls(e).addDocument->click();
    e.prompts.fileNames.push_back(e.dir.path() + "/saved.dnx");
    controls(e).saveAsAction->trigger();
    QVERIFY(e->document().saved());
    const QStringList before = e.outline();
    const TreeNode* selected = e->treeEditor().selectedNode();
    // Comparing the number of steps shows that a failed import leaves no empty entry behind on the
    // undo stack.
    const int steps = e->document().undoStack().count();

    const QString site = e.dir.path() + "/site";
    CopyTree(kData + "/site", site);
    // The other pages of the copied site are left as they were, so this also shows that one bad
    // page stops the whole import and no partial tree is kept.
    QFile bad(site + "/blog/bad.html");
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write("<html><title>Unclosed");
    // Closing flushes the text to disk before the import reads it.
    bad.close();
    e.prompts.log.clear();
    e.import(site);
    QCOMPARE(e.prompts.log.filter("error"),
             QStringList{"error: Cannot import " + site + "/blog/bad.html: its <title> has no </title>."});
    e.import(e.dir.path() + "/none.xml");
    QCOMPARE(e.prompts.log.filter("error").last(),
             "error: Cannot open file " + e.dir.path() + "/none.xml: No such file or directory.");
    e.import(std::nullopt);
    QCOMPARE(e.outline(), before);
    QCOMPARE(e->treeEditor().selectedNode(), selected);
    QVERIFY(e->document().saved());
    QCOMPARE(e->document().undoStack().count(), steps);
}

// Saves an imported site from the editor and expects the command line program to write the same
// bytes, then checks which folder links are relative to.
void ImportTest::savedProjectMatchesTheCommandLine()
{
    Editor e;
    const QString www = e.dir.path() + "/www";
    CopyTree(kData + "/site", www + "/site");
    e.import(www + "/site");
    e.prompts.fileNames.push_back(www + "/editor.dnx");
    controls(e).saveAsAction->trigger();
    QVERIFY(e->document().saved());

    // The command line writes the same file under the same name: the site folder is named after it.
    const QByteArray editor = ReadAll(www + "/editor.dnx");
    // Removing the editor's file ensures that the comparison below reads what the command line
    // wrote, even if that program fails without writing anything.
    QVERIFY(QFile::remove(www + "/editor.dnx"));
    QProcess cli;
    cli.start(QStringLiteral(DENDRIX_APP_DIR "dendrix-cli"),
              {"import", www + "/site", "-o", www + "/editor.dnx"});
    QVERIFY(cli.waitForFinished(30000));
    QCOMPARE(cli.exitCode(), 0);
    // The fixed start and end show that the saved file has real content, so the comparison cannot
    // succeed on two empty reads. The site folder stands without a tab and its children have one.
    QVERIFY(editor.startsWith("Dendrix Project File\r\n2000\r\nHome &amp; Garden\r\n\tBlog\r\n"));
    QVERIFY(editor.endsWith("theme=modern\r\noutput=editor-site\r\n/---- *END WEB* ----/\r\n"));
    QCOMPARE(editor, ReadAll(www + "/editor.dnx"));

    // Once the project has a file, links start from its folder.
    e->treeEditor().selectNode(e->document().tree().root());
    // Starting from the site's parent, as for an unsaved project, would give blog/index.htm. The
    // project now lies in www, so the link must be site/blog/index.htm.
    e.import(www + "/site/blog");
    QCOMPARE(ToQt(e->treeEditor().selectedNode()->link()), QString("site/blog/index.htm"));
    e.prompts.fileNames.push_back(www + "/sub/p.dnx");
    // The target folder has to exist before Save As is triggered. From www/sub the same page is
    // one level up, hence ../site/blog/index.htm.
    QDir().mkpath(www + "/sub");
    controls(e).saveAsAction->trigger();
    e.import(www + "/site/blog");
    QCOMPARE(ToQt(e->treeEditor().selectedNode()->link()), QString("../site/blog/index.htm"));
}

// Operates the real file dialog and checks the extra button that accepts a folder, its
// translation, and that it is absent when not asked for.
void ImportTest::dialogChoosesAFolderOrAFile()
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("shown/site");
    QtPrompts prompts;
    FileDialogRequest request{dir.path() + "/shown", {}, "Sitemaps (*.xml)|*.xml", {}, false, true, {}, {}};
    // Registers a handler and returns at once. It must be called before openFileName, which does
    // not return until its modal dialog is closed. The text is captured by value because the
    // handler runs after this call has ended.
    const auto chooseFolder = [](const QString& select) {
        WhenModal([select](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            QVERIFY(dialog);
            if (!select.isEmpty()) dialog->selectFile(select);
            // Found by object name and not by its text, so the lookup also works for the
            // translated button further down.
            auto* button = dialog->findChild<QPushButton*>("btnChooseFolder");
            QVERIFY(button);
            QCOMPARE(button->text(), QString("Choose Folder"));
            QTest::mouseClick(button, Qt::LeftButton);
        });
    };
    // The folder shown, or the folder selected in it.
    chooseFolder({});
    QCOMPARE(prompts.openFileName(nullptr, request), std::optional<QString>(dir.path() + "/shown"));
    chooseFolder("site");
    QCOMPARE(prompts.openFileName(nullptr, request), std::optional<QString>(dir.path() + "/shown/site"));
    // Open takes a file as always.
    WhenModal([](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        dialog->selectFile("sitemap.xml");
        // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so the
        // file dialog's own version still runs.
        static_cast<QDialog*>(dialog)->accept();
    });
    QCOMPARE(prompts.openFileName(nullptr, request),
             std::optional<QString>(dir.path() + "/shown/sitemap.xml"));
    // A translated button keeps its role.
    request.folderButton = QStringLiteral("Ordner w\u00e4hlen");
    WhenModal([](QWidget* modal) {
        auto* button = modal->findChild<QPushButton*>("btnChooseFolder");
        QVERIFY(button);
        QCOMPARE(button->text(), QStringLiteral("Ordner w\u00e4hlen"));
        QTest::mouseClick(button, Qt::LeftButton);
    });
    QCOMPARE(prompts.openFileName(nullptr, request), std::optional<QString>(dir.path() + "/shown"));
    request.folderButton.clear();
    // Other dialogs have no such button.
    request.acceptsFolder = false;
    // Starts as true, so the final check fails if the handler never ran.
    bool hasButton = true;
    WhenModal([&hasButton](QWidget* modal) {
        hasButton = modal->findChild<QPushButton*>("btnChooseFolder") != nullptr;
        static_cast<QDialog*>(modal)->reject();
    });
    QCOMPARE(prompts.openFileName(nullptr, request), std::optional<QString>());
    QVERIFY(!hasButton);
}

// Follows the import options through three runs: the defaults, an explicit choice, and a cancelled
// options dialog.
void ImportTest::optionsAreAskedAndWhatWasCleanedIsShown()
{
    Editor e;
    const QString manual = e.dir.path() + "/www/manual";
    CopyTree(kData + "/manual", manual);

    // The options as offered (the defaults): shared title parts dropped, and said so.
    e.import(manual);
    QCOMPARE(e.prompts.importRequests.size(), 1);
    // The reference is used only until the next import, which adds another request to the same
    // list.
    const ImportRequest& asked = e.prompts.importRequests.front();
    QCOMPARE(asked.title, QString("Import Site"));
    QCOMPARE(asked.source, manual);
    QVERIFY(!asked.update);
    // A depth of -1 means no limit; 0 merges all folders into the top one.
    QCOMPARE(asked.preset.depth, -1);
    // The site has eight pages. The start page is titled just "Acme 2.0 documentation", without
    // the leading dash, so seven captions are shortened.
    QCOMPARE(e.prompts.entries("message"),
             QStringList{"message: Dropped \" \u2014 Acme 2.0 documentation\" from 7 captions."});
    QCOMPARE(e.outline().mid(0, 3), (QStringList{"Acme 2.0 documentation -> manual/index.html",
                                                 "  User guide -> manual/guide/index.html",
                                                 "    Start here -> manual/guide/start-here.html"}));

    // Titles kept whole, by name, every folder merged into the top one: nothing to report.
    e->treeEditor().selectNode(e->document().tree().root());
    e.prompts.log.clear();
    // The values are keep titles, order by name, depth 0 and do not take out.
    e.prompts.imports.push_back(ImportChoice{true, true, 0, false});
    e.import(manual);
    QCOMPARE(e.prompts.entries("message"), QStringList());
    const TreeNode* second = e->treeEditor().selectedNode();
    QStringList captions;
    for (const TreeNode* n : second->children()) {
        QVERIFY(n->isDocument());
        captions << ToQt(n->caption());
    }
    // Two index pages share one title, so the file name is added to tell them apart. With depth 0,
    // all seven pages below the start page are direct children.
    QCOMPARE(captions.mid(0, 2), (QStringList{"FAQ \u2014 Acme 2.0 documentation",
                                              "Index \u2014 Acme 2.0 documentation (genindex-A)"}));
    QCOMPARE(captions.size(), 7);
    // The next dialog offers what was chosen last; cancelling it imports nothing.
    const int steps = e->document().undoStack().count();
    // The file dialog is answered but the options dialog is cancelled, so the request is recorded
    // while the undo stack must not grow.
    e.prompts.imports.push_back(std::nullopt);
    e.import(manual);
    QCOMPARE(e.prompts.importRequests.last().preset.keepTitles, true);
    QCOMPARE(e.prompts.importRequests.last().preset.depth, 0);
    QCOMPARE(e->document().undoStack().count(), steps);
}

// Changes both the project and the site after an import, then checks that an update merges the
// two, can be undone as a whole, and removes entries only when told to.
void ImportTest::updateKeepsTheAuthorsWorkInOneStep()
{
    Editor e;
    const QString www = e.dir.path() + "/www";
    CopyTree(kData + "/manual", www + "/manual");
    e.import(www + "/manual");
    e.prompts.fileNames.push_back(www + "/manual.dnx");
    controls(e).saveAsAction->trigger();
    QVERIFY(e->document().saved());

    // The author renames a page and sends another to a new window.
    TreeNode* faq = test::FindCaption(e->document().tree(), "FAQ");
    e->treeEditor().rename(faq, "Questions");
    // The target box acts on the selected node, so Basics is selected before the box is changed.
    e->treeEditor().selectAndShow(test::FindCaption(e->document().tree(), "Basics"));
    controls(e).target->setCurrentIndex(1);
    // The site loses a page and gains one.
    QVERIFY(QFile::remove(www + "/manual/install.html"));
    QFile news(www + "/manual/guide/news.html");
    QVERIFY(news.open(QIODevice::WriteOnly));
    // The bytes are the UTF-8 form of the long dash, so this title ends in the same shared part as
    // the other pages.
    news.write("<html><title>News \xE2\x80\x94 Acme 2.0 documentation</title></html>");
    news.close();
    const QStringList before = e.outline();
    const int steps = e->document().undoStack().count();
    // Lists the captions of expanded nodes in tree order, so that the state before and after an
    // update can be compared.
    const auto openFolders = [&e] {
        QStringList open;
        e->document().tree().forEach([&](TreeNode* n) {
            if (e->treeEditor().isExpanded(n)) open << ToQt(n->caption());
        });
        return open;
    };
    const QStringList openBefore = openFolders();

    e.prompts.log.clear();
    e.update(www + "/manual");
    QVERIFY2(e.prompts.log.filter("error").isEmpty(), qPrintable(e.prompts.log.join('\n')));
    // The dialog starts at the site imported last, and the options offer to take out.
    QCOMPARE(e.prompts.fileRequests.last().directory, www);
    QCOMPARE(e.prompts.fileRequests.last().fileName, QString("manual"));
    QVERIFY(e.prompts.fileRequests.last().acceptsFolder);
    QCOMPARE(e.prompts.importRequests.last().title, QString("Update from Site"));
    QVERIFY(e.prompts.importRequests.last().update);
    const QStringList updated = e.outline();
    // Questions keeps the author's name although the page is still titled FAQ. News is placed
    // inside its folder, and Installing stays in place with a mark because taking out was not
    // chosen.
    QCOMPARE(updated,
             (QStringList{
                 "Acme 2.0 documentation -> manual/index.html", "  User guide -> manual/guide/index.html",
                 "    Start here -> manual/guide/start-here.html", "    Basics -> manual/guide/basics.html",
                 "    News -> manual/guide/news.html", "  [removed] Installing -> manual/install.html",
                 "  Questions -> manual/faq.html", "  Index (genindex-A) -> manual/genindex-A.html",
                 "  Index (genindex-B) -> manual/genindex-B.html"}));
    QCOMPARE(e->document().tree().nodeAt(3)->target(), std::string_view("1"));
    // The count is seven again: the lost page and the new one balance out, and the title of the
    // renamed page is still counted.
    QCOMPARE(e.prompts.entries("message"),
             QStringList{"message: Dropped \" \u2014 Acme 2.0 documentation\" from 7 captions.\n\n"
                         "New pages added: 1.\n\n"
                         "Entries whose page is gone: 1.\nInstalling (manual/install.html)\n"
                         "They are marked \"[removed]\"; the next update with \"Take out\" removes them."});
    // The open folders and the selection stay as they were.
    QCOMPARE(openFolders(), openBefore);
    QCOMPARE(e.selectedCaption(), QString("Basics"));

    // One step, undone and redone whole.
    QCOMPARE(e->document().undoStack().count(), steps + 1);
    QCOMPARE(e->document().undoStack().undoText(), QString("Update from Site"));
    e->document().undo();
    QCOMPARE(e.outline(), before);
    QCOMPARE(openFolders(), openBefore);
    QCOMPARE(e.selectedCaption(), QString("Basics"));
    e->document().redo();
    QCOMPARE(e.outline(), updated);

    // Taking out: the marked entry goes; the selection stays where it was.
    e.prompts.log.clear();
    // The last value asks to take out entries, here the one marked by the previous update. The
    // outline shrinks from nine lines to eight.
    e.prompts.imports.push_back(ImportChoice{false, false, -1, true});
    e.update(www + "/manual");
    QVERIFY(!e.outline().join('\n').contains("Installing"));
    QCOMPARE(e.outline().size(), updated.size() - 1);
    // value(0) gives an empty string if no message was logged, so the check fails instead of
    // reading past the end.
    QVERIFY(e.prompts.entries("message").value(0).endsWith("They were taken out."));
    QCOMPARE(e.selectedCaption(), QString("Basics"));
    // Cancelled at either dialog, nothing changes.
    const int now = e->document().undoStack().count();
    e.update(std::nullopt);
    e.prompts.imports.push_back(std::nullopt);
    e.update(www + "/manual");
    QCOMPARE(e->document().undoStack().count(), now);
}

// Tests the options dialog by itself, first as an import without showing it, then as an update
// through QtPrompts.
void ImportTest::optionsDialogShowsAndReturnsTheChoice()
{
    ImportRequest request;
    request.title = "Import Site";
    request.source = "/srv/www/site";
    request.keepTitles = "Keep";
    request.orderLinks = "Links";
    request.orderName = "Name";
    request.depth = "Depth";
    request.prune = "Prune";
    // Each option is set away from its default, so the checks below show that the dialog really
    // reads the preset.
    request.preset = ImportChoice{true, true, 2, true};
    {
        ImportDialog dialog(request);
        QCOMPARE(dialog.windowTitle(), QString("Import Site"));
        QCOMPARE(dialog.findChild<QLabel*>("lblSource")->text(), QString("/srv/www/site"));
        QVERIFY(dialog.findChild<QCheckBox*>("chkKeepTitles")->isChecked());
        QCOMPARE(dialog.findChild<QComboBox*>("boxOrder")->currentText(), QString("Name"));
        auto* depth = dialog.findChild<QSpinBox*>("spinDepth");
        QCOMPARE(depth->value(), 2);
        QVERIFY(depth->isEnabled());
        // An import has nothing to take out.
        QVERIFY(dialog.findChild<QCheckBox*>("chkPrune")->isHidden());
        // The preset asks to take out, yet choice() must report false because this request is not
        // an update.
        QVERIFY(!dialog.choice().prune);
        // Clearing the box disables the number and makes choice() return -1, although the number
        // itself was 2.
        dialog.findChild<QCheckBox*>("chkDepth")->setChecked(false);
        QVERIFY(!depth->isEnabled());
        dialog.findChild<QComboBox*>("boxOrder")->setCurrentIndex(0);
        const ImportChoice chosen = dialog.choice();
        QVERIFY(chosen.keepTitles && !chosen.byName && chosen.depth == -1);
    }
    // An update offers it; the running program's dialog answers OK or Cancel.
    request.update = true;
    QtPrompts prompts;
    WhenModal([](QWidget* modal) {
        auto* prune = modal->findChild<QCheckBox*>("chkPrune");
        QVERIFY(prune && prune->isVisible() && prune->isChecked());
        prune->setChecked(false);
        modal->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    // Unticking the box in the handler changes that one option; the depth of 2 comes back from the
    // preset.
    const std::optional<ImportChoice> chosen = prompts.askImport(nullptr, request);
    QVERIFY(chosen && !chosen->prune && chosen->depth == 2);
    WhenModal([](QWidget* modal) { static_cast<QDialog*>(modal)->reject(); });
    QVERIFY(!prompts.askImport(nullptr, request));
}

// Loads a language file cut at two lengths and checks which site texts come from it and which stay
// built in.
void ImportTest::siteTextsFromTheLanguageFile()
{
    // Lines from SiteTexts::kFirstLine on replace the site texts; a file that ends before one keeps its
    // built-in text.
    const int first = SiteTexts::kFirstLine;
    // Lines count from 0, so a file of first + 1 lines ends with line first and holds just one
    // site text. With first + 20 lines, the texts at first + 1 and first + 10 are present too.
    for (const int count : {first + 1, first + 20}) {
        QFile english(QStringLiteral(DENDRIX_APP_DIR "Lang/English/Lang.ini"));
        QVERIFY(english.open(QIODevice::ReadOnly));
        // The real file supplies the first 116 lines. Each line added below holds its own index,
        // such as "L" followed by the number, so a text shown in the window reveals the line it
        // came from.
        QList<QByteArray> lines = english.readAll().split('\n').mid(0, 116);
        while (lines.size() < count) lines << "L" + QByteArray::number(lines.size());
        test::EditorSetup setup;
        setup.language = lines.join('\n');
        setup.shown = test::EditorSetup::Shown::Hidden;
        test::EditorFixture e(setup);
        ScriptedPrompts& prompts = e.prompts;
        // A file that ends early must load without any error being reported.
        QVERIFY2(prompts.log.isEmpty(), qPrintable(prompts.log.join('\n')));
        QCOMPARE(controls(e.form.get()).updateSiteAction->text(), "L" + QString::number(first));
        prompts.fileNames.push_back(e.dir.path());
        // The window is hidden, so the action is triggered directly and not through the context
        // menu.
        controls(e.form.get()).importAction->trigger();
        QCOMPARE(prompts.importRequests.value(0).title,
                 count > first + 1 ? "L" + QString::number(first + 1) : QString("Import Site"));
        QCOMPARE(prompts.importRequests.value(0).prune,
                 count > first + 10 ? "L" + QString::number(first + 10)
                                    : QString("&Take out entries whose page is gone"));
    }
}

// Supplies main() with a QApplication and runs the slots. The moc file is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_MAIN(ImportTest)
#include "import_test.moc"
