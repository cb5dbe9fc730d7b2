// The main window's part of the language file: which line replaces which text, in the one
// order that decides what a file too short still changes.

#include "byte_text.h"
#include "global_options_panel.h"
#include "language.h"
#include "main_window.h"
#include "property_panel.h"
#include "qt_translations.h"

#include <QAction>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>

namespace dendrix::ui {

namespace {

// One line of the file holds the whole help text; "\n" (either case) breaks it.
QString HelpTextOf(QString line)
{
    return line.replace(QStringLiteral("\\n"), QStringLiteral("\n"), Qt::CaseInsensitive);
}

}  // namespace

void MainWindow::applyLanguage()
{
    const LanguageFile lang = LoadLanguageFile(appDir_);
    const auto text = [&lang](int n) { return LanguageText(lang, n); };
    // A line of one of the panels; each owner knows which of its texts the line replaces.
    const auto panels = [&](int n) {
        const QString line = text(n);
        if (!propertyPanel_->applyLanguageLine(n, line)) optionsPanel_->applyLanguageLine(n, line);
    };
    MainMessages& m = messages_;

    addFolderButton_->setText(text(7));
    addDocumentButton_->setText(text(8));
    removeButton_->setText(text(9));
    for (int n = 10; n <= 13; ++n) panels(n);
    projectGroup_->setTitle(text(14));
    newButton_->setText(text(15));
    openButton_->setToolTip(text(16));
    // Only until the saved state first changes; from then on the hint is line 70 or 71.
    saveButton_->setToolTip(text(17));
    buildTestButton_->setText(text(18));
    buildButton_->setText(text(19));
    browseOutButton_->setText(text(20));
    helpText_->setPlainText(HelpTextOf(LanguageHelpText(lang, 21)));
    helpButton_->setText(text(22));

    // The version first: the title is built from the new one. The window and application
    // titles shown now stay until a project command sets them from the title.
    version_ = text(45);
    title_ = text(44) + QLatin1Char(' ') + version_;

    m.NoItemsToBuild = text(47);
    m.SaveChangesTo = text(48);
    m.SaveChangesProject = text(49);

    for (int n = 51; n <= 57; ++n) panels(n);

    m.NewFolder = text(59);
    m.NewDocument = text(60);
    m.RootFolder = text(61);

    m.SameNode = text(63);
    m.CantDragRoot = text(64);
    m.ParentOntoChild = text(65);
    m.SelectFolder = text(66);
    m.NothingSelected = text(67);
    m.RemoveRoot = text(68);
    m.NoItemsToSave = text(69);
    m.SaveAsHint = text(70);
    m.SaveHint = text(71);
    m.NewerVersion = text(72);
    m.NotProjectFile = text(73);

    for (int n = 75; n <= 77; ++n) panels(n);

    saveAction_->setText(text(79));
    saveAsAction_->setText(text(80));

    // Lines 81 and 82 are the colors dialog's. The import's lines came after them: a file
    // that ends before one keeps its built-in text, as older files do.
    if (lang.count() > 83) importAction_->setText(text(83));
    if (lang.count() > 84) chooseFolderText_ = text(84);
    // The menus' lines follow, each optional in the same way.
    applyMenuLanguage(lang);
    // The question about a file another program changed, after the menus'.
    if (lang.count() > 112) m.FileChanged = text(112);
    if (lang.count() > 113) m.OverwriteAnswer = text(113);
    if (lang.count() > 114) m.SaveAsAnswer = text(114);
    // The language's locale ("de"): Qt's own dialogs and buttons speak it too. Without one
    // they speak English.
    InstallQtTranslation(lang.count() > 115 ? text(115).trimmed() : QString());
    // The status bar's and the later dialogs' texts, from the line after the locale.
    laterTexts_.apply(lang);
    openPageButton_->setText(laterTexts_.openPage);
    // The texts that had no line before, after those; each optional in the same way.
    addedTexts_.apply(lang);
    showAddedTexts();
    // The site import's and update's texts, after those.
    siteTexts_.apply(lang);
    command("actUpdateSite")->setText(siteTexts_.updateCommand);
    propertyPanel_->setTooLongNote(siteTexts_.tooLong);
}

}  // namespace dendrix::ui
