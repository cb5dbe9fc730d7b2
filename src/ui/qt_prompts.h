#pragma once

#include "prompts.h"

#include <QStringList>

class QFileDialog;
class QMessageBox;

namespace dendrix::ui {

/// The prompts of the running program: Qt's message boxes, its own (non-native) file
/// dialogs, its colour dialog, the desktop's beep and the desktop services for files.
class QtPrompts : public Prompts {
public:
    void message(QWidget* parent, const QString& text) override;
    Answer askYesNo(QWidget* parent, const QString& text) override;
    Answer askYesNoCancel(QWidget* parent, const QString& text) override;
    void error(QWidget* parent, const QString& text) override;
    std::optional<QString> openFileName(QWidget* parent, const FileDialogRequest& request) override;
    std::optional<QString> saveFileName(QWidget* parent, const FileDialogRequest& request) override;
    std::optional<QColor> pickColor(QWidget* parent, const QColor& initial) override;
    void beep() override;
    void shellOpen(const QString& path) override;
    void shellExplore(const QString& folder) override;
};

/// Turns a "Description|*.a;*.b|All Files|*.*" filter into Qt name filters
/// ("Description (*.a *.b)", "All Files (*)"). A pattern "*.*" means every file, also those
/// without an extension, so it becomes "*". A pattern list already standing in brackets at the
/// end of a description is replaced by the real one.
QStringList NameFilters(const QString& filter);

/// Sets up a file dialog for a request: non-native, start folder, preset name, filters, the
/// default suffix (Qt appends it before it asks about overwriting), accept mode.
void ConfigureFileDialog(QFileDialog& dialog, const FileDialogRequest& request, bool save);

/// The boxes as shown: titled with the application title, plain text.
enum class BoxKind { Message, YesNo, YesNoCancel, Error };
void ConfigureMessageBox(QMessageBox& box, BoxKind kind, const QString& text);

}  // namespace dendrix::ui
