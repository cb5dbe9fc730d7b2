// The project commands (New, Open, Save, Save As, the ask-to-save question), the build
// buttons and the colours button of the main window.

#include "main_window.h"

#include "byte_text.h"
#include "colors_dialog.h"
#include "dialog_paths.h"
#include "errors.h"
#include "file_io.h"
#include "generator.h"
#include "output_folder.h"
#include "node_tree_view.h"
#include "project_file.h"
#include "prompts.h"
#include "recent_projects.h"
#include "tree_model.h"
#include "project_document.h"
#include "project_settings_dialog.h"
#include "property_panel.h"
#include "tree_editor.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>

#include <initializer_list>
#include <vector>

namespace dendrix::ui {

namespace {

const QString kProjectSuffix = QStringLiteral("dnx");
const QString kNewProjectName = QStringLiteral("new_tree.dnx");

std::string FileSystemPath(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

QString ToQtPath(const std::string& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

// The registry names of the folders the file dialogs remember.
const char* const kProjectsDialog = "Projects";

// The name shown in the caption and the question: everything after the last separator.
QString FileNamePart(const QString& path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// The hour-glass and the disabled build buttons for as long as a build runs, however it ends.
class BuildBusy {
public:
    explicit BuildBusy(std::initializer_list<QWidget*> buttons) : buttons_(buttons)
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        for (QWidget* button : buttons_) button->setEnabled(false);
    }
    ~BuildBusy()
    {
        QApplication::restoreOverrideCursor();
        for (QWidget* button : buttons_) button->setEnabled(true);
    }
    BuildBusy(const BuildBusy&) = delete;
    BuildBusy& operator=(const BuildBusy&) = delete;

private:
    std::vector<QWidget*> buttons_;
};

}  // namespace

void MainWindow::setCaptions(const QString& caption)
{
    // The application title heads every message box; the window shows the caption alone.
    SetApplicationTitle(caption);
    setWindowTitle(caption);
}

// ---------------------------------------------------------------------------------------------
// Recent projects

void MainWindow::rememberProject()
{
    rememberFolder(kProjectsDialog, document_->fileName());
    if (!recent_) return;
    try {
        recent_->add(document_->fileName());
    } catch (const Error&) {
        // The project itself was read or written; a settings store that refuses the list
        // (damaged, read-only) costs only the convenience of the list, not an error box.
    }
}

QString MainWindow::dialogFolder(const char* kind) const
{
    QString last;
    if (const auto kept = lastFolders_.find(kind); kept != lastFolders_.end())
        last = kept->second;
    else if (recent_)
        last = recent_->folder(kind);
    return ToQtPath(DialogStartFolder(FileSystemPath(last), DocumentsEnvironment::Current()));
}

void MainWindow::rememberFolder(const char* kind, const QString& chosen)
{
    const QString folder = QFileInfo(chosen).absolutePath();
    lastFolders_[kind] = folder;
    if (!recent_) return;
    try {
        recent_->setFolder(kind, folder);
    } catch (const Error&) {
        // As with the list itself: only the convenience is lost.
    }
}

QString MainWindow::projectFilter() const
{
    return addedTexts_.filter(AddedText::ProjectFiles, QStringLiteral("*.dnx")) + QLatin1Char('|') +
           addedTexts_.filter(AddedText::AllFiles, QStringLiteral("*.*"));
}

void MainWindow::fillRecentMenu(QMenu* menu)
{
    menu->clear();
    const QStringList files = recent_ ? recent_->files() : QStringList();
    for (int n = 0; n < files.size(); ++n) {
        // "&1".."&9", "1&0": each entry has its own key while the menu is open.
        const QString number = n < 9 ? QStringLiteral("&%1").arg(n + 1) : QStringLiteral("1&0");
        QAction* entry = menu->addAction(number + QLatin1Char(' ') + FileNamePart(files[n]) + QStringLiteral("  (") +
                                         files[n] + QLatin1Char(')'));
        entry->setData(files[n]);
        const QString path = files[n];
        connect(entry, &QAction::triggered, this, [this, path] { guarded([&] { openRecent(path); }); });
    }
    if (files.isEmpty()) menu->addAction(addedTexts_[AddedText::NoRecentProjects])->setEnabled(false);
}

void MainWindow::showRecentProjects(const QPoint& globalPos)
{
    fillRecentMenu(recentMenu_);
    recentMenu_->popup(globalPos);
}

void MainWindow::openRecent(const QString& path)
{
    if (!QFileInfo(path).isFile()) {
        if (recent_) recent_->remove(path);
        prompts_.message(this, addedTexts_[AddedText::ProjectGone].arg(path));
        return;
    }
    openProject(path);
}

// ---------------------------------------------------------------------------------------------
// New

void MainWindow::newProject()
{
    if (!querySaveChanges()) return;
    setCaptions(title_);
    // The start-up settings; an old colors dialog on screen goes.
    if (colors_) colors_->hide();
    document_->reset();
    propertyPanel_->clearTexts();
    propertyPanel_->enableTarget(false);
    propertyPanel_->enableState(false);
}

// ---------------------------------------------------------------------------------------------
// Open

void MainWindow::openProject(const QString& name)
{
    if (!querySaveChanges()) return;
    QString path = name;
    if (path.isEmpty()) {
        FileDialogRequest request;
        request.title = addedTexts_[AddedText::OpenTitle];
        request.directory = dialogFolder(kProjectsDialog);
        request.filter = projectFilter();
        // No default suffix: the dialog would add it to a typed name that exists as typed.
        const std::optional<QString> chosen = prompts_.openFileName(this, request);
        if (!chosen || chosen->isEmpty()) return;
        rememberFolder(kProjectsDialog, *chosen);
        path = *chosen;
    }
    // A name typed without its extension, in the dialog or on the command line.
    path = ToQtPath(OpenedProjectPath(FileSystemPath(path)));

    // The read is all or nothing: a refusal or an error leaves the editor exactly as it was,
    // saved indicator included.
    Project project;
    std::size_t line = 0;
    // Where reading stopped, after the words of the message: the file and its line.
    const auto where = [&] {
        return QLatin1Char('\n') + addedTexts_[AddedText::FileAndLine].arg(QDir::toNativeSeparators(path)).arg(line);
    };
    ReadStatus status = ReadStatus::Ok;
    FileStamp stamp;
    try {
        status = LoadProjectFile(FileSystemPath(path), project, &line, &stamp);
    } catch (const Error& e) {
        if (line == 0) throw;  // nothing was read: the message names the file already
        throw Error(std::string(e.what()) + FromQt(where()));
    }
    switch (status) {
        case ReadStatus::NotAProject:
            prompts_.message(this, messages_.NotProjectFile + where());
            return;
        case ReadStatus::NewerVersion:
            prompts_.message(this, messages_.NewerVersion + where());
            return;
        case ReadStatus::Ok:
            break;
    }

    // From here on the editor holds the file's project, so the name and the indicator follow
    // at once: a later Save must never write this tree over the previous project's file.
    document_->load(std::move(project.tree), std::move(project.settings), QFileInfo(path).absoluteFilePath(),
                    stamp);
    setCaptions(FileNamePart(document_->fileName()) + QStringLiteral(" - ") + title_);
    treeEditor_->showLoaded();
    rememberProject();
    recoverOutput();
}

// ---------------------------------------------------------------------------------------------
// Reload

bool MainWindow::event(QEvent* event)
{
    // After the activation has been handled: the question is a window of its own.
    if (event->type() == QEvent::WindowActivate)
        QMetaObject::invokeMethod(this, [this] { guarded([this] { offerReload(); }); }, Qt::QueuedConnection);
    return QWidget::event(event);
}

void MainWindow::offerReload()
{
    // With unsaved edits Save asks before it writes over the other program's file.
    const std::optional<FileStamp>& read = document_->fileStamp();
    if (offeringReload_ || !read || !document_->saved() || QApplication::activeModalWidget()) return;
    const QString path = document_->fileName();
    const QFileInfo info(path);
    // Size and time first, so that coming back to the window reads no file that nobody touched.
    const std::tuple<QString, qint64, qint64> seen{
        path, info.exists() ? info.size() : -1, info.exists() ? info.lastModified().toMSecsSinceEpoch() : -1};
    if (seen == reloadSeen_) return;
    reloadSeen_ = seen;
    FileStamp now;
    try {
        now = StampOfFile(FileSystemPath(path));
    } catch (const Error&) {
        return;  // unreadable now: there is nothing to load, and Save reports it
    }
    if (!now.exists || now == *read || now == reloadOffered_) return;
    reloadOffered_ = now;
    offeringReload_ = true;
    const Answer answer =
        prompts_.askYesNo(this, addedTexts_[AddedText::ReloadQuestion].arg(QDir::toNativeSeparators(path)));
    offeringReload_ = false;
    if (answer == Answer::Yes) openProject(path);
}

// ---------------------------------------------------------------------------------------------
// Save

void MainWindow::saveOrSaveAs()
{
    // While saved the button saves under a new name; with changes it saves them.
    saveProject(document_->saved() ? QString() : document_->fileName());
}

MainWindow::SaveResult MainWindow::saveProject(const QString& name)
{
    if (document_->tree().empty()) {
        prompts_.message(this, messages_.NoItemsToSave);
        return SaveResult::Failed;
    }
    SaveResult result = SaveResult::Failed;
    guarded([&] {
        // The text is made (and checked) before any name is asked for.
        const std::string text = WriteProjectText(document_->tree(), document_->settings());
        QString path = name.isEmpty() ? askSaveFileName() : name;
        if (path.isEmpty()) {
            result = SaveResult::Cancelled;
            return;
        }
        // A project saved for the first time gets a site folder of its own beside its file.
        ProjectSettings settings = document_->settings();
        const bool firstSave = document_->fileName().isEmpty() && settings.web.OutputFolder.empty();
        if (firstSave) settings.web.OutputFolder = DefaultOutputFolder(FileSystemPath(path));
        const QString absolute = QFileInfo(path).absoluteFilePath();
        const std::string file = FileSystemPath(path);
        FileStamp written;
        // Over the file the project came from, only while it is still what was read or saved.
        const std::optional<FileStamp>& stamp = document_->fileStamp();
        if (stamp && absolute == document_->fileName()) {
            try {
                written = SaveProjectFile(file, document_->tree(), settings, *stamp);
            } catch (const FileChangedError&) {
                switch (prompts_.askChoice(this, messages_.FileChanged.arg(QDir::toNativeSeparators(absolute)),
                                           messages_.OverwriteAnswer, messages_.SaveAsAnswer)) {
                    case Answer::Yes:
                        written = SaveProjectFile(file, document_->tree(), settings);
                        break;
                    case Answer::No:
                        result = saveProject(QString());
                        return;
                    case Answer::Cancel:
                        result = SaveResult::Cancelled;
                        return;
                }
            }
        } else {
            written = SaveProjectFile(file, document_->tree(), settings);
        }
        document_->setFileStamp(written);
        if (firstSave) document_->setOutputFolder(settings.web.OutputFolder);
        document_->setFileName(absolute);
        document_->setSaved(true);
        setCaptions(FileNamePart(document_->fileName()) + QStringLiteral(" - ") + title_);
        rememberProject();
        result = SaveResult::Saved;
    });
    return result;
}

QString MainWindow::askSaveFileName()
{
    FileDialogRequest request;
    const QString& current = document_->fileName();
    if (current.isEmpty()) {
        request.directory = dialogFolder(kProjectsDialog);
        request.fileName = kNewProjectName;
    } else {
        const QFileInfo file(current);
        request.directory = file.absolutePath();
        request.fileName = file.fileName();
    }
    request.title = addedTexts_[AddedText::SaveAsTitle];
    request.filter = projectFilter();
    request.defaultSuffix = kProjectSuffix;
    request.confirmOverwrite = true;
    const std::optional<QString> chosen = prompts_.saveFileName(this, request);
    if (!chosen || chosen->isEmpty()) return {};
    rememberFolder(kProjectsDialog, *chosen);
    return ToQtPath(SavedProjectPath(FileSystemPath(*chosen)));
}

bool MainWindow::querySaveChanges()
{
    if (document_->tree().empty() || document_->saved()) return true;
    const QString question =
        messages_.SaveChangesTo + FileNamePart(document_->fileName()) + messages_.SaveChangesProject;
    switch (prompts_.askYesNoCancel(this, question)) {
        case Answer::Yes:
            // A cancelled save dialog or a failed save keeps the changes and stops the command.
            return saveProject(document_->fileName()) == SaveResult::Saved;
        case Answer::No:
            return true;
        case Answer::Cancel:
            break;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Build, Build and Test, colours

void MainWindow::build(bool thenOpen)
{
    if (document_->tree().empty()) {
        prompts_.message(this, messages_.NoItemsToBuild);
        return;
    }
    BuildBusy busy{buildTestButton_, buildButton_, browseOutButton_};
    // A failed build says so in its error box only; the bar no longer claims the last one.
    statusBar_->clearMessage();
    openPageButton_->hide();
    BuildProject(document_->tree(), document_->settings(), FileSystemPath(document_->fileName()), appFolder_);
    showBuilt(document_->tree().count());
    if (thenOpen) prompts_.shellOpen(outputFolder() + QStringLiteral("/index.html"));
}

QString MainWindow::outputFolder() const
{
    return QFile::decodeName(QByteArray::fromStdString(
        ProjectOutputFolder(FileSystemPath(document_->fileName()), document_->settings().web, appFolder_)));
}

void MainWindow::recoverOutput()
{
    // No lock of ours is held here: the recovery takes the folder's lock itself.
    guarded([this] { RecoverOutput(FileSystemPath(outputFolder())); });
}

void MainWindow::showColors()
{
    colorsDialog().showCentredOver(this);
}

ProjectSettingsDialog& MainWindow::settingsDialog()
{
    if (!settingsDialog_) settingsDialog_ = new ProjectSettingsDialog(*document_, *this, this);
    return *settingsDialog_;
}

void MainWindow::showSettings()
{
    settingsDialog().edit();
}

}  // namespace dendrix::ui
