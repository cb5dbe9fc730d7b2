#pragma once

#include <QColor>
#include <QString>

#include <optional>

class QWidget;

namespace dendrix::ui {

enum class Answer { Yes, No, Cancel };

/// What a site import or update may be told besides its source.
struct ImportChoice {
    bool keepTitles = false;
    bool byName = false;  // natural order of the captions instead of the index pages' order
    int depth = -1;       // folders deeper than this merge into their ancestor; negative: none
    bool prune = false;   // an update takes out the entries whose page is gone
};

/// What the import options dialog is asked to show; its texts come with it.
struct ImportRequest {
    QString title;
    QString source;       // shown, not chosen here
    bool update = false;  // offers `prune`
    ImportChoice preset;
    // Labels: the source's, keep titles, order, its two entries, depth and its unit, prune.
    QString sourceLabel, keepTitles, order, orderLinks, orderName, depth, depthLevels, prune;
};

/// What a file dialog is asked to show.
struct FileDialogRequest {
    QString directory;      // start folder
    QString fileName;       // preset name, may be empty
    QString filter;         // "HTML Files|*.html;*.htm|All Files|*.*" form
    QString defaultSuffix;  // added when the typed name has no extension
    bool confirmOverwrite = false;
    bool acceptsFolder = false;  // an open dialog may also choose a folder instead of a file
    QString folderButton;        // the text of the button that chooses it; empty: "Choose Folder"
    QString title;               // empty: "Open" or "Save As"
};

/// Every message box, question, file dialog, colour picker, beep and shell call of the
/// editor passes through one object of this type, so tests can answer them.
/// Boxes are titled with the application title (see SetApplicationTitle).
class Prompts {
public:
    virtual ~Prompts() = default;

    /// Plain message box with one OK button.
    virtual void message(QWidget* parent, const QString& text) = 0;
    /// Yes/No question; closing the box without an answer is No.
    virtual Answer askYesNo(QWidget* parent, const QString& text) = 0;
    /// Yes/No/Cancel question; closing the box is Cancel.
    virtual Answer askYesNoCancel(QWidget* parent, const QString& text) = 0;
    /// A question with two answers of its own and Cancel: Yes for `first`, No for `second`;
    /// closing the box is Cancel.
    virtual Answer askChoice(QWidget* parent, const QString& text, const QString& first, const QString& second) = 0;
    /// The error box: stop icon, one OK button. `text` is shown as ErrorBoxText makes it.
    virtual void error(QWidget* parent, const QString& text) = 0;
    /// Open and save dialogs; nullopt when cancelled.
    virtual std::optional<QString> openFileName(QWidget* parent, const FileDialogRequest& request) = 0;
    virtual std::optional<QString> saveFileName(QWidget* parent, const FileDialogRequest& request) = 0;
    /// Modal colour picker preset with `initial`; nullopt when cancelled.
    virtual std::optional<QColor> pickColor(QWidget* parent, const QColor& initial) = 0;
    /// The options of a site import or update, preset as asked; nullopt when cancelled.
    virtual std::optional<ImportChoice> askImport(QWidget* parent, const ImportRequest& request) = 0;
    /// The warning beep before a refused drop.
    virtual void beep() = 0;
    /// Asks the desktop to open a file (a page, the help) or to show a folder.
    virtual void shellOpen(const QString& path) = 0;
    virtual void shellExplore(const QString& folder) = 0;
};

/// The application title that heads every message and error box.
void SetApplicationTitle(const QString& title);
QString ApplicationTitle();

/// An error message as the error box shows it: a full stop is appended when the last
/// character sorts after ".".
QString ErrorBoxText(const QString& message);

}  // namespace dendrix::ui
