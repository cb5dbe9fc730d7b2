#pragma once

#include "later_texts.h"
#include "project_settings.h"

#include <QLocale>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;

namespace dendrix {
class LanguageFile;
}

namespace dendrix::ui {

class ColorSwatch;
class EditorHost;
class ProjectDocument;

/// The colors dialog: shows the document's five colours and three link decorations, the two
/// web options below them (remember open folders, the current page's highlight colour) and
/// the menu's theme, and warns of colour pairs too faint to read; each change is one
/// undoable edit of the document. A tool window of the main window, hidden after creation,
/// never modal; Esc closes it.
class ColorsDialog : public QWidget {
    Q_OBJECT
public:
    /// Creates the dialog hidden and applies the language file (which may show its error box).
    ColorsDialog(ProjectDocument& document, EditorHost& host, QWidget* mainWindow);

    /// Assigns lines 30..42; throws "List index out of bounds (n)" at the first missing line,
    /// leaving the texts assigned before it. Lines 81 and 82, the web options, are assigned
    /// when the file has them; an older file keeps their built-in texts.
    void ApplyLanguage(const LanguageFile& lang);

    /// Centres the dialog's frame on `mainWindow`'s frame (halves rounded toward zero) and
    /// shows it without blocking, in front.
    void showCentredOver(QWidget* mainWindow);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void applyLanguageFile();
    QComboBox* makeStyleList(QWidget* parent, const char* name, int x, int y);
    // Sizes the lists, the note and the options to their texts and the window to them.
    void fitToTexts();
    void showStyle();
    void showOptions();
    void showContrast();
    void themeChosen();
    void pickColor(ColorSwatch* swatch);
    void styleChosen(QComboBox* box);
    void rememberFoldersClicked();
    void highlightClicked();
    void edit(const StyleSettings& style);

    ProjectDocument& document_;
    EditorHost& host_;
    bool updating_ = false;
    bool editing_ = false;  // this dialog's own edit is being applied

    QFrame* frame_ = nullptr;
    QLabel* colorsHeading_ = nullptr;
    QLabel* stylesHeading_ = nullptr;
    QLabel* backgroundLabel_ = nullptr;
    QLabel* textLabel_ = nullptr;
    QLabel* linkLabel_ = nullptr;
    QLabel* visitedLinkLabel_ = nullptr;
    QLabel* activatedLinkLabel_ = nullptr;
    QLabel* noteLabel_ = nullptr;
    ColorSwatch* backSwatch_ = nullptr;
    ColorSwatch* textSwatch_ = nullptr;
    ColorSwatch* linkSwatch_ = nullptr;
    ColorSwatch* visitedLinkSwatch_ = nullptr;
    ColorSwatch* activatedLinkSwatch_ = nullptr;
    QComboBox* linkStyleBox_ = nullptr;
    QComboBox* visitedLinkStyleBox_ = nullptr;
    QComboBox* activatedLinkStyleBox_ = nullptr;
    QCheckBox* rememberFoldersCheck_ = nullptr;
    QCheckBox* highlightCheck_ = nullptr;
    ColorSwatch* highlightSwatch_ = nullptr;
    QLabel* themeLabel_ = nullptr;
    QComboBox* themeBox_ = nullptr;
    QLabel* contrastLabel_ = nullptr;
    LaterTexts texts_;
    QLocale locale_ = QLocale::c();  // the language file's, for the ratios
};

}  // namespace dendrix::ui
