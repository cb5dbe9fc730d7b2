#include "language.h"

#include <QFile>
#include <QFileInfo>

namespace dendrix::ui {

namespace {
QString LanguageFilePath(const QString& appDir) { return appDir + QStringLiteral("Lang.ini"); }
}  // namespace

bool LanguageFileExists(const QString& appDir)
{
    const QFileInfo info(LanguageFilePath(appDir));
    return info.exists() && !info.isDir();
}

LanguageFile LoadLanguageFile(const QString& appDir)
{
    return LanguageFile::Load(QFile::encodeName(LanguageFilePath(appDir)).toStdString());
}

}  // namespace dendrix::ui
