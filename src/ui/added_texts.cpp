/*
 * Holds the interface texts in one array indexed by AddedText. The constructor fills it with the
 * built-in English, and apply then passes pointers to those same strings, in index order, to
 * ApplyLanguageLines along with the language file.
 */
#include "added_texts.h"

#include "language.h"

namespace dendrix::ui {

namespace {

// The order must match AddedText, because the enum value is the index; inserting a text in one
// place only would shift all later ones.
const char* const kBuiltIn[static_cast<int>(AddedText::Count)] = {
    "Auto-close previous folder",
    "Find",  // short, so that it shows whole in the narrow tree of the smallest window
    "Selects the next node whose caption or link contains the text (Enter: next, Esc: close)",
    "No recent projects",
    "The project %1 no longer exists; it has been taken off the list of recent projects.",
    "File: %1, line %2",
    "Open",
    "Save As",
    "Import a Site Folder or Sitemap",
    "Dendrix Projects",
    "HTML Files",
    "Sitemaps",
    "All Files",
    "The project file %1 was changed by another program. Load the changed file?",
    "The link %1 leaves the site folder %2: it works where the folders around the site are copied "
    "with it, not on a server that holds the site alone.",
};

}  // namespace

AddedTexts::AddedTexts()
{
    for (int n = 0; n < static_cast<int>(AddedText::Count); ++n) texts_[n] = QString::fromUtf8(kBuiltIn[n]);
}

void AddedTexts::apply(const LanguageFile& lang)
{
    std::vector<QString*> texts;
    for (QString& text : texts_) texts.push_back(&text);
    ApplyLanguageLines(lang, kFirstLine, texts);
}

// Builds a "label (patterns)|patterns" entry: "HTML Files" with "*.html" gives "HTML Files
// (*.html)|*.html".
QString AddedTexts::filter(AddedText name, const QString& patterns) const
{
    return (*this)[name] + QStringLiteral(" (") + patterns + QStringLiteral(")|") + patterns;
}

}  // namespace dendrix::ui
