#pragma once

#include "prompts.h"

#include <QStringList>

namespace dendrix::ui {

/// The prompts of the running program: Qt's message boxes, its own (non-native) file
/// dialogs, its colour dialog, the desktop's beep and the desktop services for files.
class QtPrompts : public Prompts {
public:
    void message(QWidget* parent, const QString& text) override;
    Answer askYesNo(QWidget* parent, const QString& text) override;
    Answer askYesNoCancel(QWidget* parent, const QString& text) override;
    Answer askChoice(QWidget* parent, const QString& text, const QString& first, const QString& second) override;
    void error(QWidget* parent, const QString& text) override;
    std::optional<QString> openFileName(QWidget* parent, const FileDialogRequest& request) override;
    std::optional<QString> saveFileName(QWidget* parent, const FileDialogRequest& request) override;
    std::optional<QColor> pickColor(QWidget* parent, const QColor& initial) override;
    /// The ImportDialog, modal.
    std::optional<ImportChoice> askImport(QWidget* parent, const ImportRequest& request) override;
    void beep() override;
    void shellOpen(const QString& path) override;
    void shellExplore(const QString& folder) override;
};

/// Turns a "Description|*.a;*.b|All Files|*.*" filter into Qt name filters
/// ("Description (*.a *.b)", "All Files (*)"). A pattern "*.*" means every file, also those
/// without an extension, so it becomes "*". A pattern list already standing in brackets at the
/// end of a description is replaced by the real one.
QStringList NameFilters(const QString& filter);

}  // namespace dendrix::ui
