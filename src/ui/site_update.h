#pragma once

#include "site_import.h"

#include <QString>

namespace dendrix::ui {

class ProjectDocument;

/// Brings the document's tree up to date with a fresh import of the site it came from
/// (UpdateImportedTree) as one undoable step named `stepName`. The folders shown open and the
/// selected entry (`selected`, may be null) stay so where they are still in the tree; a
/// selected entry that was taken out passes the selection to its nearest remaining folder.
UpdateReport UpdateFromSite(ProjectDocument& document, const TreeNode* selected, const ImportResult& fresh,
                            bool prune, const QString& stepName);

}  // namespace dendrix::ui
