// Undo and redo of every kind of change, driven by the keyboard and the mouse, with the saved
// indicator following the history.

#include "byte_text.h"
#include "color_swatch.h"
#include "colors_dialog.h"
#include "editor_fixture.h"
#include "main_controls.h"
#include "main_window.h"
#include "node_tree_view.h"
#include "project_file.h"
#include "scripted_prompts.h"
#include "styles.h"
#include "tree_model.h"
#include "window_helpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QUndoStack>
#include <QtTest>

#include <functional>
#include <memory>

using namespace dendrix;
using namespace dendrix::ui;
using test::controls;
using test::FindCaption;
using test::TypeKeys;

namespace {

// A shown, active main window with a small saved project:
// r > A (open) > A1 (doc), AB > AB1 (doc); r > B; r > D (doc); r > E (doc).
struct Editor : test::EditorFixture {
    // The callback in Setup fills the tree before the window shows; marking it saved afterwards
    // makes that tree the clean state the tests undo back to.
    Editor() : EditorFixture(Setup()) { form->document().setSaved(true); }
    static test::EditorSetup Setup()
    {
        test::EditorSetup setup;
        setup.outFolder = false;
        // The rows for colour, decoration, remembered folders and highlight rely on the dialog
        // already existing: they reach its controls through colorsDialogIfCreated().
        setup.colorsDialog = true;
        setup.beforeShow = [](MainWindow& form) {
            TreeModel& m = form.document().model();
            TreeNode* r = m.addNode(nullptr, "r", nkClosedFolder, FolderRecord());
            TreeNode* a = m.addNode(r, "A", nkClosedFolder, FolderRecord());
            m.addNode(a, "A1", nkDocument, DocumentRecord());
            TreeNode* ab = m.addNode(a, "AB", nkClosedFolder, FolderRecord());
            m.addNode(ab, "AB1", nkDocument, DocumentRecord());
            m.addNode(r, "B", nkClosedFolder, FolderRecord());
            m.addNode(r, "D", nkDocument, DocumentRecord());
            m.addNode(r, "E", nkDocument, DocumentRecord());
            form.treeEditor().expandNode(r);
            form.treeEditor().expandNode(a);
        };
        return setup;
    }
    TreeNode* find(const char* caption) { return FindCaption(form->document().tree(), caption); }
    void click(const char* caption)
    {
        const QModelIndex index = form->document().model().indexOf(find(caption));
        // scrollTo brings the row into the viewport, where the click can hit it, and also opens
        // closed folders above the node. That is how AB1 inside the closed AB can be clicked. AB
        // is open from then on, so a state() to compare with has to be taken after the click.
        controls(form).tree->scrollTo(index);
        QTest::mouseClick(controls(form).tree->viewport(), Qt::LeftButton, {},
                          controls(form).tree->visualRect(index).center());
    }
    // Everything a project file keeps, plus the view: the selected node and the open folders.
    QString state()
    {
        // Only options and style are copied in; the output folder is checked on its own in
        // siteFolderOfTheFirstSaveOutlivesUndo. The view is appended in a form like "selected=D
        // open=r,A,", so a changed selection or folder counts as a difference too.
        ProjectSettings settings;
        settings.options = form->document().options();
        settings.style = form->document().style();
        QString view =
            "selected=" + (form->treeEditor().selectedNode() ? ToQt(form->treeEditor().selectedNode()->caption()) : "-") + " open=";
        form->document().tree().forEach([&](TreeNode* n) {
            if (form->treeEditor().isExpanded(n)) view += ToQt(n->caption()) + ",";
        });
        return ToQt(WriteProjectText(form->document().tree(), settings)) + view;
    }
    void keys(QKeySequence sequence) { TypeKeys(*form, sequence); }
    // Undo and redo go through the window's key sequences, not straight to the undo stack, so the
    // tests also cover which widget gets the keys.
    void undo() { keys(QKeySequence(Qt::CTRL | Qt::Key_Z)); }
    void redo() { keys(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)); }
};

using Action = std::function<void(Editor&)>;

}  // namespace

Q_DECLARE_METATYPE(Action)

class UndoTest : public QObject {
    Q_OBJECT
private slots:
    void everyActionUndoesAndRedoes_data();
    void everyActionUndoesAndRedoes();
    void typingMergesUntilTheFocusMoves();
    void savedIndicatorIsTheCleanState();
    void siteFolderOfTheFirstSaveOutlivesUndo();
    void undoOfARemovalRestoresTheSubtreeAndItsRecords();
    void newAndOpenStartANewHistory();
};

void UndoTest::everyActionUndoesAndRedoes_data()
{
    QTest::addColumn<QString>("select");  // clicked before the action
    QTest::addColumn<Action>("action");
    QTest::addColumn<int>("steps");  // undo steps the action made
    QTest::newRow("add folder") << QString("B") << Action([](Editor& e) {
        QTest::mouseClick(controls(e).addFolder, Qt::LeftButton);
    }) << 1;
    QTest::newRow("add document") << QString("AB1") << Action([](Editor& e) {
        QTest::mouseClick(controls(e).addDocument, Qt::LeftButton);
    }) << 1;
    QTest::newRow("remove button, open subtree")
        << QString("A") << Action([](Editor& e) { QTest::mouseClick(controls(e).remove, Qt::LeftButton); }) << 1;
    QTest::newRow("remove root after the question") << QString("r") << Action([](Editor& e) {
        // Answers are queued before the click, because the question is asked and answered while
        // mouseClick runs.
        e.prompts.answers.push_back(Answer::Yes);
        QTest::mouseClick(controls(e).remove, Qt::LeftButton);
    }) << 1;
    QTest::newRow("Esc") << QString("D") << Action([](Editor& e) {
        controls(e).tree->setFocus();
        QTest::keyClick(controls(e).tree, Qt::Key_Escape);
    }) << 1;
    QTest::newRow("Delete in the tree") << QString("AB") << Action([](Editor& e) {
        controls(e).tree->setFocus();
        QTest::keyClick(controls(e).tree, Qt::Key_Delete);
    }) << 1;
    QTest::newRow("rename in place") << QString("E") << Action([](Editor& e) {
        // F2 opens an editor in the tree, which takes the focus. The check tells it from the
        // panel's caption field, where typing would rename the node too. QVERIFY inside a lambda
        // leaves only the lambda; the test function goes on to its own checks.
        e.keys(QKeySequence(Qt::Key_F2));
        QWidget* editor = QApplication::focusWidget();
        QVERIFY(qobject_cast<QLineEdit*>(editor) && editor != controls(e).caption);
        QTest::keyClicks(editor, "Renamed");
        QTest::keyClick(editor, Qt::Key_Return);
        // Qt's item delegates commit on Return through a queued call, so the new caption is waited
        // for with the event loop running.
        QTRY_VERIFY(e.find("Renamed"));
    }) << 1;
    QTest::newRow("caption typed") << QString("D") << Action([](Editor& e) {
        // The click on the row leaves the old caption selected, so "Page" replaces "D". The four
        // keystrokes must count as one step.
        QTest::keyClicks(controls(e).caption, "Page");
        QVERIFY(e.find("Page"));
    }) << 1;
    QTest::newRow("link typed") << QString("D") << Action([](Editor& e) {
        controls(e).link->setFocus();
        QTest::keyClicks(controls(e).link, "d.htm");
    }) << 1;
    QTest::newRow("target chosen") << QString("D") << Action([](Editor& e) {
        controls(e).target->setFocus();
        QTest::keyClick(controls(e).target, Qt::Key_Down);
        QCOMPARE(e.find("D")->target(), std::string("1"));
    }) << 1;
    QTest::newRow("state chosen") << QString("B") << Action([](Editor& e) {
        controls(e).state->setFocus();
        QTest::keyClick(controls(e).state, Qt::Key_Down);
        QCOMPARE(e.find("B")->openState(), std::string("1"));
    }) << 1;
    QTest::newRow("image typed") << QString("E") << Action([](Editor& e) {
        controls(e).image->setFocus();
        QTest::keyClicks(controls(e).image->lineEdit(), "x.gif");
    }) << 1;
    QTest::newRow("drop into a folder") << QString("AB") << Action([](Editor& e) {
        // Dropped on a folder, the node goes inside it. Dropped on a document, as in the next
        // case, it goes right before it: r then holds B, D, A, E.
        e->treeEditor().drop(e.find("AB"), e.find("B"));
        QCOMPARE(e.find("AB")->parent(), e.find("B"));
    }) << 1;
    QTest::newRow("drop before a document") << QString("A") << Action([](Editor& e) {
        e->treeEditor().drop(e.find("A"), e.find("E"));
        QCOMPARE(e.find("A")->nextSibling(), e.find("E"));
    }) << 1;
    QTest::newRow("Alt+Up") << QString("D") << Action([](Editor& e) {
        // The children of r are A, B, D, E, so one move up takes D from row 2 to row 1.
        e.keys(QKeySequence(Qt::ALT | Qt::Key_Up));
        QCOMPARE(e.find("D")->row(), 1);
    }) << 1;
    QTest::newRow("Alt+Down, folder open") << QString("A") << Action([](Editor& e) {
        // Moves do not merge: going from row 0 to row 3 makes three undo steps, and the folder
        // must still be open at the end.
        e.keys(QKeySequence(Qt::ALT | Qt::Key_Down));
        e.keys(QKeySequence(Qt::ALT | Qt::Key_Down));
        e.keys(QKeySequence(Qt::ALT | Qt::Key_Down));
        QCOMPARE(e.find("A")->row(), 3);
        QVERIFY(e->treeEditor().isExpanded(e.find("A")));
    }) << 3;
    QTest::newRow("frame typed") << QString("r") << Action([](Editor& e) {
        controls(e).frame->setFocus();
        QTest::keyClicks(controls(e).frame, "_x");
        QCOMPARE(controls(e).target->itemText(0), QString("main_frame_x"));
    }) << 1;
    QTest::newRow("text links") << QString("r") << Action([](Editor& e) {
        QTest::mouseClick(controls(e).textLinks, Qt::LeftButton);
    }) << 1;
    QTest::newRow("auto-close") << QString("r") << Action([](Editor& e) {
        QTest::mouseClick(controls(e).autoClose, Qt::LeftButton);
    }) << 1;
    QTest::newRow("colour") << QString("r") << Action([](Editor& e) {
        e.prompts.colors.push_back(QColor(1, 2, 3));
        QTest::mouseClick(e->colorsDialogIfCreated()->findChild<ColorSwatch*>("panLinkColor"), Qt::LeftButton);
        // TColor keeps red in the lowest byte: red 1, green 2 and blue 3 give 0x01 + 0x0200 +
        // 0x030000 = 0x030201.
        QCOMPARE(e->document().style().LinkColor, TColor(0x030201));
    }) << 1;
    QTest::newRow("decoration") << QString("r") << Action([](Editor& e) {
        e->colorsDialogIfCreated()->findChild<QComboBox*>("boxVisitedLinkStyle")->setCurrentIndex(3);
        QVERIFY(dendrix::RebuildCss(e->document().style())[3].find("line-through") != std::string::npos ||
                dendrix::RebuildCss(e->document().style())[2].find("line-through") != std::string::npos);
    }) << 1;
    QTest::newRow("remember open folders") << QString("r") << Action([](Editor& e) {
        QTest::mouseClick(e->colorsDialogIfCreated()->findChild<QCheckBox*>("chkRememberFolders"), Qt::LeftButton);
        QVERIFY(e->document().options().RememberFolders);
    }) << 1;
    QTest::newRow("highlight on, then its colour") << QString("r") << Action([](Editor& e) {
        // Two steps, one for the check box and one for the swatch. HighlightColor is optional, so
        // the comparison also demands that it is set.
        QTest::mouseClick(e->colorsDialogIfCreated()->findChild<QCheckBox*>("chkHighlight"), Qt::LeftButton);
        e.prompts.colors.push_back(QColor(1, 2, 3));
        QTest::mouseClick(e->colorsDialogIfCreated()->findChild<ColorSwatch*>("panHighlightColor"), Qt::LeftButton);
        QCOMPARE(e->document().style().HighlightColor, std::optional<TColor>(0x030201));
    }) << 2;
}

void UndoTest::everyActionUndoesAndRedoes()
{
    QFETCH(QString, select);
    QFETCH(Action, action);
    QFETCH(int, steps);
    Editor e;
    e.click(qPrintable(select));
    // Set again after the click, so the clean state is exactly the point `before` describes, with
    // the row selected and any folder the click opened.
    e->document().setSaved(true);
    const QString before = e.state();
    const std::vector<std::string> cssBefore = dendrix::RebuildCss(e->document().style());

    action(e);
    const QString after = e.state();
    QVERIFY(after != before);
    QVERIFY(!e->document().saved());
    // The exact count matters: it fails both when typing splits into a step per key and when
    // separate moves melt into one.
    QCOMPARE(e->document().undoStack().count(), steps);

    // With the focus in the tree, no text field the action used can take the undo keys;
    // typingMergesUntilTheFocusMoves covers undo from inside a field.
    controls(e).tree->setFocus();
    for (int i = 0; i < steps; ++i) e.undo();
    QCOMPARE(e.state(), before);
    QVERIFY(e->document().saved());
    QCOMPARE(dendrix::RebuildCss(e->document().style()), cssBefore);
    // The panel shows the selected node as it is now.
    if (TreeNode* selected = e->treeEditor().selectedNode()) QCOMPARE(FromQt(controls(e).caption->text()), selected->caption());

    for (int i = 0; i < steps; ++i) e.redo();
    QCOMPARE(e.state(), after);
    QVERIFY(!e->document().saved());
    // A second round: a command that holds on to nodes from its first undo or redo could pass once
    // and fail here.
    e.undo();
    e.redo();
    QCOMPARE(e.state(), after);
    QVERIFY(e.prompts.entries("error").isEmpty());
}

void UndoTest::typingMergesUntilTheFocusMoves()
{
    Editor e;
    e.click("D");
    // The four steps are "ab" in place of "D", then the link, then the "c" typed after the focus
    // came back, and last the typing on E.
    QTest::keyClicks(controls(e).caption, "ab");
    controls(e).link->setFocus();
    QTest::keyClicks(controls(e).link, "x");
    controls(e).caption->setFocus();
    // End puts the cursor behind "ab" and drops any selection, so the caption becomes "abc"
    // instead of being replaced.
    QTest::keyClick(controls(e).caption, Qt::Key_End);
    QTest::keyClicks(controls(e).caption, "c");
    e.click("E");  // another node: the next typing is a new step even in the same field
    QTest::keyClicks(controls(e).caption, "E");
    QCOMPARE(e->document().undoStack().count(), 4);

    // Undo works from inside a text field too, and takes back whole steps.
    QCOMPARE(QApplication::focusWidget(), controls(e).caption);
    e.undo();
    QVERIFY(e.find("E"));
    QCOMPARE(e->treeEditor().selectedNode(), e.find("E"));
    // Takes back only the "c". E was selected until now, so the panel can show "ab" only if undo
    // also selects the node it changed.
    e.undo();
    QVERIFY(e.find("ab"));
    QCOMPARE(controls(e).caption->text(), QString("ab"));
    e.undo();
    QCOMPARE(e.find("ab")->link(), std::string());
    e.undo();
    QVERIFY(e.find("D"));
    QCOMPARE(controls(e).caption->text(), QString("D"));
    QVERIFY(e->document().saved());
    e.undo();  // nothing left: nothing happens
    QVERIFY(e.find("D") && e->document().saved());
}

void UndoTest::savedIndicatorIsTheCleanState()
{
    Editor e;
    const QString file = e.dir.path() + "/site.dnx";
    QDir(e.dir.path()).mkpath("out");
    e.click("D");
    QTest::keyClicks(controls(e).caption, "1");
    // The project has no file yet, so Ctrl+S asks for a name, which must be queued before the keys
    // are sent.
    e.prompts.fileNames.push_back(file);
    e.keys(QKeySequence(Qt::CTRL | Qt::Key_S));
    QVERIFY(e->document().saved());
    QCOMPARE(e->document().fileName(), file);
    // Typing on after the save is a new step: undoing it comes back to the saved state.
    QTest::keyClicks(controls(e).caption, "2");
    QVERIFY(!e->document().saved());
    e.undo();
    QVERIFY(e->document().saved());
    QCOMPARE(controls(e).caption->text(), QString("1"));  // the click selected the caption: typing replaced it
    // One step behind the save, back to "D": unsaved now, although this was the clean state at the
    // start. The save moved the mark.
    e.undo();
    QVERIFY(!e->document().saved());
    QCOMPARE(controls(e).save->toolTip(), QString("Save"));
    e.redo();
    QVERIFY(e->document().saved());
    QCOMPARE(controls(e).save->toolTip(), QString("Save as..."));
    // A build changes nothing of it.
    e.redo();
    QVERIFY(!e->document().saved());
    e.keys(QKeySequence(Qt::CTRL | Qt::Key_B));
    QVERIFY(QFile::exists(e.dir.path() + "/site-site/Ramulet.js"));  // the first save named it
    QVERIFY(!e->document().saved());
    // Had the build added a step, this undo would take that back instead, and the caption would
    // stay at "12", unsaved.
    e.undo();
    QVERIFY(e->document().saved());
}

void UndoTest::siteFolderOfTheFirstSaveOutlivesUndo()
{
    Editor e;
    const QString file = e.dir.path() + "/site.dnx";
    // A settings step before the first save: the frame name, typed.
    QTest::keyClicks(controls(e).frame, "x");
    e.prompts.fileNames.push_back(file);
    e.keys(QKeySequence(Qt::CTRL | Qt::Key_S));
    // The folder is named after the project file: site.dnx gives "site-site".
    QCOMPARE(e->document().settings().web.OutputFolder, std::string("site-site"));
    const auto savedText = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // The line breaks on both sides make this match the whole line, not a longer name that
    // contains it.
    QVERIFY(savedText().contains("\r\noutput=site-site\r\n"));

    // Undone and redone, the step keeps the folder the save named, and so does the next save.
    e.undo();
    // The step was made before the folder had its name. Undo must put back the frame name without
    // also putting back the older output folder.
    QCOMPARE(e->document().options().TargetFrame, std::string("main_frame"));
    QCOMPARE(e->document().settings().web.OutputFolder, std::string("site-site"));
    e.keys(QKeySequence(Qt::CTRL | Qt::Key_S));
    QVERIFY(e->document().saved());
    QVERIFY(savedText().contains("\r\noutput=site-site\r\n"));
    e.redo();
    QCOMPARE(e->document().options().TargetFrame, std::string("main_framex"));
    QCOMPARE(e->document().settings().web.OutputFolder, std::string("site-site"));
}

void UndoTest::undoOfARemovalRestoresTheSubtreeAndItsRecords()
{
    Editor e;
    TreeModel& m = e->document().model();
    TreeNode* big = m.addNode(e.find("B"), "big", nkClosedFolder, FolderRecord());
    TreeNode* deep = big;
    // A chain of 3000 levels: code that captures, removes or restores it by recursion would need a
    // stack frame for each level.
    for (int i = 0; i < 3000; ++i)
        deep = m.addNode(deep, "level", nkClosedFolder, FolderRecord());  // deep chain
    // A single byte above 127, not valid UTF-8 by itself, has to come back with the record.
    m.setRecordField(deep, TreeModel::Field::Link, std::string("deep\xE9.htm"));
    for (int i = 0; i < 500; ++i) m.addNode(big, "wide", nkDocument, DocumentRecord());
    e->treeEditor().expandNode(e.find("B"));
    e->treeEditor().expandNode(big);
    e->document().setSaved(true);
    const QString before = e.state();
    e.click("big");
    QTest::mouseClick(controls(e).remove, Qt::LeftButton);
    // big, its 3000 levels and its 500 documents are gone, 3501 nodes in one step; the eight of
    // the fixture stay.
    QCOMPARE(e->document().tree().count(), std::size_t(8));
    e.undo();
    // `before` was taken ahead of the click on big. The expected text keeps its project part and
    // its open folders and puts "selected=big" between them: undo must also select the node it
    // restored.
    QCOMPARE(e.state(), before.left(before.indexOf("selected=")) + "selected=big" +
                            before.mid(before.indexOf(" open=")));
    QVERIFY(e->document().saved());
}

void UndoTest::newAndOpenStartANewHistory()
{
    Editor e;
    const QString file = e.dir.path() + "/site.dnx";
    e.click("D");
    QTest::keyClicks(controls(e).caption, "x");
    e.prompts.fileNames.push_back(file);
    e->saveAs();
    QVERIFY(e->document().undoStack().canUndo());
    // The project has just been saved, so Ctrl+N asks nothing and no answer is queued. Further
    // down the added folder is unsaved and Ctrl+O does ask, hence the No.
    e.keys(QKeySequence(Qt::CTRL | Qt::Key_N));
    QVERIFY(e->document().tree().empty());
    QVERIFY(!e->document().undoStack().canUndo() && e->document().saved());
    e.undo();
    QVERIFY(e->document().tree().empty());

    QTest::mouseClick(controls(e).addFolder, Qt::LeftButton);
    QVERIFY(e->document().undoStack().canUndo());
    e.prompts.answers.push_back(Answer::No);  // do not save the new tree
    e.prompts.fileNames.push_back(file);
    e.keys(QKeySequence(Qt::CTRL | Qt::Key_O));
    // "x" is the caption saved above, so finding it shows that the tree came from the file.
    QVERIFY(e.find("x"));
    QVERIFY(!e->document().undoStack().canUndo() && e->document().saved());
}

QTEST_MAIN(UndoTest)
#include "undo_test.moc"
