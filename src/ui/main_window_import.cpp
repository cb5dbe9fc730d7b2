// Import of an existing site (a folder of pages or a sitemap.xml) from the New Folder button's
// context menu or the File menu, and the update of a project from the site it came from.

#include "main_window.h"

#include "byte_text.h"
#include "node_path.h"
#include "project_document.h"
#include "prompts.h"
#include "site_import.h"
#include "site_update.h"
#include "tree_editor.h"

#include <QFile>
#include <QFileInfo>
#include <QUndoStack>

#include <algorithm>
#include <optional>

namespace dendrix::ui {

namespace {

// A long list of gone pages or left-out URLs is shown by its start, and each entry cut: the
// message box would outgrow the screen.
constexpr int kListedEntries = 20;

ImportOptions OptionsOf(const ImportChoice& choice)
{
    ImportOptions options;
    options.keepTitles = choice.keepTitles;
    options.order = choice.byName ? ImportOptions::Order::Name : ImportOptions::Order::Links;
    options.maxDepth = choice.depth;
    return options;
}

// What an import cleaned and left out, one paragraph each; empty when it did neither.
QStringList ReportLines(const SiteTexts& texts, const ImportReport& report)
{
    QStringList lines;
    for (const DroppedAffix& dropped : report.dropped) {
        const QString affix = ToQtShown(dropped.text);
        lines << (dropped.captions == 1 ? texts.droppedOne.arg(affix)
                                        : texts.droppedMany.arg(affix).arg(dropped.captions));
    }
    if (!report.warnings.empty()) {
        QStringList left{texts.leftOut};
        const std::size_t listed = std::min<std::size_t>(report.warnings.size(), kListedEntries);
        for (std::size_t i = 0; i < listed; ++i) left << ToQtShown(report.warnings[i], kShownTextLimit / 10);
        if (listed < report.warnings.size()) left << texts.more.arg(report.warnings.size() - listed);
        lines << left.join(QLatin1Char('\n'));
    }
    return lines;
}

}  // namespace

void MainWindow::importSite()
{
    FileDialogRequest request;
    request.title = addedTexts_[AddedText::ImportTitle];
    request.directory = dialogFolder("Import");
    if (const auto chosen = askSiteSource(request, false)) importFrom(chosen->first, chosen->second);
}

void MainWindow::importFrom(const QString& source, const ImportChoice& choice)
{
    rememberImportSource(source);
    // Nothing changes until the whole site has been read.
    const ImportResult site =
        dendrix::ImportSite(QFile::encodeName(source).toStdString(),
                            QFile::encodeName(importLinkBase(source)).toStdString(), OptionsOf(choice));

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
    treeEditor_->insertAsLastChild(treeEditor_->newFolderParent(), CaptureSubtree(site.tree.root()),
                                   tr("Import"), true);
    if (fresh) undo.endMacro();

    const QStringList report = ReportLines(siteTexts_, site.report);
    if (!report.isEmpty()) prompts_.message(this, report.join(QStringLiteral("\n\n")));
}

void MainWindow::updateSite()
{
    // With nothing to keep, an update is an import.
    if (document_->tree().empty()) {
        importSite();
        return;
    }
    FileDialogRequest request;
    if (!lastImportSource_.isEmpty()) {
        const QFileInfo last(lastImportSource_);
        request.directory = last.absolutePath();
        request.fileName = last.fileName();
    } else if (!document_->fileName().isEmpty()) {
        request.directory = QFileInfo(document_->fileName()).absolutePath();
    } else {
        request.directory = dialogFolder("Import");
    }
    request.title = siteTexts_.updateTitle;
    if (const auto chosen = askSiteSource(request, true)) updateFrom(chosen->first, chosen->second);
}

std::optional<std::pair<QString, ImportChoice>> MainWindow::askSiteSource(FileDialogRequest request,
                                                                          bool update)
{
    request.filter = addedTexts_.filter(AddedText::Sitemaps, QStringLiteral("*.xml")) + QLatin1Char('|') +
                     addedTexts_.filter(AddedText::AllFiles, QStringLiteral("*.*"));
    request.acceptsFolder = true;
    request.folderButton = chooseFolderText_;
    const std::optional<QString> source = prompts_.openFileName(this, request);
    if (!source || source->isEmpty()) return std::nullopt;
    const std::optional<ImportChoice> choice = prompts_.askImport(this, importRequest(*source, update));
    if (!choice) return std::nullopt;
    importChoice_ = *choice;
    return std::make_pair(*source, *choice);
}

void MainWindow::updateFrom(const QString& source, const ImportChoice& choice)
{
    rememberImportSource(source);
    const ImportResult site =
        dendrix::ImportSite(QFile::encodeName(source).toStdString(),
                            QFile::encodeName(importLinkBase(source)).toStdString(), OptionsOf(choice));
    const UpdateReport changes =
        UpdateFromSite(*document_, treeEditor_->selectedNode(), site, choice.prune, siteTexts_.updateTitle);

    QStringList report = ReportLines(siteTexts_, site.report);
    report << siteTexts_.added.arg(changes.added);
    if (!changes.removed.empty()) {
        QStringList gone{siteTexts_.gone.arg(changes.removed.size())};
        const std::size_t listed = std::min<std::size_t>(changes.removed.size(), kListedEntries);
        for (std::size_t i = 0; i < listed; ++i) gone << ToQtShown(changes.removed[i], kShownTextLimit / 10);
        if (listed < changes.removed.size()) gone << siteTexts_.more.arg(changes.removed.size() - listed);
        gone << (choice.prune ? siteTexts_.prunedText : siteTexts_.marked.arg(ToQt(kRemovedMark).trimmed()));
        report << gone.join(QLatin1Char('\n'));
    }
    prompts_.message(this, report.join(QStringLiteral("\n\n")));
}

ImportRequest MainWindow::importRequest(const QString& source, bool update) const
{
    const SiteTexts& t = siteTexts_;
    ImportRequest request;
    request.title = update ? t.updateTitle : t.importTitle;
    request.source = source;
    request.update = update;
    request.preset = importChoice_;
    request.sourceLabel = t.source;
    request.keepTitles = t.keepTitles;
    request.order = t.order;
    request.orderLinks = t.orderLinks;
    request.orderName = t.orderName;
    request.depth = t.depth;
    request.depthLevels = t.depthLevels;
    request.prune = t.prune;
    return request;
}

void MainWindow::rememberImportSource(const QString& source)
{
    rememberFolder("Import", source);
    lastImportSource_ = QFileInfo(source).absoluteFilePath();
}

QString MainWindow::importLinkBase(const QString& source) const
{
    // Before the project's first save, links start from the folder that holds the site, where
    // a project made for it is saved most naturally.
    return document_->fileName().isEmpty() ? QFileInfo(source).absolutePath()
                                           : QFileInfo(document_->fileName()).absolutePath();
}

}  // namespace dendrix::ui
