#include "site_texts.h"

#include "language.h"

namespace dendrix::ui {

void SiteTexts::apply(const LanguageFile& lang)
{
    int n = kFirstLine;
    for (QString* text : lines()) {
        if (n >= lang.count()) return;
        *text = LanguageText(lang, n++);
    }
}

}  // namespace dendrix::ui
