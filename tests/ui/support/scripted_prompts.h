#pragma once

#include "prompts.h"

#include <QStringList>

#include <deque>
#include <optional>

namespace dendrix::ui::test {

/// A Prompts that records every call as a line in `log` and answers from queues.
/// An empty queue answers No / Cancel / cancelled, so a forgotten answer never blocks.
class ScriptedPrompts : public Prompts {
public:
    QStringList log;  // e.g. "message: Nothing selected", "beep", "open: /path"
    std::deque<Answer> answers;
    std::deque<std::optional<QString>> fileNames;
    std::deque<std::optional<QColor>> colors;
    /// Answers of the import options dialog; an empty queue takes the preset as offered.
    std::deque<std::optional<ImportChoice>> imports;
    QList<ImportRequest> importRequests;  // what each import options dialog was asked to show
    QList<FileDialogRequest> fileRequests;  // what each file dialog was asked to show

    void message(QWidget*, const QString& text) override;
    Answer askYesNo(QWidget*, const QString& text) override;
    Answer askYesNoCancel(QWidget*, const QString& text) override;
    /// Logged as "askChoice: TEXT [FIRST|SECOND]"; answered from `answers`, Cancel when empty.
    Answer askChoice(QWidget*, const QString& text, const QString& first, const QString& second) override;
    void error(QWidget*, const QString& text) override;
    std::optional<QString> openFileName(QWidget*, const FileDialogRequest& request) override;
    std::optional<QString> saveFileName(QWidget*, const FileDialogRequest& request) override;
    std::optional<QColor> pickColor(QWidget*, const QColor& initial) override;
    /// Logged as "import: SOURCE".
    std::optional<ImportChoice> askImport(QWidget*, const ImportRequest& request) override;
    void beep() override;
    void shellOpen(const QString& path) override;
    void shellExplore(const QString& folder) override;

    /// Lines of `log` that start with `prefix`.
    QStringList entries(const QString& prefix) const;
};

}  // namespace dendrix::ui::test
