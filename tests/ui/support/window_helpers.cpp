/*
 * Helpers that show windows, answer modal dialogs, type keys, find tree nodes and set the
 * documents folder for tests.
 */
#include "window_helpers.h"

#include "node_tree.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <QWidget>
#include <QtTest>

namespace dendrix::ui::test {

void ShowActive(QWidget& window)
{
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
}

TreeNode* FindCaption(const NodeTree& tree, const char* caption)
{
    TreeNode* found = nullptr;
    tree.forEach([&](TreeNode* n) {
        if (n->caption() == caption) found = n;
    });
    return found;
}

void WhenModal(std::function<void(QWidget*)> inspect)
{
    // WhenModal has to come before the blocking call that opens the dialog, whose own event loop
    // then runs this timer. While no modal is up it queues itself again, without limit.
    QTimer::singleShot(0, [inspect] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) {
            WhenModal(inspect);
            return;
        }
        inspect(modal);
    });
}

void UseDocumentsFolder(const QString& folder)
{
    QDir().mkpath(folder);
    // Points Qt at a folder that is not created here, so the user's own user-dirs.dirs does not
    // decide the documents folder.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder + "/.config-none"));
    qputenv("XDG_DOCUMENTS_DIR", QFile::encodeName(folder));
}

void TypeKeys(QWidget& window, const QKeySequence& keys)
{
    QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : &window;
    QTest::keySequence(focus, keys);
}

}  // namespace dendrix::ui::test
