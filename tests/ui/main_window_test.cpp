/*
 * Drives a shown main window with simulated clicks, key presses and direct calls, then checks the
 * node tree, the panel widgets, the saved flag and the recorded prompts. A typical test creates a
 * fresh Editor, builds a small tree through it, selects a node, acts on a widget and compares the
 * outcome. Nodes added through the Editor go straight into the model and leave the document saved,
 * so an unsaved document afterwards points to the action under test. Dialogs are answered from
 * queues a test fills beforehand, and each is written to one log, so tests can check that a
 * question was asked, its wording, or that nothing was asked. The order of steps inside a test
 * matters, because later steps work on the tree and selection left by earlier ones.
 */
#include "editor_fixture.h"
#include "main_controls.h"
#include "main_window.h"
#include "pictures.h"
#include "association_prompt.h"
#include "byte_text.h"
#include "errors.h"
#include "file_association.h"
#include "memory_registry.h"
#include "node_tree_view.h"
#include "scripted_prompts.h"
#include "tree_model.h"
#include "window_helpers.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QMenuBar>
#include <QStatusBar>
#include <QtTest>

#include <memory>

using namespace dendrix;
using namespace dendrix::ui;
using test::controls;
using test::ScriptedPrompts;

namespace {

// Options as a project read or an undo puts them in: no step of their own.
void ApplyOptions(ProjectDocument& document, const GlobalOptions& options)
{
    // The settings are applied as a whole, so this starts from the document's current ones.
    // Starting from an empty ProjectSettings would also reset the fields outside the options, such
    // as the output folder.
    ProjectSettings settings = document.settings();
    settings.options = options;
    document.applySettings(settings);
}

// A shown main window over a temporary application folder whose out/ holds
// ftv2doc_1.gif, ftv2doc_2.gif and ftv2doc_4.gif.
struct Editor : test::EditorFixture {
    // Setup is static because it runs as the base constructor's argument, before any part of this
    // object exists.
    Editor() : EditorFixture(Setup()) {}
    static test::EditorSetup Setup()
    {
        test::EditorSetup setup;
        setup.shown = test::EditorSetup::Shown::Plain;
        // The picture files have to be there before the window reads the folder, so they are
        // created from this callback and not in a test body after the window is up.
        setup.prepareFolder = [](const QString& app) {
            // The gap at 3 separates two behaviours: a list that stops at the first missing number
            // has 2 entries, one that takes each file present has 3. The start state test expects
            // 2.
            for (int n : {1, 2, 4}) {
                // The path is joined without a separator, so app has to end in a slash. The files
                // stay empty, since the tests compare names and not pictures.
                QFile f(app + QString("out/ftv2doc_%1.gif").arg(n));
                f.open(QIODevice::WriteOnly);
            }
        };
        return setup;
    }
    MainWindow& operator*() { return *form; }
    TreeModel& model() { return form->document().model(); }
    // Positions count from 0 and start at the root: in a tree of r with children a and b, node(0)
    // is r and node(1) is a.
    TreeNode* node(std::size_t n) { return form->document().tree().nodeAt(n); }
    // A null parent makes a top-level node, also when the tree already has one. Image and record
    // are chosen by the same flag, so a node cannot end up with a document image and a folder
    // record. The call adds no undo step and leaves the saved flag alone, which several tests
    // depend on.
    TreeNode* add(TreeNode* parent, const char* caption, bool document = false)
    {
        return model().addNode(parent, caption, document ? nkDocument : nkClosedFolder,
                               document ? DocumentRecord() : FolderRecord());
    }
    // Gives a point in viewport coordinates. The scroll comes first because the rectangle depends
    // on the scroll position, and because a tree view opens closed ancestors when it scrolls to an
    // item. That is why a test can click a child without expanding the root; an item under a
    // closed parent has an empty rectangle.
    QPoint at(TreeNode* n)
    {
        const QModelIndex index = model().indexOf(n);
        controls(form).tree->scrollTo(index);
        return controls(form).tree->visualRect(index).center();
    }
    void click(TreeNode* n, Qt::MouseButton button = Qt::LeftButton)
    {
        // The click goes to the viewport and not to the tree widget: a scroll area gets its mouse
        // events there, and at() measures from there.
        QTest::mouseClick(controls(form).tree->viewport(), button, {}, at(n));
    }
    // Writes the tree on one line as level and caption, parents before their children. A root r
    // with a folder A holding A1, followed by B, gives "0:r 1:A 2:A1 1:B". Level and order
    // together fix the structure, so one string comparison covers both moves and removals.
    QString shape()
    {
        QStringList out;
        form->document().tree().forEach(
            [&](const TreeNode* n) { out << QString::number(n->level()) + ':' + ToQt(n->caption()); });
        return out.join(' ');
    }
    // The heights of the two bars depend on style and font, so they are measured and added to the
    // designed client height instead of being written as numbers.
    int menuHeight() { return form->findChild<QMenuBar*>(QStringLiteral("menuBar"))->height(); }
    int statusHeight() { return form->findChild<QStatusBar*>(QStringLiteral("statusBar"))->height(); }
    // The size asked for is the size of both indicator pictures, so the icon comes back unscaled
    // and can be compared pixel by pixel.
    QImage saveButtonImage() { return controls(form).save->icon().pixmap(22, 20).toImage(); }
};

// The event is built by hand because QTest::keyClick has no way to mark a press as an auto-repeat.
// It is sent synchronously and without a release, so the effect can be checked as soon as the call
// returns.
void PressEsc(QWidget* target, Qt::KeyboardModifiers modifiers = {}, bool autoRepeat = false)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, modifiers, QString(), autoRepeat);
    QApplication::sendEvent(target, &press);
}

}  // namespace

// QtTest runs the private slots in the order they are declared and takes a slot ending in _data as
// the table for the slot of the same name. A plain helper added under private slots would
// therefore run as a test; helpers belong in the Editor or the unnamed namespace.
class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void controlsAtStart_data();
    void controlsAtStart();
    void startState();
    void layoutFollowsTheWindow();
    void addFolder();
    void addDocument();
    void removeAsksForTheRootOnly();
    void removeSelectsANeighbour();
    void escapeClicksRemove();
    void escapeTakenElsewhereRemovesNothing();
    void panelShowsTheSelectedNode();
    void panelToleratesDamagedRecords();
    void panelEditsWriteIntoTheNode();
    void typedTextsLoseWhatAFileCannotCarry();
    void panelEditsNeedASelectionAndAClearGuard();
    void textsKeepEveryByte();
    void frameNameFillsTheFirstTarget();
    void checkBoxesMarkUnsaved();
    void enterMovesTheFocus();
    void browseLink();
    void shellCommands();
    void savedIndicator();
    void errorBoundaryKeepsHandlersAlive();
    void mouseButtonsAndSelection();
    void keyboardSelectionLoadsThePanel();
    void folderImagesFollowExpansion();
    void renameInPlace();
    void dropDecisions_data();
    void dropDecisions();
    void dropIntoFolderKeepsTheMovedNodeSelected();
    void foreignDragsAreRefused();
    void formShowRunsOnce();
};

// Each row describes one widget, looked up by object name. A null QString or a null QRect means
// that this property is not compared, which is how rows leave out a text or a place.
void MainWindowTest::controlsAtStart_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRect>("place");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("btnAddFolder") << "btnAddFolder"
                                  << "New Folder" << QRect(245, 8, 100, 29) << true;
    QTest::newRow("btnAddDoc") << "btnAddDoc"
                               << "Document" << QRect(362, 8, 100, 29) << true;
    QTest::newRow("btnRemove") << "btnRemove"
                               << "Remove" << QRect(478, 8, 100, 29) << true;
    QTest::newRow("GroupBox1") << "GroupBox1"
                               << " Properties " << QRect(247, 47, 331, 145) << true;
    QTest::newRow("GroupBox2") << "GroupBox2"
                               << " Global Properties " << QRect(249, 198, 233, 90) << true;
    QTest::newRow("GroupBox3") << "GroupBox3"
                               << " Project " << QRect(500, 202, 76, 73) << true;
    QTest::newRow("lblCaption") << "lblCaption"
                                << "Caption:" << QRect() << true;
    QTest::newRow("lblLink") << "lblLink"
                             << "Link:" << QRect() << true;
    // This label and the next two start disabled while no node is shown. How they follow their
    // lists afterwards is checked in panelShowsTheSelectedNode.
    QTest::newRow("lblLinkTarget") << "lblLinkTarget"
                                   << "Link target:" << QRect() << false;
    QTest::newRow("lblInitialState") << "lblInitialState"
                                     << "Initial state:" << QRect() << false;
    QTest::newRow("lblImage") << "lblImage"
                              << "Replace default image with:" << QRect() << false;
    QTest::newRow("btnBrowseLink") << "btnBrowseLink"
                                   << "..." << QRect() << true;
    QTest::newRow("lblTFRAME") << "lblTFRAME"
                               << "Target Frame:" << QRect() << true;
    QTest::newRow("txtTFRAME") << "txtTFRAME"
                               << "main_frame" << QRect() << true;
    QTest::newRow("chkUSETEXTLINKS") << "chkUSETEXTLINKS"
                                     << "Use text links" << QRect() << true;
    QTest::newRow("chkAutoClose") << "chkAutoClose"
                                  << "Auto-close previous folder" << QRect() << true;
    QTest::newRow("btnNew") << "btnNew"
                            << "New" << QRect() << true;
    // The text is null here, so the table does not compare it; the test itself checks that the
    // three picture buttons have an empty text and a hint.
    QTest::newRow("btnColors") << "btnColors" << QString() << QRect(197, 45, 28, 28) << true;
    QTest::newRow("btnOPEN") << "btnOPEN" << QString() << QRect(8, 40, 28, 28) << true;
    QTest::newRow("btnSAVE") << "btnSAVE" << QString() << QRect(40, 40, 28, 28) << true;
    QTest::newRow("btnBuild_Test") << "btnBuild_Test"
                                   << "Build and Test" << QRect(247, 293, 106, 30) << true;
    QTest::newRow("btnBuild") << "btnBuild"
                              << "Build" << QRect(359, 293, 106, 30) << true;
    QTest::newRow("btnBrowseOUT") << "btnBrowseOUT"
                                  << "Browse \"Out\"" << QRect(471, 293, 106, 30) << true;
    QTest::newRow("panelHelp") << "panelHelp" << QString() << QRect(247, 328, 331, 90) << true;
    QTest::newRow("btnMoreHelp") << "btnMoreHelp"
                                 << "Help" << QRect(473, 422, 104, 26) << true;
    QTest::newRow("Tree2") << "Tree2" << QString() << QRect(3, 8, 235, 441) << true;
}

void MainWindowTest::controlsAtStart()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QRect, place);
    QFETCH(bool, enabled);
    Editor e;
    auto* w = e->findChild<QWidget*>(name);
    QVERIFY2(w, qPrintable(name));
    // The test is for null and not for empty, so a row could still demand an empty text by giving
    // an empty string that is not null.
    if (!text.isNull()) {
        QString shown;
        // The four classes do not derive from one another, so at most one cast succeeds; a check
        // box is a button and takes the first branch. A widget of another class leaves the string
        // null, and the comparison fails if the row expects a text.
        if (auto* b = qobject_cast<QAbstractButton*>(w)) shown = b->text();
        if (auto* l = qobject_cast<QLabel*>(w)) shown = l->text();
        if (auto* g = qobject_cast<QGroupBox*>(w)) shown = g->title();
        if (auto* t = qobject_cast<QLineEdit*>(w)) shown = t->text();
        QCOMPARE(shown, text);
    }
    if (!place.isNull()) QCOMPARE(test::DesignedPlace(w), place);
    QCOMPARE(w->isEnabled(), enabled);
    // Hints on the three picture buttons only, which have no text to show.
    const bool hinted = name == "btnColors" || name == "btnOPEN" || name == "btnSAVE";
    // Comparing both ways also catches a hint that turns up on a widget that should have none.
    QCOMPARE(!w->toolTip().isEmpty(), hinted);
    if (hinted) QVERIFY(qobject_cast<QAbstractButton*>(w)->text().isEmpty());
}

void MainWindowTest::startState()
{
    Editor e;
    QCOMPARE(e->windowTitle(), QString("Dendrix 2.1"));
    // The designed client area, below the menu bar.
    QCOMPARE(e->size(), QSize(582, 452 + e.menuHeight() + e.statusHeight()));
    QCOMPARE(e->version(), QString("2.1"));
    QCOMPARE(e->title(), QString("Dendrix 2.1"));
    QCOMPARE(e->appDir(), e.dir.path() + "/");
    QVERIFY(e->document().fileName().isEmpty() && e->document().saved());
    QCOMPARE(controls(e).colors->toolTip(), QString("Colors and Styles"));
    QCOMPARE(controls(e).open->toolTip(), QString("Open"));
    QCOMPARE(controls(e).save->toolTip(), QString("Save"));
    QCOMPARE(e.saveButtonImage(), SavedPicture().toImage());
    QCOMPARE(SavedPicture().size(), QSize(22, 20));
    QCOMPARE(NotSavedPicture().size(), QSize(22, 20));
    QVERIFY(SavedPicture().toImage() != NotSavedPicture().toImage());
    QCOMPARE(e->messages().NoItemsToBuild, QString("No items to build!"));
    QCOMPARE(e->messages().NotProjectFile, QString("This isn't Dendrix Project File"));

    // Lists: filled, no item shown; the image list stops at the first missing number.
    for (QComboBox* box : {controls(e).target, controls(e).state, controls(e).image}) QCOMPARE(box->currentIndex(), -1);
    QCOMPARE(controls(e).target->itemText(0), QString("main_frame"));
    QCOMPARE(controls(e).target->itemText(1), QString("_blank (new window)"));
    QCOMPARE(controls(e).state->itemText(1), QString("Opened"));
    // Three files exist, but 2 entries are expected because number 3 is missing and ftv2doc_4.gif
    // comes after the gap.
    QCOMPARE(controls(e).image->count(), 2);
    QCOMPARE(controls(e).image->itemText(1), QString("ftv2doc_2.gif"));
    QVERIFY(controls(e).image->currentText().isEmpty());
    QVERIFY(controls(e).textLinks->isChecked() && !controls(e).autoClose->isChecked());

    // The help panel: 26 read-only lines ending in a web address.
    const QStringList help = controls(e).helpText->toPlainText().split('\n');
    QCOMPARE(help.size(), 26);
    QCOMPARE(help[0], QString("Click [Build and Test] or [Build] to generate \"Ramulet.js\"."));
    QCOMPARE(help[8], QString(94, '-'));
    QCOMPARE(help[10], QString("<LINK REL=\"stylesheet\" HREF=\"Ramuletstyle.css\">"));
    QVERIFY(help[25].contains("example.org"));
    QVERIFY(controls(e).helpText->isReadOnly());
    QVERIFY(controls(e).help->font().bold());
    QCOMPARE(controls(e).help->font().pixelSize(), 15);

    // Keyboard order, from the first button around to the tree.
    const QStringList expected{
        "btnAddFolder",  "btnAddDoc",     "btnRemove",   "txtCaption", "txtURL",          "boxTarget",
        "boxOpenFolder", "btnBrowseLink", "boxImg",      "txtTFRAME",  "chkUSETEXTLINKS", "btnColors",
        "chkAutoClose",  "btnNew",        "btnOPEN",     "btnSAVE",    "btnBuild_Test",   "btnBuild",
        "btnBrowseOUT",  "Memo1",         "btnMoreHelp", "Tree2"};
    QStringList order;
    QWidget* w = controls(e).addFolder;
    // The focus chain is a ring and also passes through widgets that are not in the list, such as
    // inner parts of combo boxes, so those are skipped and a name is taken once. The limit of 200
    // steps ends the walk when an expected name is missing; the comparison then shows which one.
    for (int i = 0; i < 200 && order.size() < expected.size(); ++i, w = w->nextInFocusChain())
        if (expected.contains(w->objectName()) && !order.contains(w->objectName())) order << w->objectName();
    QCOMPARE(order, expected);

    // The tree: no decoration at the top level, 19 pixels per level, 16 by 22 images.
    QVERIFY(!controls(e).tree->rootIsDecorated());
    QCOMPARE(controls(e).tree->indentation(), 19);
    QCOMPARE(controls(e).tree->iconSize(), QSize(16, 22));
    QVERIFY(controls(e).tree->uniformRowHeights());
}

void MainWindowTest::layoutFollowsTheWindow()
{
    Editor e;
    // Both bars are added to each requested height, so the numbers below speak of the client area
    // alone.
    const int bars = e.menuHeight() + e.statusHeight();
    const QRect group = test::DesignedPlace(controls(e).properties);
    // 218 more pixels of width: the tree and the column each take half; the help panel takes
    // the added height.
    e->resize(800, 600 + bars);
    // The width grows by 800 - 582 = 218 and the height by 600 - 452 = 148. The tree gets 109
    // wider, so the column beside it starts 109 further right and is 109 wider itself. The help
    // button keeps its size and moves by the full 218 and 148, because it stays in the bottom
    // right corner.
    QCOMPARE(test::DesignedPlace(controls(e).tree), QRect(3, 8, 235 + 109, 441 + 148));
    QCOMPARE(test::DesignedPlace(controls(e).properties), QRect(247 + 109, 47, 331 + 109, 145));
    QCOMPARE(test::DesignedPlace(controls(e).addFolder), QRect(245 + 109, 8, 100, 29));
    QCOMPARE(test::DesignedPlace(controls(e).help), QRect(473 + 218, 422 + 148, 104, 26));
    QCOMPARE(test::DesignedPlace(controls(e).helpPanel), QRect(247 + 109, 328, 331 + 109, 90 + 148));
    QCOMPARE(controls(e).caption->width(), 239 + 109);
    // Going back to the first size has to give the first places again. A layout that added up
    // differences or rounded on the way would drift here.
    e->resize(582, 452 + bars);
    QCOMPARE(test::DesignedPlace(controls(e).tree), QRect(3, 8, 235, 441));
    QCOMPARE(test::DesignedPlace(controls(e).properties), group);
    QCOMPARE(controls(e).caption->width(), 239);
}

// Covers where a new folder goes for an empty tree, a selected folder, a selected document and no
// selection. The steps share one growing tree, so a node added in between changes the later shape
// and the index in child(4).
void MainWindowTest::addFolder()
{
    Editor e;
    // Empty tree: the root, shown with every list disabled and "Opened".
    QTest::mouseClick(controls(e).addFolder, Qt::LeftButton);
    TreeNode* root = e->document().tree().root();
    QVERIFY(root);
    QCOMPARE(root->caption(), std::string("Root Folder"));
    QCOMPARE(root->imageIndex(), int(nkClosedFolder));
    // The record holds "0" although the disabled list below shows entry 1. The panel presents the
    // root as opened without writing that into the node.
    QCOMPARE(root->openState(), std::string("0"));
    QCOMPARE(root->target(), std::string("0"));
    QCOMPARE(e->treeEditor().selectedNode(), root);
    QVERIFY(!controls(e).target->isEnabled() && !controls(e).state->isEnabled() && !controls(e).image->isEnabled());
    QCOMPARE(controls(e).state->currentIndex(), 1);
    QCOMPARE(controls(e).caption->text(), QString("Root Folder"));
    // This asks the window for its focus widget and not the application, so the check does not
    // depend on the window being active on the desktop.
    QCOMPARE(e->focusWidget(), controls(e).caption);
    QCOMPARE(controls(e).caption->selectedText(), QString("Root Folder"));
    QVERIFY(!e->document().saved());

    // A folder selected: its last child. A document selected: last child of its parent.
    QTest::mouseClick(controls(e).addFolder, Qt::LeftButton);
    TreeNode* folder = e.node(1);
    QCOMPARE(folder->parent(), root);
    QCOMPARE(folder->caption(), std::string("New Folder"));
    QVERIFY(controls(e).state->isEnabled());
    QCOMPARE(controls(e).state->currentIndex(), 0);
    // A further node after doc makes the position visible: a folder placed right behind doc would
    // come before last, one placed as the parent's last child comes after it.
    TreeNode* doc = e.add(root, "doc", true);
    e.add(root, "last", true);
    e->treeEditor().selectNode(doc);
    QTest::mouseClick(controls(e).addFolder, Qt::LeftButton);
    QCOMPARE(e.shape(), QString("0:Root Folder 1:New Folder 1:doc 1:last 1:New Folder"));
    QCOMPARE(root->childCount(), 4);

    // Nothing selected in a non-empty tree (right button over empty space): "Folder" under the root.
    e.click(doc, Qt::LeftButton);
    // A point 400 pixels down lies below the last row of this short tree but inside its height of
    // 441. It has to be the right button: a left click on empty space keeps the selection.
    QTest::mouseClick(controls(e).tree->viewport(), Qt::RightButton, {}, QPoint(100, 400));
    QCOMPARE(e->treeEditor().selectedNode(), nullptr);
    QTest::mouseClick(controls(e).addFolder, Qt::LeftButton);
    QCOMPARE(root->child(4)->caption(), std::string("Folder"));
    QCOMPARE(e->treeEditor().selectedNode(), root->child(4));

    // The root's parents are opened so the new node shows; an ancestor gets the open image.
    controls(e).tree->collapse(e.model().indexOf(folder));
    // The folder was closed just before, so the new child would be selected but hidden if adding
    // it did not open the folder.
    e->treeEditor().selectNode(folder);
    QTest::mouseClick(controls(e).addFolder, Qt::LeftButton);
    QVERIFY(controls(e).tree->isExpanded(e.model().indexOf(folder)));
    QCOMPARE(folder->imageIndex(), int(nkOpenFolder));
}

void MainWindowTest::addDocument()
{
    // With nothing selected, adding a document is refused with a message and changes nothing,
    // whereas adding a folder to the same empty tree creates the root.
    Editor e;
    QTest::mouseClick(controls(e).addDocument, Qt::LeftButton);
    QCOMPARE(e.prompts.log, QStringList{"message: Please select folder."});
    QVERIFY(e->document().tree().empty() && e->document().saved());

    TreeNode* root = e.add(nullptr, "r");
    TreeNode* sub = e.add(root, "sub");
    e.add(root, "last", true);
    e->treeEditor().selectNode(sub);
    QTest::mouseClick(controls(e).addDocument, Qt::LeftButton);
    TreeNode* doc = sub->child(0);
    QCOMPARE(doc->caption(), std::string("New Document"));
    QCOMPARE(doc->imageIndex(), int(nkDocument));
    // A document's record holds "-1" where a new folder's holds "0"; the disabled state list
    // accordingly shows no entry.
    QCOMPARE(doc->openState(), std::string("-1"));
    QCOMPARE(doc->target(), std::string("0"));
    QCOMPARE(e->treeEditor().selectedNode(), doc);
    QCOMPARE(e->focusWidget(), controls(e).caption);
    QVERIFY(controls(e).target->isEnabled() && controls(e).image->isEnabled() && !controls(e).state->isEnabled());
    QCOMPARE(controls(e).target->currentIndex(), 0);
    QCOMPARE(controls(e).state->currentIndex(), -1);
    QVERIFY(!e->document().saved());

    e->treeEditor().selectNode(root->child(1));  // a document: the new one goes after the parent's last child
    QTest::mouseClick(controls(e).addDocument, Qt::LeftButton);
    QCOMPARE(e.shape(), QString("0:r 1:sub 2:New Document 1:last 1:New Document"));

    // A file can make a top-level document: the new document becomes its child.
    TreeNode* loose = e.add(nullptr, "loose", true);
    e->treeEditor().selectNode(loose);
    QTest::mouseClick(controls(e).addDocument, Qt::LeftButton);
    QCOMPARE(loose->childCount(), 1);
    // The image still says document although the node now has a child and would be a parent like a
    // folder.
    QCOMPARE(loose->imageIndex(), int(nkDocument));
}

void MainWindowTest::removeAsksForTheRootOnly()
{
    Editor e;
    QTest::mouseClick(controls(e).remove, Qt::LeftButton);
    QCOMPARE(e.prompts.log, QStringList{"message: Nothing selected"});
    QVERIFY(e->document().saved());

    TreeNode* root = e.add(nullptr, "r");
    e.add(e.add(root, "a"), "a1", true);
    e->treeEditor().selectNode(root);
    // The panel is filled on purpose: the later check that caption and link are empty after the
    // removal would prove little if they had been empty all along.
    e->propertyPanel().showNode(root);
    e.prompts.log.clear();
    // Answers are queued before the click, since the question is put while the click is being
    // handled. A No has to leave all 3 nodes and the saved flag as they were.
    e.prompts.answers = {Answer::No};
    QTest::mouseClick(controls(e).remove, Qt::LeftButton);
    QCOMPARE(e.prompts.log, QStringList{"askYesNo: Remove root node? (all tree will be deleted)"});
    QCOMPARE(e->document().tree().count(), std::size_t(3));
    QVERIFY(e->document().saved());

    e.prompts.answers = {Answer::Yes};
    QTest::mouseClick(controls(e).remove, Qt::LeftButton);
    QVERIFY(e->document().tree().empty());
    QVERIFY(controls(e).caption->text().isEmpty() && controls(e).link->text().isEmpty());
    QVERIFY(!e->document().saved());

    // New empties the tree without the root question.
    e.add(e.add(nullptr, "r2"), "x");
    e->treeEditor().selectNode(e.node(0));
    e.prompts.log.clear();
    // The removal above left the document unsaved. Marking it saved keeps anything tied to unsaved
    // changes out of the log, so the empty log speaks for the root question alone.
    e->document().setSaved(true);
    e->newProject();
    QVERIFY(e->document().tree().empty());
    QVERIFY(e.prompts.log.isEmpty());
}

void MainWindowTest::removeSelectsANeighbour()
{
    Editor e;
    TreeNode* root = e.add(nullptr, "r");
    TreeNode* a = e.add(root, "a");
    TreeNode* b = e.add(root, "b", true);
    TreeNode* c = e.add(root, "c");
    TreeNode* c1 = e.add(c, "c1", true);
    e.model().setRecordField(c1, TreeModel::Field::Link, "c1.htm");
    // The next sibling, else the previous one, else the parent; the panel shows it.
    e->treeEditor().selectNode(b);
    // The three removals walk through the cases in turn: b has c after it, so c is selected; c is
    // the last child, so the selection goes back to a; a is then the only child, so it goes up to
    // r. Removing c takes its child c1 along.
    QTest::mouseClick(controls(e).remove, Qt::LeftButton);
    QCOMPARE(e->treeEditor().selectedNode(), c);
    QCOMPARE(controls(e).caption->text(), QString("c"));
    QTest::mouseClick(controls(e).remove, Qt::LeftButton);
    QCOMPARE(e->treeEditor().selectedNode(), a);
    QCOMPARE(controls(e).caption->text(), QString("a"));
    QVERIFY(controls(e).state->isEnabled());
    QTest::mouseClick(controls(e).remove, Qt::LeftButton);
    QCOMPARE(e->treeEditor().selectedNode(), root);
    QCOMPARE(controls(e).caption->text(), QString("r"));
    QCOMPARE(e.shape(), QString("0:r"));
    // The panel took no guard along: typing reaches the node shown.
    controls(e).caption->end(false);
    // The cursor was put at the end without a selection first. A caption that is still selected as
    // a whole would be replaced by the typed character instead of extended.
    QTest::keyClicks(controls(e).caption, "!");
    QCOMPARE(root->caption(), std::string("r!"));
}

void MainWindowTest::escapeClicksRemove()
{
    Editor e;
    TreeNode* root = e.add(nullptr, "r");
    e.add(root, "a");
    e.add(root, "b");
    e->treeEditor().selectNode(e.node(1));
    controls(e).tree->setFocus();
    PressEsc(controls(e).tree);
    // Removing a has selected b. If one of the four presses below got through, b would be gone as
    // well, so a single shape check after them covers all four.
    QCOMPARE(e.shape(), QString("0:r 1:b"));
    // Held down: the repeats remove nothing more. With a modifier: nothing.
    PressEsc(controls(e).tree, {}, true);
    PressEsc(controls(e).tree, Qt::ShiftModifier);
    PressEsc(controls(e).tree, Qt::ControlModifier);
    PressEsc(controls(e).tree, Qt::AltModifier);
    QCOMPARE(e.shape(), QString("0:r 1:b"));
    // From an edit of the panel, and on the root with its question.
    PressEsc(controls(e).link);
    QCOMPARE(e.shape(), QString("0:r"));
    // With b gone the root is the selected node, so the next press leads to the root question;
    // answering No keeps the tree for the last check.
    e.prompts.answers = {Answer::No};
    PressEsc(controls(e).caption);
    QCOMPARE(e.prompts.entries("askYesNo").size(), 1);
    QCOMPARE(e.shape(), QString("0:r"));
}

void MainWindowTest::escapeTakenElsewhereRemovesNothing()
{
    Editor e;
    TreeNode* root = e.add(nullptr, "r");
    TreeNode* doc = e.add(root, "doc", true);
    e->treeEditor().selectNode(doc);
    e->propertyPanel().showNode(doc);

    // An in-place edit takes Esc to cancel itself.
    controls(e).tree->edit(e.model().indexOf(doc));
    // An item view creates its in-place editor as a child of the viewport, so this search does not
    // find the edits of the panel.
    auto* editor = controls(e).tree->viewport()->findChild<QLineEdit*>();
    QVERIFY(editor);
    QTest::keyClicks(editor, "renamed");
    QTest::keyClick(editor, Qt::Key_Escape);
    QCOMPARE(e.shape(), QString("0:r 1:doc"));
    // A cancelled rename is no change: the typed text is dropped and the document stays saved.
    QVERIFY(e->document().saved());

    // An open list takes Esc to close itself.
    controls(e).target->showPopup();
    // A popup may open or close only after further events have been handled, so both states are
    // polled. The key goes to the list's view, which is what is open at that moment.
    QTRY_VERIFY(controls(e).target->view()->isVisible());
    QTest::keyClick(controls(e).target->view(), Qt::Key_Escape);
    QTRY_VERIFY(!controls(e).target->view()->isVisible());
    QCOMPARE(e.shape(), QString("0:r 1:doc"));
    QVERIFY(e.prompts.log.isEmpty());
}

void MainWindowTest::panelShowsTheSelectedNode()
{
    Editor e;
    TreeNode* root = e.add(nullptr, "r");
    TreeNode* folder = e.add(root, "f");
    TreeNode* doc = e.add(folder, "d", true);
    e.model().setRecordField(doc, TreeModel::Field::Link, "d.htm");
    // Target and state are stored as text holding a position in their list, so "1" is the second
    // entry.
    e.model().setRecordField(doc, TreeModel::Field::Target, "1");
    e.model().setRecordField(doc, TreeModel::Field::ImageName, "ftv2doc_2.gif");
    e.model().setRecordField(folder, TreeModel::Field::OpenState, "1");
    e.model().setRecordField(root, TreeModel::Field::OpenState, "0");

    // A node can be shown by its position in the tree or by pointer. Here r is 0, f is 1 and d is
    // 2.
    e->propertyPanel().showNode(2);
    QCOMPARE(controls(e).caption->text(), QString("d"));
    QCOMPARE(controls(e).link->text(), QString("d.htm"));
    QCOMPARE(controls(e).target->currentIndex(), 1);
    QCOMPARE(controls(e).state->currentIndex(), -1);
    QCOMPARE(controls(e).image->currentText(), QString("ftv2doc_2.gif"));
    QVERIFY(controls(e).target->isEnabled() && controls(e).targetLabel->isEnabled());
    QVERIFY(!controls(e).state->isEnabled() && !controls(e).stateLabel->isEnabled());
    QVERIFY(controls(e).image->isEnabled() && controls(e).imageLabel->isEnabled());

    e->propertyPanel().showNode(1);
    QCOMPARE(controls(e).state->currentIndex(), 1);
    QVERIFY(!controls(e).target->isEnabled() && !controls(e).targetLabel->isEnabled());
    QVERIFY(controls(e).state->isEnabled() && controls(e).stateLabel->isEnabled());
    QVERIFY(!controls(e).image->isEnabled() && !controls(e).imageLabel->isEnabled());
    // The document shown just before had a picture name. The text has to be cleared for the
    // folder, or the name would seem to belong to it.
    QVERIFY(controls(e).image->currentText().isEmpty());

    // The root shows "Opened" and keeps its own state.
    e->propertyPanel().showNode(0);
    QCOMPARE(controls(e).state->currentIndex(), 1);
    QVERIFY(!controls(e).state->isEnabled() && !controls(e).target->isEnabled() && !controls(e).image->isEnabled());
    // Showing the root must not store what the list displays, and it must not mark the document as
    // changed.
    QCOMPARE(root->openState(), std::string("0"));
    QVERIFY(e->document().saved());
    QVERIFY(controls(e).caption->isEnabled() && controls(e).link->isEnabled() && controls(e).browseLink->isEnabled());
}

void MainWindowTest::panelToleratesDamagedRecords()
{
    Editor e;
    TreeNode* root = e.add(nullptr, "r");
    TreeNode* folder = e.add(root, "f");
    TreeNode* doc = e.add(root, "d", true);
    // The values fail in different ways: not decimal, blanks around the digit, nothing at all, a
    // number outside the list, and one too large for a 32-bit int. Each ends as "no entry" without
    // an error box, so a damaged record can still be shown and edited.
    for (const char* bad : {"abc", "0x1", "$1", " 1", "1 ", "", "5", "-1", "99999999999"}) {
        e.model().setRecordField(doc, TreeModel::Field::Target, bad);
        e.model().setRecordField(folder, TreeModel::Field::OpenState, bad);
        e->propertyPanel().showNode(doc);
        QCOMPARE(controls(e).target->currentIndex(), -1);
        e->propertyPanel().showNode(folder);
        QCOMPARE(controls(e).state->currentIndex(), -1);
        }
    // A leading plus is accepted and gives entry 1. This also shows that the panel does set the
    // list from the record, which results of -1 alone would leave open. The stored text keeps its
    // plus, as showing a node does not rewrite it.
    e.model().setRecordField(doc, TreeModel::Field::Target, "+1");
    e->propertyPanel().showNode(doc);
    QCOMPARE(controls(e).target->currentIndex(), 1);
    QVERIFY(e.prompts.log.isEmpty());
    QCOMPARE(doc->target(), std::string("+1"));
}

void MainWindowTest::panelEditsWriteIntoTheNode()
{
    Editor e;
    TreeNode* root = e.add(nullptr, "r");
    TreeNode* folder = e.add(root, "f");
    TreeNode* doc = e.add(root, "d", true);
    e.click(doc);
    QCOMPARE(e->treeEditor().selectedNode(), doc);

    // Selecting all makes the typed text replace the caption. The node is checked right after the
    // keys, with no Return and no change of focus, because each change of the text is written at
    // once.
    controls(e).caption->selectAll();
    QTest::keyClicks(controls(e).caption, "Home");
    QCOMPARE(doc->caption(), std::string("Home"));
    // The model is asked too, since the tree view draws its captions from there.
    QCOMPARE(e.model().data(e.model().indexOf(doc)).toString(), QString("Home"));
    QVERIFY(!e->document().saved());
    QTest::keyClicks(controls(e).link, "index.htm");
    QCOMPARE(doc->link(), std::string("index.htm"));
    controls(e).target->setCurrentIndex(1);  // what choosing from the list does
    QCOMPARE(doc->target(), std::string("1"));
    // The picture list can be edited, so a name that is not in it is typed into its inner line
    // edit.
    QTest::keyClicks(controls(e).image->lineEdit(), "mine.gif");
    QCOMPARE(doc->imageName(), std::string("mine.gif"));
    QTest::keyClick(controls(e).image->lineEdit(), Qt::Key_Return);
    QCOMPARE(controls(e).image->count(), 2);  // typed text is never added to the list
    QCOMPARE(doc->imageName(), std::string("mine.gif"));
    controls(e).image->setCurrentIndex(1);
    QCOMPARE(doc->imageName(), std::string("ftv2doc_2.gif"));

    // Selecting the folder reloads the fields from another node. If that loading counted as an
    // edit, or if edits still went to the old node, the document's values checked at the end would
    // be different.
    e.click(folder);
    QCOMPARE(controls(e).caption->text(), QString("f"));
    controls(e).state->setCurrentIndex(1);
    QCOMPARE(folder->openState(), std::string("1"));
    QCOMPARE(doc->target(), std::string("1"));
    QCOMPARE(doc->caption(), std::string("Home"));
}

void MainWindowTest::typedTextsLoseWhatAFileCannotCarry()
{
    Editor e;
    TreeNode* doc = e.add(e.add(nullptr, "r"), "d", true);
    e->treeEditor().selectNode(doc);
    e->propertyPanel().showNode(doc);
    controls(e).caption->clear();
    // Leading blanks and tabs go, and the line break and the zero character are taken out without
    // a replacement, so " \t Two\r\nlines" plus zero and "!" becomes "Twolines!".
    controls(e).caption->insert(QString(" \t Two\r\nlines") + QChar(0) + "!");  // as a paste does
    QCOMPARE(doc->caption(), std::string("Twolines!"));
    QCOMPARE(controls(e).caption->text(), QString("Twolines!"));
    controls(e).caption->setCursorPosition(0);
    // A space at position 0 would become a leading blank, so it is dropped at once and the node's
    // caption does not change.
    QTest::keyClick(controls(e).caption, Qt::Key_Space);
    QCOMPARE(doc->caption(), std::string("Twolines!"));
    controls(e).caption->setCursorPosition(3);
    QTest::keyClick(controls(e).caption, Qt::Key_Space);
    QCOMPARE(doc->caption(), std::string("Two lines!"));
    // The space went in at position 3, so the cursor belongs at 4. Writing the cleaned text back
    // into the edit without restoring the cursor would send it to the end and make typing in the
    // middle impossible.
    QCOMPARE(controls(e).caption->cursorPosition(), 4);

    // A link loses its line break but keeps the blanks at both ends, unlike a caption.
    controls(e).link->insert(" a b\n.htm ");
    QCOMPARE(doc->link(), std::string(" a b.htm "));
    controls(e).image->lineEdit()->insert("x\r.gif");
    QCOMPARE(doc->imageName(), std::string("x.gif"));
    controls(e).frame->selectAll();
    // The cleaned name is used in both places that show or store it, the document's options and
    // the first entry of the target list.
    controls(e).frame->insert("top\nframe");
    QCOMPARE(e->document().options().TargetFrame, std::string("topframe"));
    QCOMPARE(controls(e).target->itemText(0), QString("topframe"));
}

void MainWindowTest::panelEditsNeedASelectionAndAClearGuard()
{
    Editor e;
    TreeNode* root = e.add(nullptr, "r");
    TreeNode* doc = e.add(root, "d", true);
    e.click(doc);
    // What the program writes into the panels (an open, an undo) is no edit.
    GlobalOptions shown;
    shown.TargetFrame = "W";
    shown.AutoClose = true;
    ApplyOptions(e->document(), shown);
    QCOMPARE(controls(e).frame->text(), QString("W"));
    QVERIFY(controls(e).autoClose->isChecked());
    // The default options are put back so that the final values match a fresh document. Both calls
    // change widgets, and their change signals must not be taken for typing.
    ApplyOptions(e->document(), GlobalOptions());
    e->propertyPanel().showNode(doc);
    e->propertyPanel().showCaption("X");  // a rename in the tree, shown
    // Besides the saved flag, the undo stack and each field of the node are checked: a value that
    // slipped through a change signal would show in at least one of them.
    QCOMPARE(e->document().undoStack().count(), 0);
    QCOMPARE(doc->caption(), std::string("d"));
    QCOMPARE(doc->link(), std::string(""));
    QCOMPARE(doc->target(), std::string("0"));
    QCOMPARE(doc->imageName(), std::string(""));
    QCOMPARE(controls(e).target->itemText(0), QString("main_frame"));
    QVERIFY(e->document().saved());

    // Nothing selected: the panel keeps its content and edits change no node.
    QTest::mouseClick(controls(e).tree->viewport(), Qt::RightButton, {}, QPoint(100, 400));
    QCOMPARE(e->treeEditor().selectedNode(), nullptr);
    QCOMPARE(controls(e).caption->text(), QString("X"));  // the click had selected the caption
    // Both nodes are compared afterwards, because a stray edit could reach the node selected last
    // as well as the root.
    QTest::keyClicks(controls(e).caption, "Q");
    QTest::keyClicks(controls(e).link, "Q");
    QCOMPARE(doc->caption(), std::string("d"));
    QCOMPARE(root->caption(), std::string("r"));
    QCOMPARE(doc->link(), std::string(""));
    QVERIFY(e->document().saved());
}

void MainWindowTest::textsKeepEveryByte()
{
    Editor e;
    // These bytes are not valid UTF-8, so a conversion through UTF-8 would replace some of them
    // and the caption would come back different.
    const std::string caption("Caf\xE9 \xFF\xFE", 7);
    // QLineEdit cuts its text at 32767 characters unless told otherwise. With 40000 letters in the
    // link, typing one more character would then save a shortened text.
    const std::string link = "p\xE4ge.htm?" + std::string(40000, 'q');  // past a line edit's usual limit
    TreeNode* doc = e.add(e.add(nullptr, "r"), "", true);
    e.model().setCaption(doc, caption);
    e.model().setRecordField(doc, TreeModel::Field::Link, link);
    e.model().setRecordField(doc, TreeModel::Field::ImageName, "\xA0.gif");
    e.click(doc);
    QCOMPARE(doc->caption(), caption);  // loading the panel writes nothing back
    QCOMPARE(doc->link(), link);
    controls(e).caption->end(false);
    QTest::keyClicks(controls(e).caption, "!");
    QCOMPARE(doc->caption(), caption + "!");
    controls(e).link->end(false);
    QTest::keyClicks(controls(e).link, "!");
    QCOMPARE(doc->link(), link + "!");
    // The byte A0 is a no-break space in Latin-1, which Qt counts as white space when it trims. It
    // has to survive both the loading and an edit in front of it.
    controls(e).image->lineEdit()->home(false);
    QTest::keyClicks(controls(e).image->lineEdit(), "x");
    QCOMPARE(doc->imageName(), std::string("x\xA0.gif"));
}

void MainWindowTest::frameNameFillsTheFirstTarget()
{
    Editor e;
    TreeNode* doc = e.add(e.add(nullptr, "r"), "d", true);
    e.model().setRecordField(doc, TreeModel::Field::Target, "1");
    e.click(doc);
    QCOMPARE(controls(e).target->currentIndex(), 1);
    controls(e).frame->selectAll();
    QTest::keyClicks(controls(e).frame, "content");
    QCOMPARE(controls(e).target->itemText(0), QString("content"));
    // Changing the frame name makes the list show its first entry, but this is done by the program
    // and not chosen by the user, so the node keeps its "1".
    QCOMPARE(controls(e).target->currentIndex(), 0);
    QCOMPARE(doc->target(), std::string("1"));
    QCOMPARE(e->document().options().TargetFrame, std::string("content"));
    QVERIFY(!e->document().saved());

    GlobalOptions options;
    options.TargetFrame = "frame\xE9";
    options.UseTextLinks = false;
    options.AutoClose = true;
    // The typing above had marked the document unsaved. Resetting the flag lets the next check
    // show that applied options do not set it again.
    e->document().setSaved(true);
    ApplyOptions(e->document(), options);
    QVERIFY(e->document().saved());
    QCOMPARE(e->document().options().TargetFrame, options.TargetFrame);
    // The entry is converted back to bytes for the comparison, so the E9 in the name is checked as
    // stored.
    QCOMPARE(FromQt(controls(e).target->itemText(0)), options.TargetFrame);
    QVERIFY(!e->document().options().UseTextLinks && e->document().options().AutoClose);
}

void MainWindowTest::checkBoxesMarkUnsaved()
{
    for (const char* name : {"chkUSETEXTLINKS", "chkAutoClose"}) {
        // Each box gets its own window; with a shared one, the first click would already have left
        // the document unsaved and the second check would pass by itself.
        Editor e;
        auto* box = e->findChild<QCheckBox*>(name);
        // The two boxes start in different states, text links on and auto-close off, so the
        // expected state is taken from the one found.
        const bool was = box->isChecked();
        QTest::mouseClick(box, Qt::LeftButton);
        QCOMPARE(box->isChecked(), !was);
        QVERIFY(!e->document().saved());
    }
}

void MainWindowTest::enterMovesTheFocus()
{
    Editor e;
    // The application's focus widget is null while none of its windows is active, so this test
    // needs an activated window; the others ask the window itself.
    test::ShowActive(*e.form);
    controls(e).caption->setText("caption");
    controls(e).link->setText("link");
    // Return on the main block and Enter on the number pad are separate keys in Qt and have to act
    // the same. Caption leads to link, while link and frame name both lead back to the caption.
    for (int key : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
        controls(e).caption->setFocus();
        QTest::keyClick(controls(e).caption, Qt::Key(key));
        QCOMPARE(QApplication::focusWidget(), controls(e).link);
        QCOMPARE(controls(e).link->selectedText(), QString("link"));
        QTest::keyClick(controls(e).link, Qt::Key(key));
        QCOMPARE(QApplication::focusWidget(), controls(e).caption);
        controls(e).frame->setFocus();
        QTest::keyClick(controls(e).frame, Qt::Key(key));
        QCOMPARE(QApplication::focusWidget(), controls(e).caption);
    }
    // The keys must not change the text or press a button; an unchanged caption and an empty log
    // show both.
    QCOMPARE(controls(e).caption->text(), QString("caption"));
    QVERIFY(e.prompts.log.isEmpty());
}

void MainWindowTest::browseLink()
{
    // The link is what a page in the folder the build writes reaches the file by: before a
    // project has a folder of its own that is the application's out/.
    Editor e;
    const QString app = e.dir.path();
    TreeNode* doc = e.add(e.add(nullptr, "r"), "d", true);
    e.click(doc);
    // One answer is taken per dialog, in this order: a file inside the site folder, a cancel,
    // which is written as nullopt, and a file outside the folder.
    e.prompts.fileNames = {app + "/out/docs/my page#1.html", std::nullopt, app + "/shared/a.html"};
    QTest::mouseClick(controls(e).browseLink, Qt::LeftButton);
    QCOMPARE(e.prompts.fileRequests.size(), 1);
    const FileDialogRequest first = e.prompts.fileRequests[0];
    QCOMPARE(first.directory, app + "/out");
    QCOMPARE(first.title, QString("Open"));
    QCOMPARE(first.filter, QString("HTML Files (*.html;*.htm)|*.html;*.htm|All Files (*.*)|*.*"));
    QVERIFY(first.defaultSuffix.isEmpty());  // a typed name is taken as typed
    // The part of the path after out/ becomes the link. The space is written as %20 and the # as
    // %23, because a bare # in a link would start a fragment and the browser would look for "my
    // page".
    QCOMPARE(controls(e).link->text(), QString("docs/my%20page%231.html"));
    QCOMPARE(doc->link(), std::string("docs/my%20page%231.html"));
    // The folder of the chosen file is remembered with its slash, and the next dialog starts there
    // instead of in out.
    QCOMPARE(e->propertyPanel().lastLinkFolder(), app + "/out/docs/");
    QCOMPARE(e->focusWidget(), controls(e).link);
    QCOMPARE(e.prompts.log, QStringList{"openDialog: " + app + "/out"});

    QTest::mouseClick(controls(e).browseLink, Qt::LeftButton);  // cancelled
    QCOMPARE(e.prompts.fileRequests[1].directory, app + "/out/docs/");
    QCOMPARE(doc->link(), std::string("docs/my%20page%231.html"));

    // Outside the site folder: a "../" link, and the author is told where it works.
    e.prompts.log.clear();
    QTest::mouseClick(controls(e).browseLink, Qt::LeftButton);
    QCOMPARE(doc->link(), std::string("../shared/a.html"));
    QCOMPARE(e.prompts.entries("message: "),
             QStringList{"message: The link ../shared/a.html leaves the site folder " + app +
                         "/out: it works where the folders around the site are copied with it, not on a server "
                         "that holds the site alone."});
    QCOMPARE(e->propertyPanel().lastLinkFolder(), app + "/shared/");

    // A project with a site folder of its own: links are relative to it.
    ProjectSettings settings = e->document().settings();
    settings.web.OutputFolder = "p-site";
    e->document().applySettings(settings);
    // The output folder is relative to the folder of the project file: "p-site" with
    // Projects/p.dnx means Projects/p-site. The file chosen next lies inside it, so its link needs
    // no "../". Both the settings and the file name are needed for this.
    e->document().setFileName(app + "/Projects/p.dnx");
    e.prompts.fileNames = {app + "/Projects/p-site/api/API.html"};
    QTest::mouseClick(controls(e).browseLink, Qt::LeftButton);
    QCOMPARE(doc->link(), std::string("api/API.html"));

    // Before its first build the site folder is not there yet: the dialog starts above it.
    Editor fresh;
    // A second window is used because the first one remembers the folder of its last link and
    // would start the dialog there.
    TreeNode* page = fresh.add(fresh.add(nullptr, "r"), "d", true);
    fresh.click(page);
    settings = fresh->document().settings();
    settings.web.OutputFolder = "p-site/pages";
    fresh->document().applySettings(settings);
    // Only Projects is created, so both levels of p-site/pages are absent and the start folder has
    // to go up twice to reach one that exists.
    QDir(fresh.dir.path()).mkpath("Projects");
    fresh->document().setFileName(fresh.dir.path() + "/Projects/p.dnx");
    QTest::mouseClick(controls(fresh).browseLink, Qt::LeftButton);
    QCOMPARE(fresh.prompts.log, QStringList{"openDialog: " + fresh.dir.path() + "/Projects"});
}

void MainWindowTest::shellCommands()
{
    Editor e;
    QTest::mouseClick(controls(e).help, Qt::LeftButton);
    QTest::mouseClick(controls(e).browseOut, Qt::LeftButton);
    // The expected list stands in extra parentheses because the preprocessor would otherwise split
    // the braces at the comma and see too many arguments. Opened pages and folders go into the
    // same log as the messages.
    QCOMPARE(e.prompts.log,
             (QStringList{"open: " + e.dir.path() + "/Help/index.htm", "explore: " + e.dir.path() + "/out"}));
    QVERIFY(e->document().saved());
}

void MainWindowTest::savedIndicator()
{
    Editor e;
    e->document().setSaved(true);
    QCOMPARE(controls(e).save->toolTip(), QString("Save"));
    QCOMPARE(e.saveButtonImage(), SavedPicture().toImage());
    // The hint texts are replaced after the window was built and take effect when the saved state
    // next changes. SaveHint belongs to the unsaved state and SaveAsHint to the saved one.
    e->messages().SaveHint = "Store";
    e->messages().SaveAsHint = "Store as";
    e->document().setSaved(false);
    QCOMPARE(controls(e).save->toolTip(), QString("Store"));
    QCOMPARE(e.saveButtonImage(), NotSavedPicture().toImage());
    // This text serves as a marker: if setting the same state again refreshed the button, "Store"
    // would replace it.
    controls(e).save->setToolTip("changed elsewhere");
    e->document().setSaved(false);  // no change of state: hint and picture are left alone
    QCOMPARE(controls(e).save->toolTip(), QString("changed elsewhere"));
    e->document().setSaved(true);
    QCOMPARE(controls(e).save->toolTip(), QString("Store as"));
    QCOMPARE(e.saveButtonImage(), SavedPicture().toImage());
    QVERIFY(e->document().saved());
}

void MainWindowTest::errorBoundaryKeepsHandlersAlive()
{
    Editor e;
    TreeNode* doc = e.add(e.add(nullptr, "r"), "d", true);
    e.click(doc);
    // A failure in a handler: the error box, and the panel's guard is clear again afterwards
    // (also after a failure while it writes its own fields), so typing still reaches the node.
    const bool ok = e->guarded([&] { throw Error("Cannot create file /nowhere/x.dnx"); });
    QVERIFY(!ok);
    // The thrown text has no full stop and the box shows it with one; the index message further
    // down is logged without one.
    QCOMPARE(e.prompts.log, QStringList{"error: Cannot create file /nowhere/x.dnx."});
    // The tree has 2 nodes, so position 7 fails inside the panel's own method, the case where a
    // guard set during loading could stay set.
    QVERIFY(!e->guarded([&] { e->propertyPanel().showNode(7); }));
    QCOMPARE(e.prompts.log.last(), QString("error: List index out of bounds (7)"));
    controls(e).caption->end(false);
    QTest::keyClicks(controls(e).caption, "!");
    QCOMPARE(doc->caption(), std::string("d!"));
}

void MainWindowTest::mouseButtonsAndSelection()
{
    Editor e;
    TreeNode* root = e.add(nullptr, "r");
    TreeNode* a = e.add(root, "a");
    TreeNode* b = e.add(root, "b", true);
    // The root has to be open, or its children would have no rows to aim at.
    e->treeEditor().expandNode(root);

    // Right and middle buttons select nothing while nothing is selected.
    QTest::mouseClick(controls(e).tree->viewport(), Qt::RightButton, {}, e.at(a));
    QTest::mouseClick(controls(e).tree->viewport(), Qt::MiddleButton, {}, e.at(a));
    QCOMPARE(e->treeEditor().selectedNode(), nullptr);
    QVERIFY(controls(e).caption->text().isEmpty());

    // Left: selects, loads the panel, and the release moves the focus to the caption.
    e.click(a);
    QCOMPARE(e->treeEditor().selectedNode(), a);
    QCOMPARE(controls(e).caption->text(), QString("a"));
    QCOMPARE(e->focusWidget(), controls(e).caption);
    QCOMPARE(controls(e).caption->selectedText(), QString("a"));

    // Right, once something is selected: the node under the pointer.
    e.click(b, Qt::RightButton);
    QCOMPARE(e->treeEditor().selectedNode(), b);
    QCOMPARE(controls(e).caption->text(), QString("b"));
    QVERIFY(controls(e).target->isEnabled());
    // The middle button has no effect even now that something is selected, which is where it
    // differs from the right one.
    e.click(a, Qt::MiddleButton);
    QCOMPARE(e->treeEditor().selectedNode(), b);
    // Left over empty space keeps the selection.
    QTest::mouseClick(controls(e).tree->viewport(), Qt::LeftButton, {}, QPoint(100, 400));
    QCOMPARE(e->treeEditor().selectedNode(), b);
    QVERIFY(e->document().saved());
}

void MainWindowTest::keyboardSelectionLoadsThePanel()
{
    Editor e;
    TreeNode* root = e.add(nullptr, "r");
    e.add(root, "a");
    TreeNode* b = e.add(root, "b", true);
    e->treeEditor().expandNode(root);
    e.click(root);
    // The click on the root moved the focus to the caption, so it has to return to the tree before
    // the arrow keys. From r, two steps down pass a and end on b.
    controls(e).tree->setFocus();
    QTest::keyClick(controls(e).tree, Qt::Key_Down);
    QTest::keyClick(controls(e).tree, Qt::Key_Down);
    QCOMPARE(e->treeEditor().selectedNode(), b);
    QCOMPARE(controls(e).caption->text(), QString("b"));
    QVERIFY(controls(e).target->isEnabled());
}

void MainWindowTest::folderImagesFollowExpansion()
{
    Editor e;
    TreeNode* root = e.add(nullptr, "r");
    TreeNode* full = e.add(root, "full");
    e.add(full, "x", true);
    TreeNode* empty = e.add(root, "empty");
    TreeNode* loose = e.add(nullptr, "loose", true);
    e.add(loose, "child", true);
    e->treeEditor().expandNode(root);
    QCOMPARE(root->imageIndex(), int(nkOpenFolder));
    // A node has two image numbers, and both have to change with it, on opening as well as on
    // closing.
    QCOMPARE(root->selectedIndex(), int(nkOpenFolder));

    // The index is looked up for each use, since a plain model index is not meant to be kept
    // across changes to the tree, and a node is added further down.
    const auto index = [&](TreeNode* n) { return e.model().indexOf(n); };
    controls(e).tree->expand(index(full));
    QCOMPARE(full->imageIndex(), int(nkOpenFolder));
    controls(e).tree->collapse(index(full));
    QCOMPARE(full->imageIndex(), int(nkClosedFolder));
    QCOMPARE(full->selectedIndex(), int(nkClosedFolder));

    // A childless folder does not open; once it has a child it opens like any other.
    controls(e).tree->expand(index(empty));
    QCOMPARE(empty->imageIndex(), int(nkClosedFolder));
    QVERIFY(!controls(e).tree->isExpanded(index(empty)));
    e->treeEditor().selectNode(empty);
    QTest::mouseClick(controls(e).addDocument, Qt::LeftButton);
    QVERIFY(controls(e).tree->isExpanded(index(empty)));
    QCOMPARE(empty->imageIndex(), int(nkOpenFolder));

    // A document with children keeps the document image either way.
    controls(e).tree->expand(index(loose));
    controls(e).tree->collapse(index(loose));
    QCOMPARE(loose->imageIndex(), int(nkDocument));

    // Closing a folder moves a selection inside it up to the folder.
    e->treeEditor().selectNode(full->child(0));
    controls(e).tree->collapse(index(full));
    // If the selection stayed on the hidden child, the panel would go on editing a node that the
    // tree no longer shows.
    QCOMPARE(e->treeEditor().selectedNode(), full);
    QCOMPARE(controls(e).caption->text(), QString("full"));
}

void MainWindowTest::renameInPlace()
{
    Editor e;
    TreeNode* root = e.add(nullptr, "r");
    TreeNode* doc = e.add(root, "d", true);
    e.click(doc);
    // Opens the in-place editor, replaces its text and ends it with the given key; Return and
    // Enter store the text, Escape drops it.
    const auto renameTo = [&](const QString& text, Qt::Key finish) {
        const QModelIndex index = e.model().indexOf(doc);
        controls(e).tree->edit(index);
        // While an item is being edited, indexWidget returns its editor.
        auto* editor = qobject_cast<QLineEdit*>(controls(e).tree->indexWidget(index));
        QVERIFY(editor);
        editor->selectAll();
        editor->insert(text);  // typed or pasted; a typed TAB would end the edit
        QTest::keyClick(editor, finish);
        // The view may close the editor only after the key has been handled, so this waits; the
        // next rename could otherwise start while the old edit is still open.
        QTRY_VERIFY(!controls(e).tree->isEditing());
    };
    renameTo("About us", Qt::Key_Return);
    QCOMPARE(doc->caption(), std::string("About us"));
    QCOMPARE(controls(e).caption->text(), QString("About us"));
    QVERIFY(!e->document().saved());
    renameTo("ignored", Qt::Key_Escape);
    QCOMPARE(doc->caption(), std::string("About us"));
    e->document().setSaved(true);
    renameTo("About us", Qt::Key_Return);  // the same text still counts as an edit
    QVERIFY(!e->document().saved());
    // A release over the tree while an edit is open leaves the edit open.
    const QModelIndex index = e.model().indexOf(doc);
    controls(e).tree->edit(index);
    QVERIFY(controls(e).tree->isEditing());
    // A left release over the tree normally moves the focus to the caption, and losing the focus
    // would end the edit. The release comes without a press, because a press would itself act on
    // the row.
    QTest::mouseRelease(controls(e).tree->viewport(), Qt::LeftButton, {}, e.at(doc));
    QVERIFY(controls(e).tree->isEditing());
    QVERIFY(controls(e).tree->indexWidget(index));
    QTest::keyClick(controls(e).tree->indexWidget(index), Qt::Key_Escape);
    QTRY_VERIFY(!controls(e).tree->isEditing());
    // A rename in the tree drops leading blanks just as the caption edit does, so "  \tPadded" is
    // stored as "Padded". The key typed into the panel afterwards shows that its edits still reach
    // the node.
    renameTo("  \tPadded", Qt::Key_Enter);
    QCOMPARE(doc->caption(), std::string("Padded"));
    controls(e).caption->end(false);
    QTest::keyClicks(controls(e).caption, "!");
    QCOMPARE(doc->caption(), std::string("Padded!"));
    QVERIFY(e.prompts.log.isEmpty());
}

// Tree: r { A { A1 doc, AB { AB1 doc } }, B, D doc, E doc }
void MainWindowTest::dropDecisions_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("target");
    // An empty message means that nothing at all is logged; any other text is expected after a
    // beep.
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shape");
    // The saved flag separates a refused drop, which leaves it true, from one that was carried
    // out, which clears it even when the shape stays the same.
    QTest::addColumn<bool>("saved");
    const QString unchanged = "0:r 1:A 2:A1 2:AB 3:AB1 1:B 1:D 1:E";
    // The same-node test comes before the root test, so this row gets the first message and not
    // the one about the root.
    QTest::newRow("root onto itself")
        << "r"
        << "r"
        << "Destination node is the same as the source node" << unchanged << true;
    QTest::newRow("root onto a folder") << "r"
                                        << "B"
                                        << "Can't drag/drop the root" << unchanged << true;
    // The folder a node already lies in counts as the same place, so dropping A on r is answered
    // like dropping it on itself.
    QTest::newRow("onto its own folder")
        << "A"
        << "r"
        << "Destination node is the same as the source node" << unchanged << true;
    QTest::newRow("into its own child") << "A"
                                        << "AB"
                                        << "Can't drop parent onto child" << unchanged << true;
    QTest::newRow("folder onto itself")
        << "AB"
        << "AB"
        << "Destination node is the same as the source node" << unchanged << true;
    // No node has an empty caption, so the target stays null, as when a drag ends over empty
    // space. That is ignored without a sound or a message.
    QTest::newRow("no node there") << "A"
                                   << ""
                                   << "" << unchanged << true;
    // The whole subtree moves along, so each node in it is one level deeper than before: A goes
    // from 1 to 2 and AB1 from 3 to 4.
    QTest::newRow("into a folder") << "A"
                                   << "B"
                                   << ""
                                   << "0:r 1:B 2:A 3:A1 3:AB 4:AB1 1:D 1:E" << false;
    QTest::newRow("document into a folder") << "AB1"
                                            << "A"
                                            << ""
                                            << "0:r 1:A 2:A1 2:AB 2:AB1 1:B 1:D 1:E" << false;
    // A document takes no dropped nodes as children; the moved node becomes its sibling, directly
    // in front of it. E leaves the top folder and becomes the first child of A.
    QTest::newRow("before a document") << "E"
                                       << "A1"
                                       << ""
                                       << "0:r 1:A 2:E 2:A1 2:AB 3:AB1 1:B 1:D" << false;
    // B already stands directly before D, so the move gives the same shape, yet it counts as a
    // change to the document.
    QTest::newRow("before the next document") << "B"
                                              << "D"
                                              << "" << unchanged << false;
    QTest::newRow("onto a document inside itself") << "A"
                                                   << "A1"
                                                   << "" << unchanged << false;
    QTest::newRow("root onto a document") << "r"
                                          << "D"
                                          << "" << unchanged << false;
    // The node leaves its folder and lands before E, so AB goes from level 2 to 1 and its child
    // AB1 from 3 to 2.
    QTest::newRow("out before a document") << "AB"
                                           << "E"
                                           << ""
                                           << "0:r 1:A 2:A1 1:B 1:D 1:AB 2:AB1 1:E" << false;
}

void MainWindowTest::dropDecisions()
{
    QFETCH(QString, source);
    QFETCH(QString, target);
    QFETCH(QString, message);
    QFETCH(QString, shape);
    QFETCH(bool, saved);
    Editor e;
    TreeNode* r = e.add(nullptr, "r");
    TreeNode* a = e.add(r, "A");
    e.add(a, "A1", true);
    e.add(e.add(a, "AB"), "AB1", true);
    e.add(r, "B");
    e.add(r, "D", true);
    e.add(r, "E", true);
    TreeNode* from = nullptr;
    TreeNode* onto = nullptr;
    // Captions in this tree are unique, so they identify the nodes. When a row names the same
    // caption twice, both pointers end on one node.
    e->document().tree().forEach([&](TreeNode* n) {
        if (ToQt(n->caption()) == source) from = n;
        if (ToQt(n->caption()) == target) onto = n;
    });
    // The link marks the moved node: finding it on the selected node afterwards shows that the
    // record travelled with the caption.
    e.model().setRecordField(from, TreeModel::Field::Link, "moved.htm");
    e->treeEditor().selectNode(from);
    // The drop is called directly, without a mouse drag, so the rules can be tested without
    // running a drag loop.
    e->treeEditor().drop(from, onto);

    QCOMPARE(e.shape(), shape);
    QCOMPARE(e->document().saved(), saved);
    if (message.isEmpty()) {
        QVERIFY(e.prompts.log.isEmpty());
    } else {
        QCOMPARE(e.prompts.log, (QStringList{"beep", "message: " + message}));
    }
    // The node is reached through the selection and not through the old pointer, so the check does
    // not rely on the move keeping the same object.
    TreeNode* selected = e->treeEditor().selectedNode();
    QVERIFY(selected);
    QCOMPARE(ToQt(selected->caption()), source);
    QCOMPARE(selected->link(), std::string("moved.htm"));
    if (!saved) QCOMPARE(controls(e).caption->text(), source);
}

void MainWindowTest::dropIntoFolderKeepsTheMovedNodeSelected()
{
    Editor e;
    TreeNode* r = e.add(nullptr, "r");
    TreeNode* a = e.add(r, "A");
    TreeNode* sub = e.add(a, "sub");
    e.add(sub, "s1", true);
    TreeNode* b = e.add(r, "B");
    e.add(b, "b1", true);
    e->treeEditor().expandNode(r);
    e->treeEditor().expandNode(a);
    e->treeEditor().expandNode(sub);
    e->treeEditor().selectNode(a);
    e->treeEditor().drop(a, b);
    // B already had b1, so the moved folder is appended behind it at position 1.
    TreeNode* moved = b->child(1);
    QCOMPARE(ToQt(moved->caption()), QString("A"));
    QCOMPARE(e->treeEditor().selectedNode(), moved);
    QCOMPARE(controls(e).caption->text(), QString("A"));
    QVERIFY(controls(e).tree->isExpanded(e.model().indexOf(b)));
    QCOMPARE(b->imageIndex(), int(nkOpenFolder));
    // A and its subfolder were open before the move and are closed after it; the target folder is
    // the one that gets opened, so that the moved node can be seen.
    QVERIFY(!controls(e).tree->isExpanded(e.model().indexOf(moved)));
    QVERIFY(!controls(e).tree->isExpanded(e.model().indexOf(moved->child(0))));
    // The six nodes are r, A, sub, s1, B and b1. A copy left behind or a child lost on the way
    // would change the count.
    QCOMPARE(e->document().tree().count(), std::size_t(6));
}

void MainWindowTest::foreignDragsAreRefused()
{
    Editor e;
    TreeNode* r = e.add(nullptr, "r");
    TreeNode* a = e.add(r, "A");
    e.add(r, "B");
    e->treeEditor().expandNode(r);
    QSignalSpy dropped(controls(e).tree, &NodeTreeView::nodeDropped);
    // Another program's drag (no source in this program), even one that claims our type.
    QMimeData data;
    data.setData(TreeModel::kNodeMimeType, "1");
    data.setText("A");
    const QPoint pos = e.at(a);
    // Enter, move and drop are sent one by one, so each handler has to refuse by itself. In a real
    // drag, a refused enter would keep the later events away and leave their handlers untested.
    QDragEnterEvent enter(pos, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(controls(e).tree->viewport(), &enter);
    QVERIFY(!enter.isAccepted());
    QDragMoveEvent move(pos, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(controls(e).tree->viewport(), &move);
    QVERIFY(!move.isAccepted());
    QDropEvent drop(pos, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(controls(e).tree->viewport(), &drop);
    QVERIFY(!drop.isAccepted());
    QCOMPARE(dropped.count(), 0);
    QCOMPARE(e.shape(), QString("0:r 1:A 1:B"));
    QVERIFY(e->document().saved());
}

void MainWindowTest::formShowRunsOnce()
{
    {
        // Closing the window ends the program: it says so once the close is accepted.
        Editor e;
        QSignalSpy closed(e.form.get(), &MainWindow::closed);
        QVERIFY(e->close());
        QCOMPARE(closed.count(), 1);
    }
    // The offer is made once, when the window is first shown; showing it again makes none.
    ScriptedPrompts prompts;
    // The window is built by hand and not through Editor, which shows its window itself: the
    // association prompt has to be attached before the first show.
    QTemporaryDir dir;
    MemoryRegistry registry;
    platform::FileAssociation association(registry, "/opt/dendrix/dendrix");
    MainWindow form(prompts, dir.path() + "/");
    form.createAssociationPrompt(association);
    int offers = 0;
    // The prompt is modal and waits in its own event loop, so nothing after the show would get to
    // answer it. The timer also fires in that loop, finds the prompt and clicks a button. It keeps
    // running for the rest of the test, so a second offer would be counted too.
    QTimer answer;
    answer.setInterval(5);
    connect(&answer, &QTimer::timeout, [&] {
        auto* prompt = qobject_cast<AssociationPrompt*>(QApplication::activeModalWidget());
        // Most ticks find no prompt, or one that is not visible yet, and are passed over; the next
        // tick comes 5 milliseconds later.
        if (!prompt || !prompt->isVisible()) return;
        ++offers;
        prompt->findChild<QPushButton*>(QStringLiteral("BitBtn2"))->click();
    });
    answer.start();
    QSignalSpy shown(&form, &MainWindow::shown);
    form.show();
    // Waiting counts signals that arrive from this call on, so the signal has to come after show()
    // has returned and not during it.
    QVERIFY(shown.wait(5000));
    QCOMPARE(offers, 1);
    form.hide();
    form.show();
    bool settled = false;  // a step queued after the show runs once the show is handled
    QTimer::singleShot(0, [&] { settled = true; });
    QTRY_VERIFY(settled);
    QCOMPARE(shown.count(), 1);
    QCOMPARE(offers, 1);
    // A failing offer is reported and the window goes on.
    MemoryRegistry damaged;
    // The entry for the file type holds binary data where a text is expected, so reading it throws
    // while the offer is being prepared.
    damaged.setValue(Hive::ClassesRoot, ".dnx", "", RegistryValue{ValueType::Binary, "x"});
    platform::FileAssociation failing(damaged, "/opt/dendrix/dendrix");
    MainWindow second(prompts, dir.path() + "/");
    second.createAssociationPrompt(failing);
    QSignalSpy secondShown(&second, &MainWindow::shown);
    second.show();
    QVERIFY(secondShown.wait(5000));
    QCOMPARE(prompts.entries("error").size(), 1);
    QVERIFY(prompts.log.last().startsWith("error: Invalid data type for"));
    // The timer is still running and would have counted a prompt, so the unchanged number shows
    // that the failure came before one was put up.
    QCOMPARE(offers, 1);
}

// The class with Q_OBJECT is declared in this source file and not in a header, so the code that
// moc generates for it has to be included here.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
