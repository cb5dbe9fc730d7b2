#pragma once

#include <QString>

#include <array>

namespace dendrix::ui {

/// The main window's seventeen message texts, with their built-in wording. The language
/// file replaces them in the order of `kOrder`.
struct MainMessages {
    QString NoItemsToBuild = QStringLiteral("No items to build!");
    QString SaveChangesTo = QStringLiteral("Save changes to ");
    QString SaveChangesProject = QStringLiteral(" project?");
    QString NewFolder = QStringLiteral("New Folder");
    QString NewDocument = QStringLiteral("New Document");
    QString RootFolder = QStringLiteral("Root Folder");
    QString SameNode = QStringLiteral("Destination node is the same as the source node");
    QString CantDragRoot = QStringLiteral("Can't drag/drop the root");
    QString ParentOntoChild = QStringLiteral("Can't drop parent onto child");
    QString SelectFolder = QStringLiteral("Please select folder.");
    QString NothingSelected = QStringLiteral("Nothing selected");
    QString RemoveRoot = QStringLiteral("Remove root node? (all tree will be deleted)");
    QString NoItemsToSave = QStringLiteral("No items to save!");
    QString SaveAsHint = QStringLiteral("Save as...");
    QString SaveHint = QStringLiteral("Save");
    QString NewerVersion = QStringLiteral("Please donwload the latest version of Dendrix to open this file.");
    QString NotProjectFile = QStringLiteral("This isn't Dendrix Project File");

    /// The texts in the order in which they are set (and replaced).
    static constexpr std::array<QString MainMessages::*, 17> kOrder{
        &MainMessages::NoItemsToBuild, &MainMessages::SaveChangesTo,   &MainMessages::SaveChangesProject,
        &MainMessages::NewFolder,      &MainMessages::NewDocument,     &MainMessages::RootFolder,
        &MainMessages::SameNode,       &MainMessages::CantDragRoot,    &MainMessages::ParentOntoChild,
        &MainMessages::SelectFolder,   &MainMessages::NothingSelected, &MainMessages::RemoveRoot,
        &MainMessages::NoItemsToSave,  &MainMessages::SaveAsHint,      &MainMessages::SaveHint,
        &MainMessages::NewerVersion,   &MainMessages::NotProjectFile};
};

}  // namespace dendrix::ui
