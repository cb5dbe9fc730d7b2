#pragma once

#include <QString>

namespace dendrix::ui {

/// Qt's own texts (the file dialogs, the standard buttons of message boxes and dialogs) in
/// the language `locale` names ("de", "de_DE", "pt_BR", "pt-BR"): installs Qt's qtbase translation for
/// it from Qt's translations folder, replacing one installed before. Returns whether it loaded;
/// when not (an empty, malformed or unknown locale, or Qt's translations are not installed), Qt speaks
/// English again.
bool InstallQtTranslation(const QString& locale);

/// The folder Qt's translation files are read from.
QString QtTranslationsFolder();

}  // namespace dendrix::ui
