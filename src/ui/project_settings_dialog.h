#pragma once

#include "later_texts.h"
#include "project_settings.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QDialogButtonBox;

namespace dendrix::ui {

class ColorSwatch;
class EditorHost;
class ProjectDocument;

/// The project's web options in one dialog: the site folder a build writes (relative to the
/// project file), the menu's theme, remembering open folders and the current page's
/// highlight colour. It edits a copy of the document's settings; OK hands the copy over as
/// one undoable step, Cancel drops it.
class ProjectSettingsDialog : public QDialog {
    Q_OBJECT
public:
    ProjectSettingsDialog(ProjectDocument& document, EditorHost& host, QWidget* parent);

    /// Takes a fresh copy of the document's settings and shows the dialog, window-modal.
    void edit();
    /// The copy being edited.
    const ProjectSettings& copy() const { return copy_; }

    void accept() override;

private:
    void applyLanguageFile();
    void showTexts();
    void showCopy();
    void browseSiteFolder();
    void pickHighlight();
    // The folder name for the project's file: relative to its folder, absolute without one.
    QString siteFolderName(const QString& folder) const;

    ProjectDocument& document_;
    EditorHost& host_;
    ProjectSettings copy_;
    LaterTexts texts_;
    QString chooseFolderText_;
    bool updating_ = false;

    QLabel* siteLabel_ = nullptr;
    QLineEdit* siteEdit_ = nullptr;
    QPushButton* browseButton_ = nullptr;
    QLabel* siteNote_ = nullptr;
    QLabel* themeLabel_ = nullptr;
    QComboBox* themeBox_ = nullptr;
    QCheckBox* rememberCheck_ = nullptr;
    QCheckBox* highlightCheck_ = nullptr;
    ColorSwatch* highlightSwatch_ = nullptr;
    QDialogButtonBox* buttons_ = nullptr;
};

}  // namespace dendrix::ui
