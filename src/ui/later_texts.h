#pragma once

#include <QString>

namespace dendrix {
class LanguageFile;
}

namespace dendrix::ui {

/// The texts of the status bar, the Project Settings dialog and the colors dialog's theme and
/// contrast rows: the language file's lines from kFirstLine on, in the order of the members.
/// Each line is optional: a file that ends before it keeps the built-in text.
struct LaterTexts {
    static constexpr int kFirstLine = 116;

    QString built = QStringLiteral("Built %1 entries to %2");
    QString openPage = QStringLiteral("Open the page");
    QString removed = QStringLiteral("Removed '%1' \u2014 %2 brings it back");
    QString settingsTitle = QStringLiteral("Project Settings");
    QString siteFolder = QStringLiteral("Site folder:");
    QString browse = QStringLiteral("Browse...");
    QString siteFolderNote = QStringLiteral("Relative to the project file; empty: %1");
    QString theme = QStringLiteral("Theme:");
    QString modern = QStringLiteral("Modern");
    QString classic = QStringLiteral("Classic");
    QString lowContrast = QStringLiteral("Contrast below 4.5:1: %1");
    QString contrastPair = QStringLiteral("%1 on %2 (%3:1)");
    QString currentPage = QStringLiteral("Current page");
    QString appOutFolder = QStringLiteral("the program's out folder");

    /// Replaces the texts the file has lines for.
    void apply(const LanguageFile& lang);
};

}  // namespace dendrix::ui
