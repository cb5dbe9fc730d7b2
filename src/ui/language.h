#pragma once

#include "language_file.h"

#include <QString>

namespace dendrix::ui {

/// True when the application folder holds a language file "Lang.ini" (a folder of that name
/// counts as none).
bool LanguageFileExists(const QString& appDir);

/// Reads the application folder's "Lang.ini"; throws Error("Cannot open file <path>").
LanguageFile LoadLanguageFile(const QString& appDir);

}  // namespace dendrix::ui
