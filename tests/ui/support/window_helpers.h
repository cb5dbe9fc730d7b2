#pragma once

#include <QKeySequence>

#include <functional>

class QWidget;

namespace dendrix {
class NodeTree;
class TreeNode;
}  // namespace dendrix

namespace dendrix::ui::test {

/// Shows a window, makes it the active one and waits until it is: typed keys reach it.
void ShowActive(QWidget& window);

/// The last node in tree order with this caption; null when none has it.
TreeNode* FindCaption(const NodeTree& tree, const char* caption);

/// Runs `inspect` on the modal box or dialog that the next call opens, once it is up; the
/// inspection is where the test answers it.
void WhenModal(std::function<void(QWidget*)> inspect);

/// Makes `folder` (created if missing) the user's documents folder, as a desktop without a
/// user-dirs.dirs file names it through $XDG_DOCUMENTS_DIR: the start of the file dialogs.
void UseDocumentsFolder(const QString& folder);

/// Types a key sequence into the focused control, or into `window` when nothing has the focus.
void TypeKeys(QWidget& window, const QKeySequence& keys);

}  // namespace dendrix::ui::test
