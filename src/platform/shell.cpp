#include "shell.h"

#include <QDesktopServices>
#include <QUrl>

namespace dendrix::platform {

bool ShellOpenFile(const QString& path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool ShellExploreFolder(const QString& folder)
{
    // A local folder URL opens in the file manager that the desktop has chosen.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

}  // namespace dendrix::platform
