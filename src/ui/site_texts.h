#pragma once

#include <QString>

namespace dendrix {
class LanguageFile;
}

namespace dendrix::ui {

/// The texts of the site import and update (their command, options dialog and report) and the
/// note on a text too long to edit in a field: built in English, replaced by the language
/// file's lines from kFirstLine on, in the order of the members. A file that ends before a line
/// keeps its built-in text.
struct SiteTexts {
    static constexpr int kFirstLine = 145;

    QString updateCommand = QStringLiteral("&Update from Site...");
    QString importTitle = QStringLiteral("Import Site");
    QString updateTitle = QStringLiteral("Update from Site");
    QString source = QStringLiteral("From:");
    QString keepTitles = QStringLiteral("&Keep the pages' titles whole");
    QString order = QStringLiteral("&Order:");
    QString orderLinks = QStringLiteral("As the index pages list them");
    QString orderName = QStringLiteral("By name");
    QString depth = QStringLiteral("&Merge folders deeper than");
    QString depthLevels = QStringLiteral(" levels");
    QString prune = QStringLiteral("&Take out entries whose page is gone");
    QString droppedOne = QStringLiteral("Dropped \"%1\" from one caption.");
    QString droppedMany = QStringLiteral("Dropped \"%1\" from %2 captions.");
    QString leftOut = QStringLiteral("Left out:");
    QString added = QStringLiteral("New pages added: %1.");
    QString gone = QStringLiteral("Entries whose page is gone: %1.");
    QString marked =
        QStringLiteral("They are marked \"%1\"; the next update with \"Take out\" removes them.");
    QString prunedText = QStringLiteral("They were taken out.");
    QString more = QStringLiteral("... and %1 more.");
    QString tooLong = QStringLiteral(
        "Too long to show whole (%1 characters): only its start is shown, and this "
        "field cannot change it.");

    /// Takes the language file's lines that it holds.
    void apply(const LanguageFile& lang);
};

}  // namespace dendrix::ui
