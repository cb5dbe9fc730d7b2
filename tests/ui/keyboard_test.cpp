// The keyboard: a held Esc, every shortcut from wherever the focus is, and the find field.

#include "byte_text.h"
#include "editor_fixture.h"
#include "main_controls.h"
#include "main_window.h"
#include "node_tree_view.h"
#include "scripted_prompts.h"
#include "tree_model.h"
#include "window_helpers.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QUndoStack>
#include <QtTest>

#include <memory>

using namespace dendrix;
using namespace dendrix::ui;
using test::controls;
using test::FindCaption;

namespace {

// A shown, active window over r > A > A1 (doc); r > B (doc); r > C (doc), with out/ in place.
struct Editor : test::EditorFixture {
    Editor() : EditorFixture(Setup()) {}
    static test::EditorSetup Setup()
    {
        test::EditorSetup setup;
        setup.colorsDialog = true;
        setup.beforeShow = [](MainWindow& form) {
            TreeModel& m = form.document().model();
            TreeNode* r = m.addNode(nullptr, "r", nkClosedFolder, FolderRecord());
            TreeNode* a = m.addNode(r, "A", nkClosedFolder, FolderRecord());
            m.addNode(a, "A1", nkDocument, DocumentRecord());
            TreeNode* b = m.addNode(r, "B", nkDocument, DocumentRecord());
            m.setRecordField(b, TreeModel::Field::Link, "about/Team.html");
            m.addNode(r, "C", nkDocument, DocumentRecord());
            form.treeEditor().expandNode(r);
        };
        return setup;
    }
    TreeNode* find(const char* caption) { return FindCaption(form->document().tree(), caption); }
    void select(const char* caption)
    {
        form->treeEditor().selectNode(find(caption));
        form->propertyPanel().showNode(find(caption));
    }
    QString selected() { return form->treeEditor().selectedNode() ? ToQt(form->treeEditor().selectedNode()->caption()) : QString(); }
    // A key as the window system delivers it: through the window, to the focused control.
    void windowKey(QEvent::Type type, int key, ulong timestamp, bool autoRepeat = false)
    {
        QKeyEvent event(type, key, Qt::NoModifier, QString(), autoRepeat);
        event.setTimestamp(timestamp);
        QApplication::sendEvent(form->windowHandle(), &event);
    }
};

}  // namespace

class KeyboardTest : public QObject {
    Q_OBJECT
private slots:
    void heldEscapeRemovesOneNode_data();
    void heldEscapeRemovesOneNode();
    void shortcutsFromAnyFocus_data();
    void shortcutsFromAnyFocus();
    void deleteInATextFieldEditsTheText();
    void findField();
    void helpPageListsEveryShortcut();
};

void KeyboardTest::heldEscapeRemovesOneNode_data()
{
    QTest::addColumn<QString>("repeats");
    QTest::newRow("presses alone") << "P";
    QTest::newRow("presses flagged as repeats") << "F";
    QTest::newRow("release-press pairs, equal timestamps") << "RP";
    QTest::newRow("release-press pairs, no timestamps") << "R0";
}

void KeyboardTest::heldEscapeRemovesOneNode()
{
    QFETCH(QString, repeats);
    Editor e;
    e.select("C");
    controls(e).tree->setFocus();
    ulong t = 1000;
    e.windowKey(QEvent::KeyPress, Qt::Key_Escape, t);
    for (int i = 0; i < 20; ++i) {
        t += 33;
        if (repeats == "P") e.windowKey(QEvent::KeyPress, Qt::Key_Escape, t);
        if (repeats == "F") e.windowKey(QEvent::KeyPress, Qt::Key_Escape, t, true);
        if (repeats == "RP" || repeats == "R0") {
            const ulong stamp = repeats == "RP" ? t : 0;
            e.windowKey(QEvent::KeyRelease, Qt::Key_Escape, stamp);
            e.windowKey(QEvent::KeyPress, Qt::Key_Escape, stamp);
        }
    }
    QCOMPARE(e->document().tree().count(), std::size_t(4));
    QCOMPARE(e.selected(), QString("B"));
    e.windowKey(QEvent::KeyRelease, Qt::Key_Escape, t += 33);

    // Pressed again after the release: the next node goes.
    QTest::qWait(30);  // a person's finger takes at least this long
    e.windowKey(QEvent::KeyPress, Qt::Key_Escape, t += 200);
    e.windowKey(QEvent::KeyRelease, Qt::Key_Escape, t += 80);
    QCOMPARE(e->document().tree().count(), std::size_t(3));
    QVERIFY(e.prompts.log.isEmpty());
}

void KeyboardTest::shortcutsFromAnyFocus_data()
{
    QTest::addColumn<QString>("focus");
    QTest::newRow("tree") << "Tree2";
    QTest::newRow("caption") << "txtCaption";
    QTest::newRow("link") << "txtURL";
    QTest::newRow("frame") << "txtTFRAME";
    QTest::newRow("button") << "btnBuild";
}

void KeyboardTest::shortcutsFromAnyFocus()
{
    QFETCH(QString, focus);
    Editor e;
    const QString file = e.dir.path() + "/site.dnx";
    const auto press = [&](QKeySequence keys) {
        e->findChild<QWidget*>(focus)->setFocus();
        QTRY_COMPARE(QApplication::focusWidget()->objectName(), focus);
        QTest::keySequence(QApplication::focusWidget(), keys);
    };

    // Alt+Down and Alt+Up among the siblings, one undo step each; Ctrl+Z takes one back.
    e.select("B");
    press(QKeySequence(Qt::ALT | Qt::Key_Down));
    QCOMPARE(e.find("B")->row(), 2);
    press(QKeySequence(Qt::ALT | Qt::Key_Up));
    press(QKeySequence(Qt::ALT | Qt::Key_Up));
    QCOMPARE(e.find("B")->row(), 0);
    QCOMPARE(e.selected(), QString("B"));
    press(QKeySequence(Qt::CTRL | Qt::Key_Z));
    QCOMPARE(e.find("B")->row(), 1);
    press(QKeySequence(Qt::CTRL | Qt::Key_Y));
    QCOMPARE(e.find("B")->row(), 0);
    press(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));  // nothing left to redo
    QCOMPARE(e.find("B")->row(), 0);

    // Ctrl+S asks for a name the first time; Ctrl+Shift+S always.
    e.prompts.fileNames.push_back(file);
    press(QKeySequence(Qt::CTRL | Qt::Key_S));
    QVERIFY(QFile::exists(file));
    QVERIFY(e->document().saved());
    e.prompts.fileNames.push_back(std::nullopt);
    press(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    QCOMPARE(e.prompts.entries("saveDialog").size(), 2);

    // Ctrl+B builds, F5 builds and opens the page.
    press(QKeySequence(Qt::CTRL | Qt::Key_B));
    // (into the folder the first save named beside the project)
    QVERIFY(QFile::exists(e.dir.path() + "/site-site/Ramulet.js"));
    QVERIFY(e.prompts.entries("open:").isEmpty());
    press(QKeySequence(Qt::Key_F5));
    QCOMPARE(e.prompts.entries("open:"), QStringList{"open: " + e.dir.path() + "/site-site/index.html"});

    // F2 opens the caption editor on the selected node.
    press(QKeySequence(Qt::Key_F2));
    QVERIFY(controls(e).tree->isEditing());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);  // cancels the edit, removes nothing
    QTRY_VERIFY(!controls(e).tree->isEditing());
    QCOMPARE(e->document().tree().count(), std::size_t(5));

    // Ctrl+N starts afresh (no question: saved); Ctrl+O opens the saved file.
    press(QKeySequence(Qt::CTRL | Qt::Key_N));
    QVERIFY(e->document().tree().empty());
    e.prompts.fileNames.push_back(file);
    press(QKeySequence(Qt::CTRL | Qt::Key_O));
    QCOMPARE(e->document().tree().count(), std::size_t(5));
    QCOMPARE(e->document().fileName(), file);
    QVERIFY(e.prompts.entries("error").isEmpty());
}

void KeyboardTest::deleteInATextFieldEditsTheText()
{
    Editor e;
    e.select("B");
    controls(e).caption->setFocus();
    controls(e).caption->setCursorPosition(0);
    QTest::keyClick(controls(e).caption, Qt::Key_Delete);
    QCOMPARE(e->document().tree().count(), std::size_t(5));
    QCOMPARE(e.find("B"), nullptr);  // the caption lost its only letter
    controls(e).tree->setFocus();
    QTest::keyClick(controls(e).tree, Qt::Key_Delete);
    QCOMPARE(e->document().tree().count(), std::size_t(4));
}

void KeyboardTest::findField()
{
    Editor e;
    e.select("r");
    controls(e).tree->setFocus();
    QTest::keySequence(controls(e).tree, QKeySequence(Qt::CTRL | Qt::Key_F));
    QVERIFY(controls(e).find->isVisible());
    QCOMPARE(QApplication::focusWidget(), controls(e).find);
    QVERIFY(controls(e).find->geometry().bottom() < controls(e).tree->geometry().top());

    QTest::keyClicks(controls(e).find, "a");  // "A" by its caption, in any case
    QCOMPARE(e.selected(), QString("A"));
    QTest::keyClick(controls(e).find, Qt::Key_Return);
    QCOMPARE(e.selected(), QString("A1"));
    QTest::keyClick(controls(e).find, Qt::Key_Return);
    QCOMPARE(e.selected(), QString("B"));  // by its link
    QTest::keyClick(controls(e).find, Qt::Key_Return);
    QCOMPARE(e.selected(), QString("A"));  // around from the top
    QTest::keyClicks(controls(e).find, "zz");
    QCOMPARE(e.selected(), QString("A"));  // no match: the selection stays
    QCOMPARE(controls(e).caption->text(), QString("A"));

    QTest::keyClick(controls(e).find, Qt::Key_Escape);
    QVERIFY(!controls(e).find->isVisible());
    QCOMPARE(e->document().tree().count(), std::size_t(5));
    QCOMPARE(test::DesignedPlace(controls(e).tree), QRect(3, 8, 235, 441));
    QVERIFY(!e->document().undoStack().canUndo());
}

void KeyboardTest::helpPageListsEveryShortcut()
{
    QFile help(QStringLiteral(DENDRIX_APP_DIR "Help/index.htm"));
    QVERIFY2(help.open(QIODevice::ReadOnly), "the shipped help page is missing");
    const QString page = QString::fromUtf8(help.readAll());
    Editor e;
    int listed = 0;
    for (QAction* action : e->actions()) {
        // The first key of each command, as the page writes keys: <kbd>Ctrl</kbd>+<kbd>B</kbd>.
        const QKeySequence key = action->shortcut();
        if (key.isEmpty()) continue;
        QStringList parts = key.toString(QKeySequence::PortableText).split('+');
        for (QString& part : parts) part = "<kbd>" + QString(part == "Del" ? "Delete" : part) + "</kbd>";
        const QString written = parts.join('+');
        QVERIFY2(page.contains(written), qPrintable(action->objectName() + ": " + written));
        ++listed;
    }
    QVERIFY(listed >= 14);
}

QTEST_MAIN(KeyboardTest)
#include "keyboard_test.moc"
