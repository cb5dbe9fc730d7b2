#include "site_texts.h"

#include "language.h"

namespace dendrix::ui {

void SiteTexts::apply(const LanguageFile& lang)
{
    const auto texts = lines();
    ApplyLanguageLines(lang, kFirstLine, std::vector<QString*>(texts.begin(), texts.end()));
}

}  // namespace dendrix::ui
