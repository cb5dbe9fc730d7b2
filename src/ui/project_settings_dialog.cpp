/*
 * Edits a project's web options on a private copy of its settings and gives that copy back to the
 * document in one step. edit() refreshes copy_ and showCopy fills the controls from it; after that
 * the controls' signal handlers write their own fields of the copy. accept() compares the fields
 * the dialog can change with the document's and pushes a step only when one differs. updating_ is
 * set while showCopy runs, so that filling a control is not mistaken for the user changing it.
 */
#include "project_settings_dialog.h"

#include "byte_text.h"
#include "color_swatch.h"
#include "editor_host.h"
#include "error_boundary.h"
#include "language.h"
#include "output_folder.h"
#include "project_document.h"
#include "prompts.h"
#include "updating_guard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace dendrix::ui {

namespace {

// What a project without a file will be called at its first save.
const QString kUnsavedName = QStringLiteral("new_tree.dnx");

// DefaultOutputFolder works on byte strings, so the path goes over in the encoding QFile itself
// uses for file names.
std::string FileSystemPath(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

}  // namespace

// The order at the end matters: showTexts puts in the built-in texts, applyLanguageFile may
// replace them, and showCopy follows because the placeholder and the note are made from texts_.
ProjectSettingsDialog::ProjectSettingsDialog(ProjectDocument& document, EditorHost& host, QWidget* parent)
    : QDialog(parent), document_(document), host_(host)
{
    setObjectName(QStringLiteral("dlgProjectSettings"));
    chooseFolderText_ = tr("Choose Folder");

    siteLabel_ = new QLabel(this);
    siteLabel_->setObjectName(QStringLiteral("lblSiteFolder"));
    siteEdit_ = new QLineEdit(this);
    siteEdit_->setObjectName(QStringLiteral("txtSiteFolder"));
    siteEdit_->setMinimumWidth(260);
    siteLabel_->setBuddy(siteEdit_);
    browseButton_ = new QPushButton(this);
    browseButton_->setObjectName(QStringLiteral("btnBrowseSite"));
    // Push buttons in a dialog are auto-default, so Enter could press this one; without that,
    // Enter goes to OK.
    browseButton_->setAutoDefault(false);
    siteNote_ = new QLabel(this);
    siteNote_->setObjectName(QStringLiteral("lblSiteNote"));
    // The note contains a folder name, whose characters must not be read as markup.
    siteNote_->setTextFormat(Qt::PlainText);
    siteNote_->setWordWrap(true);
    themeLabel_ = new QLabel(this);
    themeLabel_->setObjectName(QStringLiteral("lblTheme"));
    themeBox_ = new QComboBox(this);
    themeBox_->setObjectName(QStringLiteral("boxTheme"));
    themeBox_->addItems({QString(), QString()});  // in the order of the Theme values
    themeLabel_->setBuddy(themeBox_);
    rememberCheck_ = new QCheckBox(QStringLiteral("Remember open folders across pages"), this);
    rememberCheck_->setObjectName(QStringLiteral("chkRememberFolders"));
    highlightCheck_ = new QCheckBox(QStringLiteral("Highlight the current page:"), this);
    highlightCheck_->setObjectName(QStringLiteral("chkHighlight"));
    highlightSwatch_ = new ColorSwatch(this);
    highlightSwatch_->setObjectName(QStringLiteral("panHighlightColor"));
    highlightSwatch_->setFixedSize(20, 20);
    buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons_->setObjectName(QStringLiteral("buttonBox"));

    auto* grid = new QGridLayout(this);
    grid->addWidget(siteLabel_, 0, 0);
    auto* siteRow = new QHBoxLayout;
    siteRow->addWidget(siteEdit_, 1);
    siteRow->addWidget(browseButton_);
    grid->addLayout(siteRow, 0, 1);
    grid->addWidget(siteNote_, 1, 1);
    grid->addWidget(themeLabel_, 2, 0);
    grid->addWidget(themeBox_, 2, 1, Qt::AlignLeft);
    grid->addWidget(rememberCheck_, 3, 0, 1, 2);
    auto* highlightRow = new QHBoxLayout;
    highlightRow->addWidget(highlightCheck_);
    highlightRow->addWidget(highlightSwatch_);
    highlightRow->addStretch(1);
    grid->addLayout(highlightRow, 4, 0, 1, 2);
    grid->setRowStretch(5, 1);
    grid->addWidget(buttons_, 6, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    // Ties the dialog to its size hint, so it grows by itself when a language file brings longer
    // texts.
    grid->setSizeConstraint(QLayout::SetFixedSize);

    // Wraps a handler so that its errors are reported over this dialog. The handler is captured by
    // value because the connection outlives the constructor.
    const auto guarded = [this](auto handler) {
        return [this, handler] { RunGuarded(host_.prompts(), this, handler); };
    };
    // Each control changes the copy only; the document sees it at OK.
    connect(siteEdit_, &QLineEdit::textEdited, this, [this](const QString& text) {
        // textEdited is not emitted by setText, so no updating_ check is needed here. Blanks
        // around the name stay in the field but not in the copy.
        copy_.web.OutputFolder = FromQt(text.trimmed());
    });
    connect(browseButton_, &QPushButton::clicked, this, guarded([this] { browseSiteFolder(); }));
    connect(themeBox_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!updating_ && index >= 0) copy_.web.theme = index == 1 ? Theme::Modern : Theme::Classic;
    });
    connect(rememberCheck_, &QCheckBox::toggled, this, [this](bool on) {
        if (!updating_) copy_.options.RememberFolders = on;
    });
    connect(highlightCheck_, &QCheckBox::toggled, this, [this](bool on) {
        // When showCopy checks the box, the swatch still has its previous colour; without this
        // return that colour would overwrite the one in the copy before it is shown.
        if (updating_) return;
        if (on)
            copy_.style.HighlightColor = highlightSwatch_->color();
        else
            copy_.style.HighlightColor.reset();
        // The swatch keeps its colour while disabled, so switching the option off and on again
        // restores the same highlight.
        highlightSwatch_->setEnabled(on);
    });
    connect(highlightSwatch_, &ColorSwatch::clicked, this, guarded([this] { pickHighlight(); }));
    connect(buttons_, &QDialogButtonBox::accepted, this, guarded([this] { accept(); }));
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);

    setTabOrder(siteEdit_, browseButton_);
    setTabOrder(browseButton_, themeBox_);
    setTabOrder(themeBox_, rememberCheck_);
    setTabOrder(rememberCheck_, highlightCheck_);
    setTabOrder(highlightCheck_, highlightSwatch_);
    setTabOrder(highlightSwatch_, buttons_);

    showTexts();
    applyLanguageFile();
    copy_ = document_.settings();
    showCopy();
}

void ProjectSettingsDialog::applyLanguageFile()
{
    if (!LanguageFileExists(host_.appDir())) return;
    // This runs from the constructor, before the dialog is shown, so errors are reported over the
    // parent.
    RunGuarded(host_.prompts(), parentWidget(), [&] {
        const LanguageFile lang = LoadLanguageFile(host_.appDir());
        // The two options have the colors dialog's texts; a file without them keeps the built-in ones.
        if (lang.count() > 81) rememberCheck_->setText(ToQt(lang.line(81)));
        if (lang.count() > 82) highlightCheck_->setText(ToQt(lang.line(82)));
        // Each line has its own count check because a file may end between them: with 83 lines, 81
        // and 82 are taken and this text stays built in.
        if (lang.count() > 84) chooseFolderText_ = ToQt(lang.line(84));
        texts_.apply(lang);
        showTexts();
    });
}

// Theme entries are renamed in place, which keeps their indexes and the selection. The two check
// boxes are missing here because their texts do not come from texts_.
void ProjectSettingsDialog::showTexts()
{
    setWindowTitle(texts_.settingsTitle);
    siteLabel_->setText(texts_.siteFolder);
    browseButton_->setText(texts_.browse);
    themeLabel_->setText(texts_.theme);
    themeBox_->setItemText(0, texts_.classic);
    themeBox_->setItemText(1, texts_.modern);
}

// open() returns at once, so the outcome arrives through accept(). Copying first also drops what a
// cancelled session left behind.
void ProjectSettingsDialog::edit()
{
    copy_ = document_.settings();
    showCopy();
    open();
    siteEdit_->setFocus(Qt::OtherFocusReason);
}

void ProjectSettingsDialog::showCopy()
{
    UpdatingGuard guard(updating_);
    siteEdit_->setText(ToQt(copy_.web.OutputFolder));
    // What an empty field means: a project without a file gets its default folder at the
    // first save; one with a file builds where projects without the option always did.
    const QString file = document_.fileName();
    const QString defaultFolder =
        ToQt(DefaultOutputFolder(FileSystemPath(file.isEmpty() ? kUnsavedName : file)));
    siteEdit_->setPlaceholderText(file.isEmpty() ? defaultFolder : texts_.appOutFolder);
    siteNote_->setText(texts_.siteFolderNote.arg(defaultFolder));
    themeBox_->setCurrentIndex(copy_.web.theme == Theme::Modern ? 1 : 0);
    rememberCheck_->setChecked(copy_.options.RememberFolders);
    highlightCheck_->setChecked(copy_.style.HighlightColor.has_value());
    // Without a highlight the swatch offers the default colour while the copy stays empty;
    // checking the box then takes the colour from the swatch.
    highlightSwatch_->setColor(copy_.style.HighlightColor.value_or(kDefaultHighlight));
    highlightSwatch_->setEnabled(copy_.style.HighlightColor.has_value());
}

// For a project in /work/site, the folder /work/site/out becomes "out" and /work/www becomes
// "../www".
QString ProjectSettingsDialog::siteFolderName(const QString& folder) const
{
    const QString file = document_.fileName();
    if (file.isEmpty()) return QDir::cleanPath(folder);
    return QDir(QFileInfo(file).absolutePath()).relativeFilePath(folder);
}

void ProjectSettingsDialog::browseSiteFolder()
{
    FileDialogRequest request;
    const QString file = document_.fileName();
    const QString projectDir = file.isEmpty() ? QDir::homePath() : QFileInfo(file).absolutePath();
    const QString current = siteEdit_->text().trimmed();
    // absoluteFilePath leaves an absolute path as it is, so both forms the field may hold work
    // here.
    const QString shown = current.isEmpty() ? projectDir : QDir(projectDir).absoluteFilePath(current);
    // The folder named may not exist yet; the dialog then starts at the project's folder.
    request.directory = QFileInfo(shown).isDir() ? shown : projectDir;
    request.filter = QStringLiteral("All Files (*.*)|*.*");
    request.acceptsFolder = true;
    request.folderButton = chooseFolderText_;
    const std::optional<QString> chosen = host_.prompts().openFileName(this, request);
    if (!chosen || chosen->isEmpty()) return;
    // A file chosen instead stands for its folder.
    const QFileInfo info(*chosen);
    const QString name = siteFolderName(info.isDir() ? info.absoluteFilePath() : info.absolutePath());
    siteEdit_->setText(name);
    // setText does not emit textEdited, so the copy has to be written by hand.
    copy_.web.OutputFolder = FromQt(name);
}

void ProjectSettingsDialog::pickHighlight()
{
    const std::optional<QColor> picked = host_.prompts().pickColor(this, ToQColor(highlightSwatch_->color()));
    if (!picked) return;
    highlightSwatch_->setColor(FromQColor(*picked));
    copy_.style.HighlightColor = highlightSwatch_->color();
}

void ProjectSettingsDialog::accept()
{
    const ProjectSettings& now = document_.settings();
    // Values are compared, not actions: a highlight switched off and on again in the same colour
    // counts as unchanged.
    const bool changed = copy_.web.OutputFolder != now.web.OutputFolder || copy_.web.theme != now.web.theme ||
                         copy_.options.RememberFolders != now.options.RememberFolders ||
                         copy_.style.HighlightColor != now.style.HighlightColor;
    // Unchanged, OK adds no step: the project stays saved.
    if (changed) document_.editSettings(copy_, texts_.settingsTitle);
    // Closing comes last: if editSettings throws, the dialog stays open with the copy intact.
    QDialog::accept();
}

}  // namespace dendrix::ui
