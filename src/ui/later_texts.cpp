#include "later_texts.h"

#include "language.h"

namespace dendrix::ui {

void LaterTexts::apply(const LanguageFile& lang)
{
    ApplyLanguageLines(lang, kFirstLine,
                       {&built, &openPage, &removed, &settingsTitle, &siteFolder, &browse, &siteFolderNote,
                        &theme, &modern, &classic, &lowContrast, &contrastPair, &currentPage, &appOutFolder});
}

}  // namespace dendrix::ui
