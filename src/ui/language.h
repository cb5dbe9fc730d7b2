#pragma once

#include "language_file.h"

#include <QString>

#include <vector>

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

/// Replaces the texts, in order, by the file's lines from firstLine on. Lines added in later
/// versions are optional: where an older file ends, the remaining texts keep their built-in English.
void ApplyLanguageLines(const LanguageFile& lang, int firstLine, const std::vector<QString*>& texts);

}  // namespace dendrix::ui
