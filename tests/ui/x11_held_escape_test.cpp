// Holding Esc down on a real X server: the server repeats the key on its own (as presses alone
// or as release-and-press pairs), and one hold must remove one node whatever Qt makes of the
// repeats. Runs under Xvfb with xdotool, as the program meets a desktop.

#include "main_controls.h"
#include "main_window.h"
#include "node_tree_view.h"
#include "scripted_prompts.h"
#include "tree_model.h"
#include "window_helpers.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace dendrix;
using namespace dendrix::ui;
using test::controls;

namespace {

// Counts the presses of a marker key: the X server delivers events in order, so once the
// marker has arrived, every key event sent before it has been handled.
class Marker : public QObject {
public:
    int seen = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F12) ++seen;
        return false;
    }
};

bool Xdotool(const QStringList& arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    return tool.waitForFinished(10000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

}  // namespace

class X11HeldEscapeTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty(),
                 "xdotool is missing: scripts/setup.sh installs it");
    }

    void holdRemovesOneNodeAndANewPressAnother_data()
    {
        QTest::addColumn<int>("holdMs");
        QTest::newRow("1 s") << 1000;
        QTest::newRow("3 s") << 3000;
    }

    void holdRemovesOneNodeAndANewPressAnother()
    {
        QFETCH(int, holdMs);
        QTemporaryDir dir;
        test::ScriptedPrompts prompts;
        MainWindow form(prompts, dir.path() + "/");
        TreeModel& model = form.document().model();
        TreeNode* root = model.addNode(nullptr, "r", nkClosedFolder, FolderRecord());
        for (int i = 0; i < 12; ++i) model.addNode(root, "doc", nkDocument, DocumentRecord());
        test::ShowActive(form);
        form.treeEditor().selectNode(root->child(11));
        controls(&form).tree->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(controls(&form).tree));

        QVERIFY(Xdotool({"keydown", "Escape"}));
        QTest::qWait(holdMs);
        QVERIFY(Xdotool({"keyup", "Escape"}));
        Marker marker;
        form.windowHandle()->installEventFilter(&marker);
        QVERIFY(Xdotool({"key", "F12"}));
        QTRY_COMPARE(marker.seen, 1);
        QCOMPARE(form.document().tree().count(), std::size_t(12));
        QVERIFY(prompts.log.isEmpty());  // the root question never came

        // A new press after the release removes the next node, and only that one.
        QVERIFY(Xdotool({"key", "Escape", "F12"}));
        QTRY_COMPARE(marker.seen, 2);
        QCOMPARE(form.document().tree().count(), std::size_t(11));
    }
};

QTEST_MAIN(X11HeldEscapeTest)
#include "x11_held_escape_test.moc"
