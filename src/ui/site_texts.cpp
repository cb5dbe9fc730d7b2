/*
 * Passes the addresses of the texts to ApplyLanguageLines, which works on the members in place.
 */
#include "site_texts.h"

#include "language.h"

namespace dendrix::ui {

void SiteTexts::apply(const LanguageFile& lang)
{
    // Position decides the line: twenty entries from 145 put tooLong at 164.
    ApplyLanguageLines(lang, kFirstLine, {&updateCommand, &importTitle, &updateTitle, &source,  &keepTitles,
                                          &order,         &orderLinks,  &orderName,   &depth,   &depthLevels,
                                          &prune,         &droppedOne,  &droppedMany, &leftOut, &added,
                                          &gone,          &marked,      &prunedText,  &more,    &tooLong});
}

}  // namespace dendrix::ui
