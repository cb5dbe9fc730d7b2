#pragma once

#include "edit_commands.h"
#include "editor_host.h"
#include "main_messages.h"
#include "node_tree.h"
#include "project_settings.h"
#include "tree_model.h"

#include <QPixmap>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <string>
#include <utility>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QUndoStack;

namespace dendrix {
class Registry;
}

namespace dendrix::platform {
class FileAssociation;
}

namespace dendrix::ui {

class CaptionDelegate;
class HeldKey;
class RecentProjects;
class NodeTreeView;
class TfrmAskToAssociate;
class TfrmColors;
class Prompts;

/// The main window: the project tree, the property panel, the global properties and the
/// project and build buttons. It owns the project's tree (through its model) and the global
/// options, which live in its controls.
class TForm1 : public QWidget, public EditorHost, public UndoHost {
    Q_OBJECT
public:
    /// `appDir` is the application folder with a trailing "/". FormCreate runs here.
    TForm1(Prompts& prompts, const QString& appDir, QWidget* parent = nullptr);
    ~TForm1() override;

    // EditorHost
    bool& updatingFlag() override { return FUpdating; }
    void SetSavedState(bool Saved) override;
    Prompts& prompts() override { return FPrompts; }
    QString appDir() const override { return FAppDir; }
    /// The page Help opens in place of FAppDir + "Help/index.htm": an installed program's help
    /// stays in its read-only data folder.
    void setHelpPage(const QString& page) { FHelpPage = page; }
    void StyleSettingsEdited(const StyleSettings& before) override;
    void RememberFoldersEdited() override;

    // UndoHost
    TreeModel& treeModel() override { return *FModel; }
    void restoreView(const ViewState& view) override;
    bool isExpanded(const TreeNode* node) const override;
    void setExpanded(TreeNode* node, bool expanded) override;
    void applyGlobalOptions(const GlobalOptions& options) override;
    void applyStyleSettings(const StyleSettings& settings) override;

    /// Every change since New or Open, for undo and redo; its clean state is the saved indicator.
    QUndoStack& undoStack() { return *FUndo; }
    void Undo();
    void Redo();
    /// Ends the typing step: the next keystroke in a field starts a new undo step.
    void EndTyping() { ++FTyping; }

    // What the project, build and language code reach.
    const NodeTree& tree() const;
    MainMessages& messages() { return FMessages; }
    bool saved() const { return FSaved; }
    /// The global options as the controls hold them, and their writer (guarded, and entry 0
    /// of the link-target list follows the frame name).
    GlobalOptions globalOptions() const;
    void setGlobalOptions(const GlobalOptions& options);
    /// The command line's arguments after the program name; FormShow opens the first.
    void setStartupArguments(QStringList arguments) { FStartupArguments = std::move(arguments); }

    /// The colors dialog; null only while none has been created. Look it up each time: New
    /// replaces it by a fresh one.
    TfrmColors* frmColors() const;
    /// Creates the colors dialog, hidden, destroying the current one first; it applies the
    /// language file itself.
    TfrmColors* CreateColorsForm();
    /// The association prompt; null until CreateAssociationPrompt.
    TfrmAskToAssociate* frmAskToAssociate() const;
    /// Creates the association prompt, hidden, under the version text in force; FormShow
    /// offers it after the command-line project. `association` must outlive this window.
    TfrmAskToAssociate* CreateAssociationPrompt(platform::FileAssociation& association);

    // Language file
    /// The version text in force: "2.1" unless the language file replaced it.
    const QString& version() const { return FVersion; }
    /// True when FAppDir + "Lang.ini" exists as a file.
    bool LanguageFileExists() const;
    /// Reads FAppDir + "Lang.ini" and assigns the main window's lines in their fixed order.
    /// Throws "Cannot open file %s", or "List index out of bounds (%d)" at the first missing
    /// line, keeping what was assigned before it.
    void ApplyLanguage();

    TreeNode* selectedNode() const;
    /// Selects a node (null clears the selection) without loading the panel; the tree opens
    /// the node's ancestors and scrolls to it.
    void selectNode(TreeNode* node);
    /// Expands one level, as a user would (the folder image follows).
    void expandNode(TreeNode* node);

    // Tree editing commands and the panel.
    void btnAddFolderClick();
    /// Import... of the New Folder button's menu: asks for a site folder or a sitemap.xml.
    void mnuImportClick();
    /// Imports a site folder or sitemap.xml where Add Folder would put a new folder, as one
    /// undoable step; the imported top folder is selected and shown open. A site that cannot be
    /// read throws, and nothing changes.
    void ImportFrom(const QString& source);
    void btnAddDocClick();
    void btnRemoveClick(QObject* sender);
    void Tree2Edited(TreeNode* node, const QString& text);
    bool Tree2DragOver(TreeNode* source, TreeNode* target);
    void Tree2DragDrop(TreeNode* source, TreeNode* target);
    void Tree2MouseDown(Qt::MouseButton button, const QPoint& pos);
    void Tree2MouseUp(Qt::MouseButton button, const QPoint& pos);
    void Tree2Expanding(const QModelIndex& index);
    void Tree2Collapsing(const QModelIndex& index);
    void ShowNodeProperties(int n);
    void ShowNodeProperties(TreeNode* node);
    void EnableTargetBox(bool enabled);
    void EnableStateBox(bool enabled);
    void EnableImageBox(bool enabled);
    void txtCaptionChange();
    void txtURLChange();
    void boxTargetChange();
    void boxOpenFolderChange();
    void boxImgChange();
    void txtTFRAMEChange();
    void chkUSETEXTLINKSClick();
    void chkAutoCloseClick();
    bool txtCaptionKeyPress(int key);
    bool txtURLKeyPress(int key);
    bool txtTFRAMEKeyPress(int key);
    void btnBrowseLinkClick();
    void ScanCustomImages();

    // Recent projects.
    /// Keeps the list of recent projects in `registry`, which must outlive this window.
    void UseRecentProjects(Registry& registry);
    /// The menu of recent projects, filled afresh, shown at a point of the screen.
    void ShowRecentProjects(const QPoint& globalPos);
    /// Opens a project from the list; one that no longer exists is taken off it with a message.
    void OpenRecent(const QString& path);

    // Keyboard commands.
    /// Opens the in-place caption editor on the selected node.
    void RenameInPlace();
    /// Moves the selected node up (-1) or down (1) among its siblings, as one undoable step.
    void MoveSelected(int delta);
    /// The find field over the tree: opened and focused, or closed.
    void ShowFind();
    void CloseFind();
    /// Selects the next node in tree order, from the selected one on and around, whose caption
    /// or link holds the find field's text (any case). False when none does.
    bool FindNext(bool skipSelected);

    // Shell commands.
    void btnMoreHelpClick();
    void btnBrowseOUTClick();
    void ShellOpen(const QString& fileName);

    // Project, build and colours commands (main_window_project.cpp).
    enum class SaveResult { Saved, Cancelled, Failed };
    void btnNewClick();
    void btnOPENClick();
    void btnSAVEClick();
    void mnuSaveClick();
    void mnuSaveAsClick();
    /// Serves Build and Build and Test; the sender's objectName "btnBuild_Test" means test mode.
    void btnBuildTestClick(QObject* Sender);
    void btnColorsClick();
    /// Opens `name`, or asks for a file when it is empty. A refusal or an error leaves the
    /// editor as it was; errors are thrown to the handler boundary.
    void OpenProject(const QString& name);
    /// Writes the project to `name`, or to a name asked for when it is empty. Shows its own
    /// messages and error box and says how it ended.
    SaveResult SaveProject(const QString& name);
    /// Runs the save dialog; empty when cancelled.
    QString AskSaveFileName();
    /// The ask-to-save question; false means the command that asked must stop.
    bool QuerySaveChanges();
    /// Expands every ancestor of the node at that absolute index below the root.
    void ExpandAncestors(int index);
    bool FormCloseQuery();

    // Window events.
    void FormCreate();
    void FormShow();

    /// Runs a handler inside the error boundary (error box on an exception).
    template <class Handler>
    bool Guarded(Handler&& handler);

    // Controls, named as everywhere else in the program.
    NodeTreeView* Tree2 = nullptr;
    QPushButton* btnAddFolder = nullptr;
    QMenu* popUpAddFolder = nullptr;
    QAction* mnuImport = nullptr;
    QPushButton* btnAddDoc = nullptr;
    QPushButton* btnRemove = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QLabel* lblCaption = nullptr;
    QLineEdit* txtCaption = nullptr;
    QLabel* lblLink = nullptr;
    QLineEdit* txtURL = nullptr;
    QLabel* lblLinkTarget = nullptr;
    QComboBox* boxTarget = nullptr;
    QLabel* lblInitialState = nullptr;
    QComboBox* boxOpenFolder = nullptr;
    QPushButton* btnBrowseLink = nullptr;
    QLabel* lblImage = nullptr;
    QComboBox* boxImg = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QLabel* lblTFRAME = nullptr;
    QLineEdit* txtTFRAME = nullptr;
    QCheckBox* chkUSETEXTLINKS = nullptr;
    QPushButton* btnColors = nullptr;
    QCheckBox* chkAutoClose = nullptr;
    QGroupBox* GroupBox3 = nullptr;
    QPushButton* btnNew = nullptr;
    QPushButton* btnOPEN = nullptr;
    QPushButton* btnSAVE = nullptr;
    QMenu* popUpSave = nullptr;
    QMenu* popUpRecent = nullptr;
    QAction* mnuSave = nullptr;
    QAction* mnuSaveAs = nullptr;
    QPushButton* btnBuild_Test = nullptr;
    QPushButton* btnBuild = nullptr;
    QPushButton* btnBrowseOUT = nullptr;
    QFrame* panelHelp = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* btnMoreHelp = nullptr;
    QLineEdit* txtFind = nullptr;

    // The saved indicator's pictures.
    QPixmap picSAVED;
    QPixmap picNOT_SAVED;

    // Fields.
    std::unique_ptr<std::string> FScratch;  // the project commands' text buffer, while they run
    QString FProjectFile;
    QString FVersion;
    QString FTitle;
    QString FAppDir;
    bool FSaved = true;
    bool FUpdating = false;

    /// Folder (with a trailing "/") of the file last picked for a link; this run only.
    QString LastLinkDir;
    QString FHelpPage;  // empty: the one in FAppDir
    /// Folder (with a trailing "/") that held the site imported last; this run only.
    QString LastImportDir;
    QString FChooseFolder = tr("Choose Folder");  // the import dialog's folder button

signals:
    /// FormShow has run (the command-line project and the association offer are done).
    void formShown();
    /// The window has closed for good; the program ends with it.
    void formClosed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateControls();
    void ConnectHandlers();
    void CreateShortcuts();
    template <class Sender, class Signal, class Handler>
    void connectGuarded(Sender* sender, Signal signal, Handler handler);
    void LayoutControls();
    // Widens a row's buttons and labels to their texts, within the designed column.
    void FitTexts();
    void ApplyMinimumOuterSize();
    void Tree2SelectionChanged();
    void FocusCaption();
    /// The edit's text without what the project file cannot carry; rewrites the edit when needed.
    QString CleanEdit(QLineEdit* edit, QString (*cleaner)(const QString&));
    /// Writes one text of the selected node (nothing when none is) as an undoable step.
    void WriteSelectedField(NodeText field, std::string value, int typing);
    TreeNode* NeighbourAfterRemoval(const TreeNode* node) const;
    /// Where a new folder goes: into the selected folder, beside the selected document, into the
    /// root when nothing is selected; null for the first root.
    TreeNode* NewFolderParent() const;
    /// Adds a folder or document as the last child of parent, as one undoable step.
    TreeNode* AddNode(TreeNode* parent, const QString& caption, std::int32_t imageIndex, const TMyRec& record,
                      const QString& stepName);
    /// Inserts a subtree as the last child of parent (top level when null) as one undoable step
    /// and selects its top, shown open with `showOpen` (on redo too). Returns the top.
    TreeNode* InsertAsLastChild(TreeNode* parent, Subtree subtree, const QString& stepName, bool showOpen);
    /// Writes one text of a node as one undoable step (merged while `typing` stays the same).
    void PushNodeText(TreeNode* node, NodeText field, std::string value, int typing);
    void PushGlobalOptions(const GlobalOptions& before, const GlobalOptions& after, int typing);
    /// Moves a node to a row of a new parent as one undoable step; returns the node in its place.
    TreeNode* PushMove(TreeNode* node, TreeNode* newParent, int row, const ViewState& before, bool keepOpen);
    /// The open state of a node and each of its ancestors.
    std::vector<std::pair<NodePath, bool>> ChainExpansion(const TreeNode* node) const;
    /// Empties the panel when no node is left to show.
    void ClearPanel();
    /// The window caption and the application title, always set together.
    void SetCaptions(const QString& caption);
    /// Puts the current project first in the list of recent projects.
    void RememberProject();
    /// Expands the opened folders of a freshly read project and shows its root.
    void AfterLoad();
    /// The colors dialog, created when there is none yet.
    TfrmColors& ColorsForm();

    Prompts& FPrompts;
    TreeModel* FModel = nullptr;
    CaptionDelegate* FDelegate = nullptr;
    MainMessages FMessages;
    QStringList FStartupArguments;
    QUndoStack* FUndo = nullptr;
    HeldKey* FEscape = nullptr;
    std::unique_ptr<RecentProjects> FRecent;
    int FTyping = 1;      // the current typing step; see EndTyping
    QString FFrameShown;  // the target frame as last written, for the undo of its edit
    QPointer<TfrmColors> FColors;
    QPointer<TfrmAskToAssociate> FAskToAssociate;
    std::vector<std::pair<QWidget*, QRect>> FRightColumn;  // each control with its designed place
    bool FShown = false;
    bool FSelecting = false;  // the program is moving the selection itself
};

}  // namespace dendrix::ui

#include "error_boundary.h"

template <class Handler>
bool dendrix::ui::TForm1::Guarded(Handler&& handler)
{
    return RunGuarded(FPrompts, this, std::forward<Handler>(handler));
}
