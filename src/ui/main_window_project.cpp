// The project commands (New, Open, Save, Save As, the ask-to-save question), the build
// buttons and the colours button of the main window.

#include "main_window.h"

#include "byte_text.h"
#include "colors_form.h"
#include "errors.h"
#include "file_io.h"
#include "generator.h"
#include "node_tree_view.h"
#include "open_folders.h"
#include "project_file.h"
#include "prompts.h"
#include "recent_projects.h"
#include "tree_model.h"
#include "updating_guard.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include <initializer_list>
#include <vector>

namespace dendrix::ui {

namespace {

const QString kProjectFilter = QStringLiteral("Dendrix Projects (*.dnx)|*.dnx|All Files (*.*)|*.*");
const QString kProjectSuffix = QStringLiteral("dnx");
const QString kNewProjectName = QStringLiteral("new_tree.dnx");

std::string FileSystemPath(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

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

void TForm1::SetCaptions(const QString& caption)
{
    // The application title heads every message box; the window shows the caption alone.
    SetApplicationTitle(caption);
    setWindowTitle(caption);
}

TfrmColors& TForm1::ColorsForm()
{
    if (FColors) return *FColors;
    return *CreateColorsForm();
}

TfrmColors* TForm1::frmColors() const
{
    return FColors;
}

TfrmColors* TForm1::CreateColorsForm()
{
    if (FColors) {
        FColors->hide();
        delete FColors.data();
    }
    FColors = new TfrmColors(this, *this);
    return FColors;
}

// ---------------------------------------------------------------------------------------------
// Recent projects

void TForm1::UseRecentProjects(Registry& registry)
{
    FRecent = std::make_unique<RecentProjects>(registry);
}

void TForm1::RememberProject()
{
    if (!FRecent) return;
    try {
        FRecent->add(FProjectFile);
    } catch (const Error&) {
        // The project itself was read or written; a settings store that refuses the list
        // (damaged, read-only) costs only the convenience of the list, not an error box.
    }
}

void TForm1::ShowRecentProjects(const QPoint& globalPos)
{
    popUpRecent->clear();
    const QStringList files = FRecent ? FRecent->files() : QStringList();
    for (int n = 0; n < files.size(); ++n) {
        // "&1".."&9", "1&0": each entry has its own key while the menu is open.
        const QString number = n < 9 ? QStringLiteral("&%1").arg(n + 1) : QStringLiteral("1&0");
        QAction* entry = popUpRecent->addAction(number + QLatin1Char(' ') + FileNamePart(files[n]) +
                                                QStringLiteral("  (") + files[n] + QLatin1Char(')'));
        entry->setData(files[n]);
        const QString path = files[n];
        connect(entry, &QAction::triggered, this, [this, path] { Guarded([&] { OpenRecent(path); }); });
    }
    if (files.isEmpty()) popUpRecent->addAction(tr("No recent projects"))->setEnabled(false);
    popUpRecent->popup(globalPos);
}

void TForm1::OpenRecent(const QString& path)
{
    if (!QFileInfo(path).isFile()) {
        if (FRecent) FRecent->remove(path);
        FPrompts.message(this, tr("The project %1 no longer exists; it has been taken off the list of "
                                  "recent projects.")
                                   .arg(path));
        return;
    }
    OpenProject(path);
}

// ---------------------------------------------------------------------------------------------
// New

void TForm1::btnNewClick()
{
    if (!QuerySaveChanges()) return;
    SetCaptions(FTitle);
    FProjectFile.clear();
    // Remove skips its root question for this sender. A file can bring several top-level
    // nodes; New leaves none of them behind.
    while (!tree().empty()) {
        selectNode(tree().root());
        btnRemoveClick(btnNew);
    }
    // A fresh dialog: default style settings and the language file's texts again.
    CreateColorsForm();
    {
        UpdatingGuard guard(FUpdating);
        txtCaption->clear();
        txtURL->clear();
    }
    EnableTargetBox(false);
    EnableStateBox(false);
    {
        // The auto-close box keeps its state.
        UpdatingGuard guard(FUpdating);
        const QString frame = QStringLiteral("main_frame");
        txtTFRAME->setText(frame);
        FFrameShown = frame;
        boxTarget->setItemText(0, frame);
        chkUSETEXTLINKS->setChecked(true);
    }
    FUndo->clear();
    SetSavedState(true);
}

// ---------------------------------------------------------------------------------------------
// Open

void TForm1::btnOPENClick()
{
    OpenProject(QString());
}

void TForm1::OpenProject(const QString& name)
{
    if (!QuerySaveChanges()) return;
    QString path = name;
    if (path.isEmpty()) {
        FileDialogRequest request;
        request.directory = FAppDir + QStringLiteral("Projects");
        request.filter = kProjectFilter;
        request.defaultSuffix = kProjectSuffix;
        const std::optional<QString> chosen = FPrompts.openFileName(this, request);
        if (!chosen || chosen->isEmpty()) return;
        path = *chosen;
    }

    // The read is all or nothing: a refusal or an error leaves the editor exactly as it was,
    // saved indicator included.
    Project project;
    std::size_t line = 0;
    // Where reading stopped, after the words of the message: the file and its line.
    const auto where = [&] {
        return QLatin1Char('\n') + tr("File: %1, line %2").arg(QDir::toNativeSeparators(path)).arg(line);
    };
    ReadStatus status = ReadStatus::Ok;
    try {
        status = LoadProjectFile(FileSystemPath(path), project, &line);
    } catch (const Error& e) {
        if (line == 0) throw;  // nothing was read: the message names the file already
        throw Error(std::string(e.what()) + FromQt(where()));
    }
    switch (status) {
        case ReadStatus::NotAProject:
            FPrompts.message(this, FMessages.NotProjectFile + where());
            return;
        case ReadStatus::NewerVersion:
            FPrompts.message(this, FMessages.NewerVersion + where());
            return;
        case ReadStatus::Ok:
            break;
    }

    FModel->replaceTree(std::move(project.tree));
    setGlobalOptions(project.settings.options);
    ColorsForm().setStyleSettings(project.settings.style);
    // From here on the editor holds the file's project, so the name and the indicator follow
    // at once: a later Save must never write this tree over the previous project's file.
    FProjectFile = QFileInfo(path).absoluteFilePath();
    FUndo->clear();
    SetSavedState(true);
    SetCaptions(FileNamePart(FProjectFile) + QStringLiteral(" - ") + FTitle);
    AfterLoad();
    RememberProject();
}

void TForm1::AfterLoad()
{
    const NodeTree& nodes = tree();
    if (nodes.empty()) {
        // Nothing to show: the panel must not keep naming a node of the previous project.
        {
            UpdatingGuard guard(FUpdating);
            txtCaption->clear();
            txtURL->clear();
        }
        EnableTargetBox(false);
        EnableStateBox(false);
        EnableImageBox(false);
        return;
    }

    // The folders are expanded before anything asks the view for its layout, so a large
    // project opens in linear time.
    const std::vector<char> open = FoldersOpenAtStart(nodes);
    TreeNode* root = nodes.root();
    expandNode(root);  // always, whatever its own state line says
    for (std::size_t n = 1; n < open.size(); ++n)
        if (open[n]) expandNode(nodes.nodeAt(n));  // a childless folder stays closed

    selectNode(root);
    ShowNodeProperties(root);
}

void TForm1::ExpandAncestors(int index)
{
    TreeNode* node = index >= 0 ? tree().nodeAt(static_cast<std::size_t>(index)) : nullptr;
    if (!node) throw Error("List index out of bounds (" + std::to_string(index) + ")");
    for (TreeNode* p = node->parent(); p && p != tree().root(); p = p->parent()) expandNode(p);
}

// ---------------------------------------------------------------------------------------------
// Save

void TForm1::btnSAVEClick()
{
    // While saved the button saves under a new name; with changes it saves them.
    SaveProject(FSaved ? QString() : FProjectFile);
}

void TForm1::mnuSaveClick()
{
    SaveProject(FProjectFile);
}

void TForm1::mnuSaveAsClick()
{
    SaveProject(QString());
}

TForm1::SaveResult TForm1::SaveProject(const QString& name)
{
    if (tree().empty()) {
        FPrompts.message(this, FMessages.NoItemsToSave);
        return SaveResult::Failed;
    }
    SaveResult result = SaveResult::Failed;
    Guarded([&] {
        // The text is made (and checked) before any name is asked for.
        struct Release {
            std::unique_ptr<std::string>& scratch;
            ~Release() { scratch.reset(); }
        } release{FScratch};
        ProjectSettings settings;
        settings.options = globalOptions();
        settings.style = ColorsForm().styleSettings();
        FScratch = std::make_unique<std::string>(WriteProjectText(tree(), settings));

        QString path = name.isEmpty() ? AskSaveFileName() : name;
        if (path.isEmpty()) {
            result = SaveResult::Cancelled;
            return;
        }
        WriteFileAtomic(FileSystemPath(path), *FScratch);
        FProjectFile = QFileInfo(path).absoluteFilePath();
        SetSavedState(true);
        SetCaptions(FileNamePart(FProjectFile) + QStringLiteral(" - ") + FTitle);
        RememberProject();
        result = SaveResult::Saved;
    });
    return result;
}

QString TForm1::AskSaveFileName()
{
    FileDialogRequest request;
    if (FProjectFile.isEmpty()) {
        request.directory = FAppDir + QStringLiteral("Projects");
        request.fileName = kNewProjectName;
    } else {
        const QFileInfo current(FProjectFile);
        request.directory = current.absolutePath();
        request.fileName = current.fileName();
    }
    request.filter = kProjectFilter;
    request.defaultSuffix = kProjectSuffix;
    request.confirmOverwrite = true;
    return FPrompts.saveFileName(this, request).value_or(QString());
}

bool TForm1::QuerySaveChanges()
{
    if (tree().empty() || FSaved) return true;
    const QString question =
        FMessages.SaveChangesTo + FileNamePart(FProjectFile) + FMessages.SaveChangesProject;
    switch (FPrompts.askYesNoCancel(this, question)) {
        case Answer::Yes:
            // A cancelled save dialog or a failed save keeps the changes and stops the command.
            return SaveProject(FProjectFile) == SaveResult::Saved;
        case Answer::No:
            return true;
        case Answer::Cancel:
            break;
    }
    return false;
}

bool TForm1::FormCloseQuery()
{
    return QuerySaveChanges();
}

// ---------------------------------------------------------------------------------------------
// Build, Build and Test, colours

void TForm1::btnBuildTestClick(QObject* Sender)
{
    if (tree().empty()) {
        FPrompts.message(this, FMessages.NoItemsToBuild);
        return;
    }
    // Captions may be translated; the name decides.
    const bool testMode = Sender && Sender->objectName() == QLatin1String("btnBuild_Test");
    BuildBusy busy{btnBuild_Test, btnBuild, btnBrowseOUT};
    TfrmColors& colors = ColorsForm();
    colors.RebuildCss();
    ProjectSettings settings;
    settings.options = globalOptions();
    // The style sheet is made from the very settings the dialog's lines were just built from.
    settings.style = colors.styleSettings();
    const QString outDir = FAppDir + QStringLiteral("out");
    BuildOutput(tree(), settings, FileSystemPath(outDir));
    if (testMode) ShellOpen(outDir + QStringLiteral("/index.html"));
}

void TForm1::btnColorsClick()
{
    ColorsForm().ShowCentredOver(this);
}

}  // namespace dendrix::ui
