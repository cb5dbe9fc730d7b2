// Import of an existing site (a folder of pages or a sitemap.xml) from the New Folder button's
// context menu.

#include "main_window.h"

#include "node_path.h"
#include "project_document.h"
#include "prompts.h"
#include "tree_editor.h"
#include "site_import.h"

#include <QFile>
#include <QFileInfo>
#include <QUndoStack>

#include <optional>

namespace dendrix::ui {

void MainWindow::importSite()
{
    FileDialogRequest request;
    request.title = addedTexts_[AddedText::ImportTitle];
    request.directory = dialogFolder("Import");
    request.filter = addedTexts_.filter(AddedText::Sitemaps, QStringLiteral("*.xml")) + QLatin1Char('|') +
                     addedTexts_.filter(AddedText::AllFiles, QStringLiteral("*.*"));
    request.acceptsFolder = true;
    request.folderButton = chooseFolderText_;
    const std::optional<QString> source = prompts_.openFileName(this, request);
    if (!source || source->isEmpty()) return;
    importFrom(*source);
}

void MainWindow::importFrom(const QString& source)
{
    const QFileInfo info(source);
    rememberFolder("Import", source);
    // Links are relative to the project's file; before its first save, to the folder that holds
    // the site, where a project made for it is saved most naturally.
    const QString linkBase =
        document_->fileName().isEmpty() ? info.absolutePath() : QFileInfo(document_->fileName()).absolutePath();
    // Nothing changes until the whole site has been read.
    const ImportResult site = dendrix::ImportSite(QFile::encodeName(source).toStdString(),
                                                  QFile::encodeName(linkBase).toStdString(), ImportOptions());

    // A project made from the site starts with the settings an import gives it, as one made by
    // the command line does; its own output folder, if it has one already, stays.
    const bool fresh = document_->tree().empty();
    QUndoStack& undo = document_->undoStack();
    if (fresh) {
        undo.beginMacro(tr("Import"));
        ProjectSettings settings = site.settings;
        settings.web.OutputFolder = document_->settings().web.OutputFolder;
        document_->editSettings(settings, tr("Import"));
    }
    // The same place as a new folder's, shown open.
    treeEditor_->insertAsLastChild(treeEditor_->newFolderParent(), CaptureSubtree(site.tree.root()), tr("Import"),
                                   true);
    if (fresh) undo.endMacro();
}

}  // namespace dendrix::ui
