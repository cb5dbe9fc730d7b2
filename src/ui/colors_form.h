#pragma once

#include "project_settings.h"

#include <QWidget>

#include <string>
#include <vector>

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

/// The colors dialog: the one place the five colours and three link decorations live, and the
/// two web options below them (remember open folders, the current page's highlight colour).
/// A tool window owned by the main window, which looks it up through its frmColors(); hidden
/// after creation, never modal.
class TfrmColors : public QWidget {
    Q_OBJECT
public:
    /// Creates the dialog hidden, runs FormCreate (which may show the language file's error box).
    TfrmColors(QWidget* mainWindow, EditorHost& host);

    /// The settings as the controls hold them (-1 for a list without selection); the highlight
    /// colour only while its check box is on.
    StyleSettings styleSettings() const;
    /// Sets the settings as a project read does: under the main window's guard, without
    /// rebuilding the style lines and without marking the project unsaved. A decoration
    /// outside 0..3 leaves its list without selection.
    void setStyleSettings(const StyleSettings& settings);

    /// Whether the generated tree keeps a visitor's open folders; set as a project read does.
    bool rememberFolders() const;
    void setRememberFolders(bool on);

    /// Replaces txtCSS by the five rule lines of the current settings.
    void RebuildCss();
    /// The style sheet buffer; five lines after every rebuild.
    const std::vector<std::string>& cssLines() const { return txtCSS; }

    /// Assigns lines 30..42; throws "List index out of bounds (n)" at the first missing line,
    /// leaving the texts assigned before it. Lines 81 and 82, the web options, are assigned
    /// when the file has them; an older file keeps their built-in texts.
    void ApplyLanguage(const LanguageFile& lang);

    /// Centres the dialog's frame on `mainWindow`'s frame (halves rounded toward zero) and
    /// shows it without blocking, in front.
    void ShowCentredOver(QWidget* mainWindow);

private slots:
    void panBackColorClick();
    void boxLinkStyleChange();
    void chkRememberFoldersClick();
    void chkHighlightClick();

private:
    void FormCreate();
    QComboBox* makeStyleList(QWidget* parent, const char* name, int x, int y);
    // Sizes the lists, the note and the options to their texts and the window to them.
    void FitToTexts();

    EditorHost& host_;

    QFrame* frame_ = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* lblBackground = nullptr;
    QLabel* lblText = nullptr;
    QLabel* lblLink = nullptr;
    QLabel* lblVLink = nullptr;
    QLabel* lblActivatedLink = nullptr;
    QLabel* lblNote = nullptr;
    ColorSwatch* panBackColor = nullptr;
    ColorSwatch* panTextColor = nullptr;
    ColorSwatch* panLinkColor = nullptr;
    ColorSwatch* panVisitedLinkColor = nullptr;
    ColorSwatch* panActivatedLinkColor = nullptr;
    QComboBox* boxLinkStyle = nullptr;
    QComboBox* boxVisitedLinkStyle = nullptr;
    QComboBox* boxActivatedLinkStyle = nullptr;
    QCheckBox* chkRememberFolders = nullptr;
    QCheckBox* chkHighlight = nullptr;
    ColorSwatch* panHighlightColor = nullptr;
    std::vector<std::string> txtCSS;
    StyleSettings shown_;  // what the controls held before the edit at hand
};

}  // namespace dendrix::ui
