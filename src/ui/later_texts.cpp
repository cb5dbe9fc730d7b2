#include "later_texts.h"

#include "byte_text.h"
#include "language_file.h"

namespace dendrix::ui {

void LaterTexts::apply(const LanguageFile& lang)
{
    int n = kFirstLine;
    for (QString* text : {&built, &openPage, &removed, &settingsTitle, &siteFolder, &browse, &siteFolderNote, &theme,
                          &modern, &classic, &lowContrast, &contrastPair, &currentPage, &appOutFolder}) {
        if (n >= lang.count()) return;
        *text = ToQt(lang.line(n++));
    }
}

}  // namespace dendrix::ui
