#pragma once

#include <QString>

namespace dendrix::platform {

/// Hands a file to the desktop's default application (a page to the browser, say).
/// Like the shell calls it replaces, the outcome is not reported back to the user.
bool ShellOpenFile(const QString& path);

/// Shows a folder in the desktop's file manager.
bool ShellExploreFolder(const QString& folder);

}  // namespace dendrix::platform
