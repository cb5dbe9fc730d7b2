#include "language.h"

#include "byte_text.h"

#include <QFile>
#include <QFileInfo>

namespace dendrix::ui {

namespace {
QString LanguageFilePath(const QString& appDir) { return appDir + QStringLiteral("Lang.ini"); }
// A help page of a few screens, in lines that the help panel lays out one by one.
constexpr qsizetype kShownHelpLimit = 16 * kShownTextLimit;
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

QString LanguageText(const LanguageFile& lang, int n)
{
    return ToQtShown(lang.line(n));
}

QString LanguageHelpText(const LanguageFile& lang, int n)
{
    return ToQtShown(lang.line(n), kShownHelpLimit);
}

void ApplyLanguageLines(const LanguageFile& lang, int firstLine, const std::vector<QString*>& texts)
{
    int n = firstLine;
    for (QString* text : texts) {
        if (n >= lang.count()) return;
        *text = LanguageText(lang, n++);
    }
}

}  // namespace dendrix::ui
