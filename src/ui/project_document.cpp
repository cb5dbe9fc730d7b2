#include "project_document.h"

#include "edit_commands.h"
#include "tree_model.h"

#include <QSignalBlocker>
#include <QUndoStack>

#include <vector>

namespace dendrix::ui {

ProjectDocument::ProjectDocument(QObject* parent) : QObject(parent)
{
    model_ = new TreeModel(this);
    undo_ = new QUndoStack(this);
    // The saved indicator follows the history: undoing back to the saved point is "saved".
    connect(undo_, &QUndoStack::cleanChanged, this, [this](bool clean) { setSaved(clean); });
}

ProjectDocument::~ProjectDocument()
{
    // The steps hold paths into the tree; they go before it does, without a view and without
    // telling anyone, since whoever listens may be half destroyed by now.
    view_ = nullptr;
    const QSignalBlocker quiet(undo_);
    undo_->clear();
}

const NodeTree& ProjectDocument::tree() const
{
    return model_->tree();
}

void ProjectDocument::setFileName(const QString& path)
{
    if (path == fileName_) return;
    fileName_ = path;
    emit fileNameChanged();
}

void ProjectDocument::setSaved(bool saved)
{
    if (saved) {
        // Typing on must not merge into the step that was saved.
        endTyping();
        undo_->setClean();
    }
    if (saved == saved_) return;
    saved_ = saved;
    emit savedChanged(saved);
}

void ProjectDocument::undo()
{
    if (!undo_->canUndo()) return;
    endTyping();
    undo_->undo();
    endTyping();
}

void ProjectDocument::redo()
{
    if (!undo_->canRedo()) return;
    endTyping();
    undo_->redo();
    endTyping();
}

void ProjectDocument::editSettings(const ProjectSettings& settings, const QString& stepName, int typing)
{
    if (typing == 0) endTyping();
    undo_->push(new SettingsCommand(*this, stepName, settings_, settings, typing));
}

void ProjectDocument::editOptions(const GlobalOptions& options, int typing)
{
    ProjectSettings settings = settings_;
    settings.options = options;
    editSettings(settings, tr("Global Properties"), typing);
}

void ProjectDocument::editStyle(const StyleSettings& style)
{
    ProjectSettings settings = settings_;
    settings.style = style;
    editSettings(settings, tr("Colors and Styles"));
}

void ProjectDocument::setOutputFolder(const std::string& folder)
{
    settings_.web.OutputFolder = folder;
    // The stack hands out its steps read-only; it still owns them, and they are ours.
    std::vector<QUndoCommand*> steps;
    for (int i = 0; i < undo_->count(); ++i) steps.push_back(const_cast<QUndoCommand*>(undo_->command(i)));
    while (!steps.empty()) {
        QUndoCommand* step = steps.back();
        steps.pop_back();
        if (auto* settings = dynamic_cast<SettingsCommand*>(step)) settings->nameOutputFolder(folder);
        for (int i = 0; i < step->childCount(); ++i) steps.push_back(const_cast<QUndoCommand*>(step->child(i)));
    }
}

void ProjectDocument::applySettings(const ProjectSettings& settings)
{
    settings_ = settings;
    emit settingsChanged();
}

void ProjectDocument::load(NodeTree tree, ProjectSettings settings, const QString& fileName,
                           std::optional<FileStamp> stamp)
{
    stamp_ = stamp;
    undo_->clear();
    model_->replaceTree(std::move(tree));
    settings_ = std::move(settings);
    setFileName(fileName);
    setSaved(true);
    emit replaced();
    emit settingsChanged();
}

void ProjectDocument::reset()
{
    ProjectSettings fresh;
    // New projects get today's look; files keep the one they carry.
    fresh.web.theme = Theme::Modern;
    fresh.options.AutoClose = settings_.options.AutoClose;
    load(NodeTree(), std::move(fresh), QString());
}

}  // namespace dendrix::ui
