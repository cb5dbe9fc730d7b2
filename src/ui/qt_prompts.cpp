/*
 * Shows modal boxes and dialogs and turns their outcome into Answer values or optionals, where an
 * empty optional means that the user cancelled. The plain boxes go through RunBox, which lets
 * ConfigureMessageBox set the icon, buttons and Escape button for a BoxKind. Opening and saving
 * share RunFileDialog, which sets its dialog up with ConfigureFileDialog and NameFilters before
 * running it. The boxes and file dialogs live on the stack and block in exec() until closed, so no
 * dialog outlasts its call.
 */
#include "qt_prompts.h"

#include "shell.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>

namespace dendrix::ui {

QStringList NameFilters(const QString& filter)
{
    QStringList out;
    const QStringList parts = filter.split(QLatin1Char('|'));
    // Parts are taken in pairs of description and patterns. A last part without a partner is left
    // out: "A|*.a|B" gives one filter, and an empty string gives none.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        // Only the last bracket group goes: "Pages (old) (*.htm)" becomes "Pages (old)", to which
        // the real patterns are then added.
        static const QRegularExpression trailingPatterns(QStringLiteral("\\s*\\([^()]*\\)$"));
        description.remove(trailingPatterns);
        QStringList patterns;
        for (QString p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            p = p.trimmed();
            if (p == QLatin1String("*.*")) p = QStringLiteral("*");
            // Compared after "*.*" has become "*", so "*.*;*" gives a single "*".
            if (!p.isEmpty() && !patterns.contains(p)) patterns << p;
        }
        // A pair such as "Text|;" names no pattern; it shows every file instead of ending in empty
        // brackets.
        if (patterns.isEmpty()) patterns << QStringLiteral("*");
        out << description + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return out;
}

namespace {

// Non-native, so that it looks and behaves the same on every desktop; the default suffix is
// appended before Qt asks about overwriting.
void ConfigureFileDialog(QFileDialog& dialog, const FileDialogRequest& request, bool save)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setWindowTitle(!request.title.isEmpty() ? request.title
                          : save                   ? QObject::tr("Save As")
                                                   : QObject::tr("Open"));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // A name that does not exist yet is accepted: the command that asked reports it when it
    // cannot read the file, with the same error box as any other unreadable file.
    dialog.setFileMode(QFileDialog::AnyFile);
    // The option is a negative one: Qt asks about overwriting only when saving with
    // confirmOverwrite set.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !(save && request.confirmOverwrite));
    dialog.setDirectory(request.directory);
    const QStringList filters = NameFilters(request.filter);
    dialog.setNameFilters(filters.isEmpty() ? QStringList{QStringLiteral("All Files (*)")} : filters);
    dialog.setDefaultSuffix(request.defaultSuffix);
    // Comes after setDirectory, so that a bare file name is looked up in the requested folder.
    if (!request.fileName.isEmpty()) dialog.selectFile(request.fileName);
}

enum class BoxKind { Message, YesNo, YesNoCancel, Error };

// Titled with the application title; the text is never taken as markup.
void ConfigureMessageBox(QMessageBox& box, BoxKind kind, const QString& text)
{
    box.setWindowTitle(ApplicationTitle());
    box.setTextFormat(Qt::PlainText);
    switch (kind) {
        case BoxKind::Message:
            box.setIcon(QMessageBox::NoIcon);
            box.setText(text);
            box.setStandardButtons(QMessageBox::Ok);
            box.setEscapeButton(QMessageBox::Ok);
            break;
        case BoxKind::YesNo:
            box.setIcon(QMessageBox::Question);
            box.setText(text);
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            // Escape or closing the box counts as No, so askYesNo never takes a dismissal for
            // consent.
            box.setEscapeButton(QMessageBox::No);
            break;
        case BoxKind::YesNoCancel:
            box.setIcon(QMessageBox::Question);
            box.setText(text);
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            box.setEscapeButton(QMessageBox::Cancel);
            break;
        case BoxKind::Error:
            box.setIcon(QMessageBox::Critical);
            box.setText(ErrorBoxText(text));
            box.setStandardButtons(QMessageBox::Ok);
            box.setEscapeButton(QMessageBox::Ok);
            break;
    }
}

// The result is the value of the standard button pressed. Buttons with captions of their own have
// no such value, which is why askChoice runs its box itself.
int RunBox(QWidget* parent, BoxKind kind, const QString& text)
{
    QMessageBox box(parent);
    ConfigureMessageBox(box, kind, text);
    return box.exec();
}

std::optional<QString> RunFileDialog(QWidget* parent, const FileDialogRequest& request, bool save)
{
    QFileDialog dialog(parent);
    ConfigureFileDialog(dialog, request, save);
    // Open still enters a folder, as everywhere; a button of its own takes the folder selected,
    // or else the one shown.
    std::optional<QString> folder;
    if (request.acceptsFolder && !save) {
        // The button box can be found as a child because ConfigureFileDialog has already chosen
        // Qt's own dialog. Without one, the dialog still runs, only without the folder button.
        if (auto* buttons = dialog.findChild<QDialogButtonBox*>()) {
            QPushButton* choose = buttons->addButton(
                request.folderButton.isEmpty() ? QObject::tr("Choose Folder") : request.folderButton,
                QDialogButtonBox::ActionRole);
            // The fixed object name identifies the button whatever its caption or language.
            choose->setObjectName(QStringLiteral("btnChooseFolder"));
            QObject::connect(choose, &QPushButton::clicked, &dialog, [&dialog, &folder] {
                // With nothing selected, value(0) is an empty string, which is no folder. A
                // selected file is none either: with a page selected in /home/site, the result is
                // /home/site itself.
                const QFileInfo selected(dialog.selectedFiles().value(0));
                folder = selected.isDir() ? selected.absoluteFilePath() : dialog.directory().absolutePath();
                // Ends the dialog directly, since accept() would enter a selected folder instead
                // of returning it. The cast is needed because done() is protected in QFileDialog
                // but public in QDialog.
                static_cast<QDialog&>(dialog).done(QDialog::Accepted);
            });
        }
    }
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    // A folder taken with the extra button goes before the dialog's own selection, which may still
    // name a file.
    if (folder) return folder;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty()) return std::nullopt;
    return files.front();
}

}  // namespace

void QtPrompts::message(QWidget* parent, const QString& text)
{
    RunBox(parent, BoxKind::Message, text);
}

Answer QtPrompts::askYesNo(QWidget* parent, const QString& text)
{
    return RunBox(parent, BoxKind::YesNo, text) == QMessageBox::Yes ? Answer::Yes : Answer::No;
}

Answer QtPrompts::askYesNoCancel(QWidget* parent, const QString& text)
{
    switch (RunBox(parent, BoxKind::YesNoCancel, text)) {
        case QMessageBox::Yes:
            return Answer::Yes;
        case QMessageBox::No:
            return Answer::No;
        // Cancel, Escape and closing the box all end here.
        default:
            return Answer::Cancel;
    }
}

Answer QtPrompts::askChoice(QWidget* parent, const QString& text, const QString& first, const QString& second)
{
    QMessageBox box(parent);
    ConfigureMessageBox(box, BoxKind::YesNoCancel, text);
    // Drops the Yes and No set up by the YesNoCancel kind, keeping its title, icon and text. The
    // default and Escape buttons are set afterwards because this call replaces the standard
    // buttons.
    box.setStandardButtons(QMessageBox::Cancel);
    QPushButton* firstButton = box.addButton(first, QMessageBox::AcceptRole);
    QPushButton* secondButton = box.addButton(second, QMessageBox::ActionRole);
    // Enter and Escape both lead to Cancel, so neither choice is made by accident.
    box.setDefaultButton(QMessageBox::Cancel);
    box.setEscapeButton(QMessageBox::Cancel);
    box.exec();
    // The first caption answers as Yes and the second as No; callers must read the answer by
    // position.
    if (box.clickedButton() == firstButton) return Answer::Yes;
    if (box.clickedButton() == secondButton) return Answer::No;
    return Answer::Cancel;
}

void QtPrompts::error(QWidget* parent, const QString& text)
{
    RunBox(parent, BoxKind::Error, text);
}

std::optional<QString> QtPrompts::openFileName(QWidget* parent, const FileDialogRequest& request)
{
    return RunFileDialog(parent, request, false);
}

std::optional<QString> QtPrompts::saveFileName(QWidget* parent, const FileDialogRequest& request)
{
    return RunFileDialog(parent, request, true);
}

std::optional<QColor> QtPrompts::pickColor(QWidget* parent, const QColor& initial)
{
    const QColor picked = QColorDialog::getColor(initial, parent);
    // getColor reports a cancelled dialog as an invalid colour.
    if (!picked.isValid()) return std::nullopt;
    return picked;
}

void QtPrompts::beep()
{
    QApplication::beep();
}

void QtPrompts::shellOpen(const QString& path)
{
    platform::ShellOpenFile(path);
}

void QtPrompts::shellExplore(const QString& folder)
{
    platform::ShellExploreFolder(folder);
}

}  // namespace dendrix::ui
