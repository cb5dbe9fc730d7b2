// Import of an existing site (a folder of pages or a sitemap.xml) from the New Folder button's
// context menu.

#include "main_window.h"

#include "node_path.h"
#include "prompts.h"
#include "site_import.h"

#include <QFile>
#include <QFileInfo>

#include <optional>

namespace dendrix::ui {

void TForm1::mnuImportClick()
{
    FileDialogRequest request;
    request.directory = LastImportDir.isEmpty() ? FAppDir + QStringLiteral("Projects") : LastImportDir;
    request.filter = QStringLiteral("Sitemaps (*.xml)|*.xml|All Files (*.*)|*.*");
    request.acceptsFolder = true;
    request.folderButton = FChooseFolder;
    const std::optional<QString> source = FPrompts.openFileName(this, request);
    if (!source || source->isEmpty()) return;
    ImportFrom(*source);
}

void TForm1::ImportFrom(const QString& source)
{
    const QFileInfo info(source);
    LastImportDir = info.absolutePath();
    if (!LastImportDir.endsWith(QLatin1Char('/'))) LastImportDir += QLatin1Char('/');
    // Links are relative to the project's file; before its first save, to the folder that holds
    // the site, where a project made for it is saved most naturally.
    const QString linkBase =
        FProjectFile.isEmpty() ? info.absolutePath() : QFileInfo(FProjectFile).absolutePath();
    // Nothing changes until the whole site has been read.
    const NodeTree site = dendrix::ImportSite(QFile::encodeName(source).toStdString(),
                                              QFile::encodeName(linkBase).toStdString());

    // The same place as a new folder's, shown open.
    InsertAsLastChild(NewFolderParent(), CaptureSubtree(site.root()), tr("Import"), true);
}

}  // namespace dendrix::ui
