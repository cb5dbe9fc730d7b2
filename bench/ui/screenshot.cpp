// Renders every window of the editor into PNG files, so the layout can be looked at without a
// display: dendrix_screenshot OUT_PREFIX [WIDTH HEIGHT]. The main window at start (at WIDTH by
// HEIGHT when given), at its minimum size, with a small tree and a document selected, with the
// find field; the colors dialog; the association prompt; the menus of the New Folder, Open and
// Save buttons and the File menu; the import and update options; Project Settings; the window
// maximized on its screen. A Lang.ini beside the program is applied as at a real start;
// QT_SCALE_FACTOR scales as on a desktop; DENDRIX_SCREENSHOT_DARK=1 draws with a dark palette, as a
// desktop in a dark scheme hands it over.
#include "association_prompt.h"
#include "colors_dialog.h"
#include "file_association.h"
#include "import_dialog.h"
#include "main_controls.h"
#include "main_window.h"
#include "memory_registry.h"
#include "node_tree_view.h"
#include "scripted_prompts.h"
#include "start_up.h"
#include "tree_model.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPalette>
#include <QPushButton>
#include <QScreen>

using namespace dendrix;
using namespace dendrix::ui;
using test::controls;

namespace {

void Settle()
{
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// A menu shows its entries only once popped up; offscreen it can still be grabbed.
void SaveMenu(QMenu* menu, QWidget* button, const QString& file)
{
    menu->popup(button->mapToGlobal(QPoint(4, 4)));
    Settle();
    menu->grab().save(file);
    menu->hide();
}

}  // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (qEnvironmentVariableIntValue("DENDRIX_SCREENSHOT_DARK")) {
        QApplication::setStyle(QStringLiteral("Fusion"));
        QPalette dark;
        dark.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
        dark.setColor(QPalette::WindowText, QColor(0xe8, 0xe8, 0xe8));
        dark.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
        dark.setColor(QPalette::AlternateBase, QColor(0x33, 0x33, 0x33));
        dark.setColor(QPalette::Text, QColor(0xe8, 0xe8, 0xe8));
        dark.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3a));
        dark.setColor(QPalette::ButtonText, QColor(0xe8, 0xe8, 0xe8));
        dark.setColor(QPalette::ToolTipBase, QColor(0x3a, 0x3a, 0x3a));
        dark.setColor(QPalette::ToolTipText, QColor(0xe8, 0xe8, 0xe8));
        dark.setColor(QPalette::PlaceholderText, QColor(0x9a, 0x9a, 0x9a));
        dark.setColor(QPalette::Highlight, QColor(0x3d, 0x7a, 0xd6));
        dark.setColor(QPalette::HighlightedText, Qt::white);
        dark.setColor(QPalette::Link, QColor(0x7a, 0xb4, 0xff));
        dark.setColor(QPalette::Mid, QColor(0x55, 0x55, 0x55));
        dark.setColor(QPalette::Dark, QColor(0x20, 0x20, 0x20));
        dark.setColor(QPalette::Light, QColor(0x4a, 0x4a, 0x4a));
        QApplication::setPalette(dark);
    }
    const QString prefix = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("dendrix");
    test::ScriptedPrompts prompts;
    MemoryRegistry registry;
    // The offer would block; the prompt is grabbed on its own below.
    registry.setValue(Hive::CurrentUser, "Software\\Corvane\\Dendrix_2.1", "neverAsk2Associate",
                      RegistryValue{ValueType::String, "YES"});
    platform::FileAssociation association(registry, "/opt/dendrix/dendrix");
    StartUp start(
        prompts, association,
        AppFolder::Portable((QCoreApplication::applicationDirPath() + QLatin1Char('/')).toStdString()));
    MainWindow& form = start.mainWindow();
    if (argc > 3)
        form.resize(QString::fromLocal8Bit(argv[2]).toInt(), QString::fromLocal8Bit(argv[3]).toInt());
    form.show();
    Settle();
    form.grab().save(prefix + QStringLiteral("_start.png"));

    form.treeEditor().addFolder();
    form.treeEditor().addFolder();
    form.treeEditor().addDocument();
    form.treeEditor().addDocument();
    form.treeEditor().selectNode(form.document().tree().root());
    form.treeEditor().addDocument();
    form.treeEditor().selectNode(form.document().tree().nodeAt(1));
    form.propertyPanel().showNode(1);
    Settle();
    form.grab().save(prefix + QStringLiteral("_tree.png"));
    form.treeEditor().selectNode(form.document().tree().nodeAt(3));
    form.propertyPanel().showNode(3);
    Settle();
    form.grab().save(prefix + QStringLiteral("_document.png"));
    form.showFind();
    Settle();
    form.grab().save(prefix + QStringLiteral("_find.png"));
    form.closeFind();

    const QSize designed = form.size();
    form.resize(form.screen()->availableGeometry().size());
    Settle();
    form.grab().save(prefix + QStringLiteral("_maximized.png"));
    form.resize(form.minimumSize());
    Settle();
    form.grab().save(prefix + QStringLiteral("_minimum.png"));
    form.resize(designed);
    Settle();

    SaveMenu(controls(&form).addFolderMenu, controls(&form).addFolder, prefix + QStringLiteral("_menu_new_folder.png"));
    form.showRecentProjects(controls(&form).open->mapToGlobal(QPoint(4, 4)));
    Settle();
    controls(&form).recentMenu->grab().save(prefix + QStringLiteral("_menu_open.png"));
    controls(&form).recentMenu->hide();
    SaveMenu(controls(&form).saveMenu, controls(&form).save, prefix + QStringLiteral("_menu_save.png"));

    SaveMenu(form.findChild<QMenu*>(QStringLiteral("mnuFile")), &form, prefix + QStringLiteral("_menu_file.png"));

    form.findChild<QAction*>(QStringLiteral("actSettings"))->trigger();
    Settle();
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == QStringLiteral("dlgProjectSettings") && top->isVisible()) {
            top->grab().save(prefix + QStringLiteral("_settings.png"));
            top->hide();
        }

    form.colorsDialogIfCreated()->showCentredOver(&form);
    Settle();
    form.colorsDialogIfCreated()->grab().save(prefix + QStringLiteral("_colors.png"));
    form.associationPrompt()->show();
    Settle();
    form.associationPrompt()->grab().save(prefix + QStringLiteral("_associate.png"));
    form.associationPrompt()->hide();

    // The import options as the window asks for them, for an import and for an update; the
    // scripted answer cancels, and the request is shown in the dialog the program would run.
    for (QAction* command : {controls(&form).importAction, controls(&form).updateSiteAction}) {
        prompts.fileNames.push_back(QCoreApplication::applicationDirPath() + QStringLiteral("/Projects"));
        prompts.imports.push_back(std::nullopt);
        command->trigger();
        ImportDialog dialog(prompts.importRequests.last(), &form);
        dialog.show();
        Settle();
        dialog.grab().save(prefix + (prompts.importRequests.last().update ? QStringLiteral("_update.png")
                                                                          : QStringLiteral("_import.png")));
    }
    return 0;
}
