#pragma once

#include "added_texts.h"
#include "app_folder.h"
#include "editor_host.h"
#include "later_texts.h"
#include "main_messages.h"
#include "project_document.h"
#include "prompts.h"
#include "property_panel.h"
#include "site_texts.h"
#include "tree_editor.h"

#include <QPixmap>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

class QAction;
class QFrame;
class QGroupBox;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QSplitter;
class QStatusBar;

namespace dendrix {
class LanguageFile;
class Registry;
}

namespace dendrix::platform {
class FileAssociation;
}

namespace dendrix::ui {

class AssociationPrompt;
class ColorsDialog;
class FindBar;
class GlobalOptionsPanel;
class HeldKey;
class NodeTreeView;
class ProjectDocument;
class PropertyPanel;
class ProjectSettingsDialog;
class Prompts;
class RecentProjects;
class TreeEditor;

/// The main window: composes the tree with its editor, the property panel, the global options,
/// the project and build buttons and the help panel, lays them out, and runs the project
/// commands (New, Open, Save, Build) on the one project document.
class MainWindow : public QWidget, public EditorHost {
    Q_OBJECT
public:
    /// `appDir` is the application folder with a trailing "/".
    MainWindow(Prompts& prompts, const QString& appDir, QWidget* parent = nullptr);
    ~MainWindow() override;

    ProjectDocument& document() { return *document_; }
    const ProjectDocument& document() const { return *document_; }
    TreeEditor& treeEditor() { return *treeEditor_; }
    PropertyPanel& propertyPanel() { return *propertyPanel_; }

    // EditorHost
    Prompts& prompts() override { return prompts_; }
    QString appDir() const override { return appDir_; }

    /// The page Help opens in place of the application folder's Help/index.htm: an installed
    /// program's help stays in its read-only data folder.
    void setHelpPage(const QString& page) { helpPage_ = page; }
    /// The application folder whose page template a project's own output folder gets; by
    /// default a portable one in appDir.
    void setAppFolder(const AppFolder& folder) { appFolder_ = folder; }
    /// The folder Build writes for the current project: its own one, else the application's out/.
    QString outputFolder() const;
    /// The command line's arguments after the program name; the first is opened once shown.
    void setStartupArguments(QStringList arguments) { startupArguments_ = std::move(arguments); }
    /// Keeps the list of recent projects in `registry`, which must outlive this window; the
    /// width the author gave the tree is kept there too.
    void useRecentProjects(Registry& registry);

    /// The colors dialog, hidden until shown; created on first use (start-up creates it after
    /// the window, so that its language file is read second).
    ColorsDialog& colorsDialog();
    /// The colors dialog if it has been created; null before.
    ColorsDialog* colorsDialogIfCreated() const;
    /// The Project Settings dialog, created on first use.
    ProjectSettingsDialog& settingsDialog();
    /// Shows the Project Settings dialog over the window; its OK is one undoable edit.
    void showSettings();
    /// The texts of the status bar and of the later dialogs, after the language file.
    const LaterTexts& laterTexts() const { return laterTexts_; }
    /// The association prompt; null until createAssociationPrompt.
    AssociationPrompt* associationPrompt() const;
    /// Creates the association prompt, hidden, under the version text in force; it is offered
    /// after the command-line project. `association` must outlive this window.
    AssociationPrompt* createAssociationPrompt(platform::FileAssociation& association);

    // Language file
    /// The version text in force: "2.1" unless the language file replaced it.
    const QString& version() const { return version_; }
    /// The title the project commands give the window: "Dendrix 2.1" or the language file's.
    const QString& title() const { return title_; }
    /// The message texts in force; the language file replaces them.
    const MainMessages& messages() const { return messages_; }
    MainMessages& messages() { return messages_; }
    /// The texts whose lines came later, in force.
    const AddedTexts& addedTexts() const { return addedTexts_; }
    /// Reads the application folder's Lang.ini and assigns the window's lines in their fixed
    /// order. Throws "Cannot open file %s", or "List index out of bounds (%d)" at the first
    /// missing line, keeping what was assigned before it.
    void applyLanguage();

    // Project commands (main_window_project.cpp).
    enum class SaveResult { Saved, Cancelled, Failed };
    void newProject();
    /// Opens `name`, or asks for a file when it is empty. A refusal or an error leaves the
    /// editor as it was; errors are thrown to the handler boundary.
    void openProject(const QString& name = {});
    /// The save button: while saved it saves under a new name; with changes it saves them.
    void saveOrSaveAs();
    /// Writes the project to `name`, or to a name asked for when it is empty. Shows its own
    /// messages and error box and says how it ended.
    SaveResult saveProject(const QString& name);
    SaveResult saveAs() { return saveProject({}); }
    /// Runs the save dialog; empty when cancelled.
    QString askSaveFileName();
    /// The ask-to-save question; false means the command that asked must stop.
    bool querySaveChanges();
    /// Builds the page into the project's output folder; `thenOpen` shows it afterwards.
    void build(bool thenOpen);
    void showColors();
    /// Asks for a site folder or a sitemap.xml to import, then for the import's options.
    void importSite();
    /// Imports a site folder or sitemap.xml where a new folder would go, as one undoable step;
    /// the imported top folder is selected and shown open. What the import cleaned or left
    /// out is shown in a message. A site that cannot be read throws, and nothing changes.
    void importFrom(const QString& source, const ImportChoice& choice = {});
    /// Asks for the site the project came from (the one used last is offered) and the update's
    /// options; an empty project imports instead.
    void updateSite();
    /// Brings the project up to date with the site it was imported from, as one undoable step:
    /// new pages added, the author's captions, icons, targets and order kept, entries whose
    /// page is gone marked (or with `choice.prune` taken out); a message says what changed. A
    /// site that cannot be read throws, and nothing changes.
    void updateFrom(const QString& source, const ImportChoice& choice);
    /// The menu of recent projects, filled afresh, shown at a point of the screen.
    void showRecentProjects(const QPoint& globalPos);
    /// Fills a menu with the recent projects, each opening its project.
    void fillRecentMenu(QMenu* menu);
    /// Opens a project from the list; one that no longer exists is taken off it with a message.
    void openRecent(const QString& path);
    void openHelp();
    void browseOutFolder();

    /// The folder a kind of file dialog ("Projects", "Import") starts in: the one it last
    /// went to, else the user's documents folder.
    QString dialogFolder(const char* kind) const;
    /// Keeps the folder of a file or folder chosen in a dialog, for this run and, with a
    /// store of recent projects, for the next.
    void rememberFolder(const char* kind, const QString& chosen);

    /// Offers to load the project file again when another program changed it since it was
    /// read or saved and there are no unsaved edits; asked once for each change.
    void offerReload();

    /// The find field over the tree: opened and focused, or closed.
    void showFind();
    void closeFind();

    /// Runs a handler inside the error boundary (error box on an exception).
    template <class Handler>
    bool guarded(Handler&& handler);

signals:
    /// The window is up, and the command-line project and the association offer are done.
    void shown();
    /// The window has closed for good; the program ends with it.
    void closed();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void createControls();
    void connectHandlers();
    void createShortcuts();
    /// A window command under an object name, with its keys, wherever the focus is in the window.
    QAction* addCommand(const char* name, const QList<QKeySequence>& keys, std::function<void()> handler);
    QAction* command(const char* name) const;
    void createMenus();
    QString menuText(int text) const;
    void showMenuTexts();
    /// The added texts into the controls that show them.
    void showAddedTexts();
    void applyMenuLanguage(const LanguageFile& lang);
    template <class Sender, class Signal, class Handler>
    void connectGuarded(Sender* sender, Signal signal, Handler handler);
    void layoutControls();
    // Shares the splitter's width between the tree and the column, as the author left it.
    void shareWidth();
    void layoutColumn();
    void layoutTreePane();
    void treeWidthDragged();
    void storeTreeWidth();
    void showBuilt(std::size_t entries);
    void showRemoved(const QString& caption);
    // Widens a row's buttons and labels to their texts, within the designed column.
    void fitTexts();
    void applyMinimumOuterSize();
    void afterShown();
    void showSavedState(bool saved);
    /// The window caption and the application title, always set together.
    void setCaptions(const QString& caption);
    /// The project files' filter of the open and save dialogs.
    QString projectFilter() const;
    /// Puts the current project first in the list of recent projects.
    void rememberProject();

    /// What the import options dialog shows for `source`.
    ImportRequest importRequest(const QString& source, bool update) const;
    /// Asks for the site (a folder or a sitemap) from `request`'s place, then for the options,
    /// which become the next dialog's preset; nothing when either is cancelled.
    std::optional<std::pair<QString, ImportChoice>> askSiteSource(FileDialogRequest request, bool update);
    /// The import's and update's source is where their next dialog starts.
    void rememberImportSource(const QString& source);
    /// Where links of an imported site start: the project file's folder, else the site's.
    QString importLinkBase(const QString& source) const;

    /// Completes a build that was killed while it put its files into the project's output
    /// folder; errors in the error box.
    void recoverOutput();

    Prompts& prompts_;
    QString appDir_;
    AppFolder appFolder_;
    QString helpPage_;  // empty: the one in the application folder
    QString version_;
    QString title_;
    MainMessages messages_;
    AddedTexts addedTexts_;
    QStringList startupArguments_;
    ProjectDocument* document_ = nullptr;
    TreeEditor* treeEditor_ = nullptr;
    HeldKey* escape_ = nullptr;
    std::unique_ptr<RecentProjects> recent_;
    QPointer<ColorsDialog> colors_;
    QPointer<AssociationPrompt> associationPrompt_;
    /// The folders the file dialogs went to in this run, by kind.
    std::map<std::string, QString> lastFolders_;
    /// The project file's name, size and time when offerReload last looked; unchanged, it reads nothing.
    std::tuple<QString, qint64, qint64> reloadSeen_;
    /// The changed file that was offered last, so each change is offered once.
    std::optional<FileStamp> reloadOffered_;
    bool offeringReload_ = false;
    QString chooseFolderText_ = tr("Choose Folder");  // the import dialog's folder button
    /// The site imported or updated from last and the options chosen then; this run only.
    QString lastImportSource_;
    ImportChoice importChoice_;
    SiteTexts siteTexts_;

    QMenuBar* menuBar_ = nullptr;
    QMenu* treeMenu_ = nullptr;
    std::vector<std::pair<QAction*, int>> menuTexts_;  // each menu entry with its text's number
    QStringList menuLines_;                             // the menus' texts in force
    LaterTexts laterTexts_;
    QWidget* central_ = nullptr;                        // the designed client area below the menus
    QSplitter* splitter_ = nullptr;
    QWidget* treePane_ = nullptr;
    QScrollArea* columnScroll_ = nullptr;
    QWidget* column_ = nullptr;  // the right-hand column, in its scroll area
    QStatusBar* statusBar_ = nullptr;
    QPushButton* openPageButton_ = nullptr;
    QPointer<ProjectSettingsDialog> settingsDialog_;
    Registry* registry_ = nullptr;
    // The tree's width at the designed size; the splitter shares what the window adds or takes
    // evenly between the tree and the column.
    int treeBase_ = 0;
    NodeTreeView* treeView_ = nullptr;
    FindBar* findBar_ = nullptr;
    QPushButton* addFolderButton_ = nullptr;
    QMenu* addFolderMenu_ = nullptr;
    QAction* importAction_ = nullptr;
    QPushButton* addDocumentButton_ = nullptr;
    QPushButton* removeButton_ = nullptr;
    PropertyPanel* propertyPanel_ = nullptr;
    GlobalOptionsPanel* optionsPanel_ = nullptr;
    QGroupBox* projectGroup_ = nullptr;
    QPushButton* newButton_ = nullptr;
    QPushButton* openButton_ = nullptr;
    QPushButton* saveButton_ = nullptr;
    QMenu* saveMenu_ = nullptr;
    QMenu* recentMenu_ = nullptr;
    QAction* saveAction_ = nullptr;
    QAction* saveAsAction_ = nullptr;
    QPushButton* buildTestButton_ = nullptr;
    QPushButton* buildButton_ = nullptr;
    QPushButton* browseOutButton_ = nullptr;
    QFrame* helpPanel_ = nullptr;
    QPlainTextEdit* helpText_ = nullptr;
    QPushButton* helpButton_ = nullptr;
    QPixmap savedPicture_;
    QPixmap notSavedPicture_;

    std::vector<std::pair<QWidget*, QRect>> rightColumn_;  // each control with its designed place (client area)
    bool shownOnce_ = false;
};

}  // namespace dendrix::ui

#include "error_boundary.h"

template <class Handler>
bool dendrix::ui::MainWindow::guarded(Handler&& handler)
{
    return RunGuarded(prompts_, this, std::forward<Handler>(handler));
}
