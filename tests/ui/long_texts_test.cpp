// Texts of megabytes, in a project or in the language file: shown cut, kept whole.

#include "byte_text.h"
#include "editor_fixture.h"
#include "main_controls.h"
#include "main_window.h"
#include "node_tree_view.h"
#include "project_file.h"
#include "scripted_prompts.h"
#include "tree_model.h"
#include "window_helpers.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUndoStack>
#include <QtTest>

#include <memory>

using namespace dendrix;
using namespace dendrix::ui;
using test::controls;
using test::ShowActive;
using test::TypeKeys;

namespace {

const QChar kEllipsis(0x2026);

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A caption of 10 MiB that is not one letter repeated: a cut in the wrong place shows.
std::string HugeCaption()
{
    std::string text;
    text.reserve(10u << 20);
    for (int i = 0; text.size() < (10u << 20); ++i) text += "Caf\xC3\xA9 " + std::to_string(i) + " ";
    return text;
}

struct Editor : test::EditorFixture {
    Editor() : EditorFixture(Setup()) {}
    static test::EditorSetup Setup()
    {
        test::EditorSetup setup;
        setup.colorsDialog = true;
        return setup;
    }
};

}  // namespace

class LongTextsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { SetApplicationTitle("Dendrix"); }
    void shownTextIsCut_data();
    void shownTextIsCut();
    void captionOfMegabytesIsShownCutAndSavedWhole();
    void languageLinesOfHundredsOfKilobytes();
};

void LongTextsTest::shownTextIsCut_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("cut");
    const QString e(kEllipsis);
    QTest::newRow("shorter") << QByteArray("ab") << 3 << "ab" << false;
    QTest::newRow("exactly the limit") << QByteArray("abc") << 3 << "abc" << false;
    QTest::newRow("one over") << QByteArray("abcd") << 3 << "abc" + e << true;
    QTest::newRow("two-byte letters") << QByteArray("\xC3\xA9\xC3\xA9\xC3\xA9") << 2 << "\u00E9\u00E9" + e << true;
    // U+1F600 takes two UTF-16 units: a cut between them would show half a character.
    QTest::newRow("pair not split") << QByteArray("a\xF0\x9F\x98\x80" "b") << 2 << "a" + e << true;
    QTest::newRow("pair whole") << QByteArray("a\xF0\x9F\x98\x80" "b") << 3
                                << QString("a") + QString::fromUtf8("\xF0\x9F\x98\x80") + e << true;
    QTest::newRow("bytes that are not UTF-8") << QByteArray("\xFF\xFE\xFD") << 2
                                              << QString(QChar(0xDCFF)) + QChar(0xDCFE) + e << true;
    // Far past the bytes decoded: the cut must not depend on where decoding stopped.
    QByteArray euros;
    for (int i = 0; i < 10000; ++i) euros += "\xE2\x82\xAC";
    QTest::newRow("three-byte letters, long") << euros << 5 << QString(5, QChar(0x20AC)) + e << true;
    QByteArray faces;
    for (int i = 0; i < 10000; ++i) faces += "\xF0\x9F\x98\x80";
    QString twoFaces = QString::fromUtf8("\xF0\x9F\x98\x80\xF0\x9F\x98\x80");
    QTest::newRow("pairs, long, odd limit") << faces << 5 << twoFaces + e << true;
    QTest::newRow("pairs, long, even limit") << faces << 4 << twoFaces + e << true;
}

void LongTextsTest::shownTextIsCut()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, limit);
    QFETCH(QString, shown);
    QFETCH(bool, cut);
    bool wasCut = !cut;
    QCOMPARE(ToQtShown(bytes.toStdString(), limit, &wasCut), shown);
    QCOMPARE(wasCut, cut);
    // The same cut for a text that is a QString already.
    QCOMPARE(ShownText(ToQt(bytes.toStdString()), limit), shown);
}

void LongTextsTest::captionOfMegabytesIsShownCutAndSavedWhole()
{
    Editor e;
    const std::string huge = HugeCaption();
    NodeTree tree;
    TreeNode* root = tree.addChild(nullptr, "Root");
    root->setRecord(FolderRecord());
    TreeNode* page = tree.addChild(root, huge);
    page->setImageIndex(nkDocument);
    page->setRecord(DocumentRecord());
    page->setLink("a.html");
    tree.addChild(root, "Short")->setRecord(FolderRecord());
    const QString path = e.dir.path() + "/huge.dnx";
    SaveProjectFile(path.toStdString(), tree, ProjectSettings());
    const QByteArray file = ReadAll(path);

    e->openProject(path);
    QVERIFY(e.prompts.log.isEmpty());
    TreeNode* shown = e->document().tree().root()->child(0);
    QCOMPARE(shown->caption().size(), huge.size());

    // The tree's row, and the caption field once the node is selected, show the start.
    const QString row = e->document().model().data(e->document().model().indexOf(shown)).toString();
    QCOMPARE(row.size(), kShownTextLimit + 1);
    QVERIFY(row.endsWith(kEllipsis));
    QVERIFY(row.startsWith(QString::fromUtf8("Caf\u00e9 0 Caf\u00e9 1 ")));
    e->treeEditor().selectAndShow(shown);
    QLineEdit* caption = controls(e).caption;
    QCOMPARE(caption->text().size(), kEditableTextLimit + 1);
    QVERIFY(caption->text().startsWith(row.chopped(1)) && caption->text().endsWith(kEllipsis));
    // The field cannot cut the caption by an edit, and says why.
    QVERIFY(caption->isReadOnly());
    QVERIFY2(caption->toolTip().contains(QString::number(CharacterCount(huge))), qPrintable(caption->toolTip()));
    QVERIFY(!controls(e).link->isReadOnly());
    // A short caption's field is editable again.
    e->treeEditor().selectAndShow(e->document().tree().root()->child(1));
    QVERIFY(!caption->isReadOnly());
    QVERIFY(caption->toolTip().isEmpty());

    // Renaming in place offers the cut caption; taking it back unchanged keeps the caption.
    e->treeEditor().selectAndShow(shown);
    const int steps = e->document().undoStack().count();
    TypeKeys(*e.form, QKeySequence(Qt::Key_F2));
    QTRY_VERIFY(qobject_cast<QLineEdit*>(QApplication::focusWidget()) &&
                QApplication::focusWidget()->parent() == controls(e).tree->viewport());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_VERIFY(QApplication::focusWidget() == controls(e).tree);
    QCOMPARE(e->document().undoStack().count(), steps);
    QVERIFY(shown->caption() == huge);
    // Typing there replaces it, as one step that undo takes back.
    TypeKeys(*e.form, QKeySequence(Qt::Key_F2));
    QTRY_VERIFY(QApplication::focusWidget() && QApplication::focusWidget()->parent() == controls(e).tree->viewport());
    QTest::keyClicks(QApplication::focusWidget(), "Renamed");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_COMPARE(std::string(shown->caption()), std::string("Renamed"));
    QCOMPARE(caption->text(), QString("Renamed"));
    QVERIFY(!caption->isReadOnly());
    e->document().undo();
    QVERIFY(e->document().tree().root()->child(0)->caption() == huge);
    QVERIFY(caption->isReadOnly());

    // Saved anew, the file is the one read, byte for byte.
    QVERIFY(e->document().saved());
    const QString copy = e.dir.path() + "/copy.dnx";
    QCOMPARE(e->saveProject(copy), MainWindow::SaveResult::Saved);
    QVERIFY(ReadAll(copy) == file);
}

void LongTextsTest::languageLinesOfHundredsOfKilobytes()
{
    QFile english(QStringLiteral(DENDRIX_APP_DIR "Lang/English/Lang.ini"));
    QVERIFY(english.open(QIODevice::ReadOnly));
    QList<QByteArray> lines = english.readAll().split('\n');
    QVERIFY(lines.size() > 22);
    const QByteArray button = QByteArray("New ") + QByteArray(880 * 1024, 'x');
    lines[7] = button;                                      // a button
    lines[16] = QByteArray(20 * 1024, 't');                 // a tooltip
    lines[21] = QByteArray("Help\\n") + QByteArray(70 * 1024, 'h');  // the help text
    test::EditorSetup setup;
    setup.language = lines.join('\n');
    setup.shown = test::EditorSetup::Shown::Hidden;
    test::EditorFixture e(setup);
    MainWindow& form = *e.form;
    QVERIFY2(e.prompts.log.isEmpty(), qPrintable(e.prompts.log.join('\n')));
    ShowActive(form);
    const QString shownButton = controls(&form).addFolder->text();
    QCOMPARE(shownButton.size(), kShownTextLimit + 1);
    QVERIFY(shownButton.startsWith("New xxx") && shownButton.endsWith(kEllipsis));
    QCOMPARE(controls(&form).open->toolTip(), QString(kShownTextLimit, 't') + kEllipsis);
    // The help text may be longer than a label, and its line break still breaks.
    const QString help = controls(&form).helpText->toPlainText();
    QVERIFY(help.startsWith("Help\nhhh"));
    QVERIFY(help.endsWith(kEllipsis));
    QVERIFY(help.size() > 10 * kShownTextLimit && help.size() < 70 * 1024);
}

QTEST_MAIN(LongTextsTest)
#include "long_texts_test.moc"
