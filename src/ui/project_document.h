#pragma once

#include "file_io.h"
#include "node_tree.h"
#include "project_settings.h"

#include <QObject>
#include <QString>

#include <optional>

class QUndoStack;

namespace dendrix::ui {

class TreeModel;
struct ViewState;

/// What the document asks of whoever shows its tree, so that undo and redo also put back the
/// selection and the open folders an edit had; a document without a view only edits.
class DocumentView {
public:
    virtual ~DocumentView() = default;
    /// Restores expansion and selection, and shows the selected node.
    virtual void restoreView(const ViewState& view) = 0;
    /// Whether a node is shown open, and opening or closing it as the user would.
    virtual bool isExpanded(const TreeNode* node) const = 0;
    virtual void setExpanded(TreeNode* node, bool expanded) = 0;
};

/// The project being edited: its tree (through the item model), every setting the file
/// carries, the file's name, the edit history and whether it is saved. Views show it and send
/// their edits here, each one undoable step; nothing of a project lives in a widget.
class ProjectDocument : public QObject {
    Q_OBJECT
public:
    explicit ProjectDocument(QObject* parent = nullptr);
    ~ProjectDocument() override;

    TreeModel& model() { return *model_; }
    const TreeModel& model() const { return *model_; }
    const NodeTree& tree() const;
    /// Everything the file holds besides the tree, web options it does not show included.
    const ProjectSettings& settings() const { return settings_; }
    const GlobalOptions& options() const { return settings_.options; }
    const StyleSettings& style() const { return settings_.style; }

    /// The project file's absolute path; empty until the project is opened or saved.
    const QString& fileName() const { return fileName_; }
    void setFileName(const QString& path);
    /// What the file held when it was read or last saved, for a save to tell whether another
    /// program has changed it since; none before the project has a file.
    const std::optional<FileStamp>& fileStamp() const { return stamp_; }
    void setFileStamp(std::optional<FileStamp> stamp) { stamp_ = stamp; }

    QUndoStack& undoStack() { return *undo_; }
    /// Whether the history stands where it was last saved (or opened, or started).
    bool saved() const { return saved_; }
    /// Marks the current state as the saved one: undoing back to it shows it saved again.
    void setSaved(bool saved);

    /// Typing in a field merges into one step for as long as the typing step stays the same.
    int typingStep() const { return typing_; }
    /// The next keystroke in a field starts a new undo step.
    void endTyping() { ++typing_; }
    void undo();
    void redo();

    /// The view that undo and redo restore; none by default. Not owned.
    void setView(DocumentView* view) { view_ = view; }
    DocumentView* view() const { return view_; }

    /// New settings as one undoable step named `stepName` (merged while `typing` stays the same,
    /// non-zero). Every call is a step, also one that changes nothing (a colour confirmed
    /// unchanged). A dialog edits a copy of settings() and hands it over here.
    void editSettings(const ProjectSettings& settings, const QString& stepName, int typing = 0);
    /// The global options, or the colours and decorations, as one undoable step.
    void editOptions(const GlobalOptions& options, int typing = 0);
    void editStyle(const StyleSettings& style);
    /// The folder a build writes, named by a project's first save: no step of its own, and no
    /// view shows it again, since nothing they show changes. Settings steps taken before it
    /// was named get it too, so that undoing or redoing one keeps the folder.
    void setOutputFolder(const std::string& folder);
    /// Undo's way back: the settings without a step of their own.
    void applySettings(const ProjectSettings& settings);

    /// Takes a project just read: its tree and settings, a new history, saved.
    void load(NodeTree tree, ProjectSettings settings, const QString& fileName,
              std::optional<FileStamp> stamp = std::nullopt);
    /// A new project: no nodes, no file, a new history, the start-up settings with the modern
    /// theme, except the auto-close option, which the author keeps from project to project.
    void reset();

signals:
    /// Any of the settings changed; views show settings() again.
    void settingsChanged();
    void fileNameChanged();
    void savedChanged(bool saved);
    /// A new tree and settings replaced the old ones (load or reset).
    void replaced();

private:
    TreeModel* model_ = nullptr;
    QUndoStack* undo_ = nullptr;
    ProjectSettings settings_;
    QString fileName_;
    std::optional<FileStamp> stamp_;
    bool saved_ = true;
    int typing_ = 1;
    DocumentView* view_ = nullptr;
};

}  // namespace dendrix::ui
