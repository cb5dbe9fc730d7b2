// Renders every window of the editor into PNG files, so the layout can be looked at without a
// display: dendrix_screenshot OUT_PREFIX [WIDTH HEIGHT]. The main window at start (at WIDTH by
// HEIGHT when given), at its minimum size, with a small tree and a document selected, with the
// find field; the colors dialog; the association prompt; the menus of the New Folder, Open and
// Save buttons; the import and update options. A Lang.ini beside the program is applied as at a
// real start; QT_SCALE_FACTOR scales as on a desktop.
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
#include <QPushButton>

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

    form.resize(form.minimumSize());
    Settle();
    form.grab().save(prefix + QStringLiteral("_minimum.png"));

    SaveMenu(controls(&form).addFolderMenu, controls(&form).addFolder, prefix + QStringLiteral("_menu_new_folder.png"));
    form.showRecentProjects(controls(&form).open->mapToGlobal(QPoint(4, 4)));
    Settle();
    controls(&form).recentMenu->grab().save(prefix + QStringLiteral("_menu_open.png"));
    controls(&form).recentMenu->hide();
    SaveMenu(controls(&form).saveMenu, controls(&form).save, prefix + QStringLiteral("_menu_save.png"));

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
