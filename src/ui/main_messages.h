/*
 * Gathers message texts as plain QString members, so that single ones can be overwritten after
 * construction. Each object starts complete: Text converts the core's constants, and the last
 * three members bring literals of their own.
 */
#pragma once

#include "messages.h"

#include <QString>

#include <string_view>

namespace dendrix::ui {

/// The main window's message texts, starting from the core's built-in wording;
/// the language file replaces them.
struct MainMessages {
    // Passes the length along because a string_view need not end in a null character; the QString
    // owns its copy.
    static QString Text(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

    QString NoItemsToBuild = Text(messages::NoItemsToBuild);
    QString SaveChangesTo = Text(messages::SaveChangesTo);
    QString SaveChangesProject = Text(messages::SaveChangesProject);
    QString NewFolder = Text(messages::NewFolder);
    QString NewDocument = Text(messages::NewDocument);
    QString RootFolder = Text(messages::RootFolder);
    QString SameNode = Text(messages::SameNode);
    QString CantDragRoot = Text(messages::CantDragRoot);
    QString ParentOntoChild = Text(messages::ParentOntoChild);
    QString SelectFolder = Text(messages::SelectFolder);
    QString NothingSelected = Text(messages::NothingSelected);
    QString RemoveRoot = Text(messages::RemoveRoot);
    QString NoItemsToSave = Text(messages::NoItemsToSave);
    // Tooltip of the save button while the project counts as saved; MainWindow::showSavedState
    // switches to SaveHint when it does not.
    QString SaveAsHint = Text(messages::SaveAsHint);
    QString SaveHint = Text(messages::SaveHint);
    QString NewerVersion = Text(messages::NewerVersion);
    QString NotProjectFile = Text(messages::NotProjectFile);
    // The question before a save over a file that another program has changed.
    QString FileChanged = QStringLiteral("The file %1 was changed by another program after it was opened or "
                                         "last saved. Overwrite it with this project, save this project "
                                         "under another name, or cancel?");
    // The ampersand makes the next letter the mnemonic, so O here and A below must differ.
    QString OverwriteAnswer = QStringLiteral("&Overwrite");
    QString SaveAsAnswer = QStringLiteral("Save &As...");
};

}  // namespace dendrix::ui
