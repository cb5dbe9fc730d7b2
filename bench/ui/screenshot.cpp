// Renders the main window, as it is at start and with a small tree, into PNG files, so the
// layout can be looked at without a display: dendrix_screenshot OUT_PREFIX [WIDTH HEIGHT]
#include "main_window.h"
#include "node_tree_view.h"
#include "tree_model.h"

#include "scripted_prompts.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

using namespace dendrix;
using namespace dendrix::ui;

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QString prefix = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("dendrix");
    test::ScriptedPrompts prompts;
    TForm1 form(prompts, QCoreApplication::applicationDirPath() + QLatin1Char('/'));
    if (argc > 3)
        form.resize(QString::fromLocal8Bit(argv[2]).toInt(), QString::fromLocal8Bit(argv[3]).toInt());
    form.show();
    QCoreApplication::processEvents();
    form.grab().save(prefix + QStringLiteral("_start.png"));

    form.btnAddFolderClick();
    form.btnAddFolderClick();
    form.btnAddDocClick();
    form.btnAddDocClick();
    form.selectNode(form.tree().root());
    form.btnAddDocClick();
    form.selectNode(form.tree().nodeAt(1));
    form.ShowNodeProperties(1);
    QCoreApplication::processEvents();
    form.grab().save(prefix + QStringLiteral("_tree.png"));
    form.selectNode(form.tree().nodeAt(3));
    form.ShowNodeProperties(3);
    QCoreApplication::processEvents();
    form.grab().save(prefix + QStringLiteral("_document.png"));
    return 0;
}
