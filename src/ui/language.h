#pragma once

#include "language_file.h"

#include <QString>

namespace dendrix::ui {

/// True when the application folder holds a language file "Lang.ini" (a folder of that name
/// counts as none).
bool LanguageFileExists(const QString& appDir);

/// Reads the application folder's "Lang.ini"; throws Error("Cannot open file <path>").
LanguageFile LoadLanguageFile(const QString& appDir);

/// Line n of a language file as the editor shows it: cut to a few thousand characters (see
/// ToQtShown), so that a line grown by mistake cannot stall a label, a button or a box.
/// Throws as LanguageFile::line does.
QString LanguageText(const LanguageFile& lang, int n);
/// The same for the help text, which may be longer.
QString LanguageHelpText(const LanguageFile& lang, int n);

}  // namespace dendrix::ui
