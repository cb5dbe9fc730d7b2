/*
 * Stands in for the dialogs: each call adds a line to the log and returns at once, with any answer
 * taken from the front of a queue. The yes/no, choice and yes/no/cancel questions share one queue
 * and both file dialogs share another, so a test must queue answers in the order the calls come.
 * The log can be filtered by prefix afterwards.
 */
#include "scripted_prompts.h"

namespace dendrix::ui::test {

namespace {
Answer Next(std::deque<Answer>& queue, Answer fallback)
{
    if (queue.empty()) return fallback;
    const Answer value = queue.front();
    queue.pop_front();
    return value;
}

// An empty queue and a queued nullopt both come out as nullopt, which callers see as cancelled.
template <class T>
std::optional<T> Next(std::deque<std::optional<T>>& queue)
{
    std::optional<T> value;
    if (!queue.empty()) {
        value.swap(queue.front());
        queue.pop_front();
    }
    return value;
}
}  // namespace

void ScriptedPrompts::message(QWidget*, const QString& text) { log << "message: " + text; }

Answer ScriptedPrompts::askYesNo(QWidget*, const QString& text)
{
    log << "askYesNo: " + text;
    const Answer a = Next(answers, Answer::No);
    // A yes/no question has no Cancel, so a queued one is used up and becomes No: with Cancel, Yes
    // queued, two calls return No, then Yes.
    return a == Answer::Cancel ? Answer::No : a;
}

Answer ScriptedPrompts::askChoice(QWidget*, const QString& text, const QString& first, const QString& second)
{
    log << "askChoice: " + text + " [" + first + "|" + second + "]";
    return Next(answers, Answer::Cancel);
}

Answer ScriptedPrompts::askYesNoCancel(QWidget*, const QString& text)
{
    log << "askYesNoCancel: " + text;
    return Next(answers, Answer::Cancel);
}

void ScriptedPrompts::error(QWidget*, const QString& text) { log << "error: " + ErrorBoxText(text); }

std::optional<QString> ScriptedPrompts::openFileName(QWidget*, const FileDialogRequest& request)
{
    fileRequests << request;
    log << "openDialog: " + request.directory;
    return Next(fileNames);
}

std::optional<QString> ScriptedPrompts::saveFileName(QWidget*, const FileDialogRequest& request)
{
    fileRequests << request;
    log << "saveDialog: " + request.directory;
    return Next(fileNames);
}

std::optional<QColor> ScriptedPrompts::pickColor(QWidget*, const QColor& initial)
{
    log << "pickColor: " + initial.name(QColor::HexRgb).toUpper();
    return Next(colors);
}

std::optional<ImportChoice> ScriptedPrompts::askImport(QWidget*, const ImportRequest& request)
{
    log << "import: " + request.source;
    importRequests << request;
    // Checked first because Next would turn an empty queue into a cancelled dialog; a queued
    // nullopt still cancels.
    if (imports.empty()) return request.preset;
    return Next(imports);
}

void ScriptedPrompts::beep() { log << "beep"; }
void ScriptedPrompts::shellOpen(const QString& path) { log << "open: " + path; }
void ScriptedPrompts::shellExplore(const QString& folder) { log << "explore: " + folder; }

// The match is case-sensitive, and "open" also picks up "openDialog: " lines, while "open: " does
// not.
QStringList ScriptedPrompts::entries(const QString& prefix) const
{
    QStringList out;
    for (const QString& line : log)
        if (line.startsWith(prefix)) out << line;
    return out;
}

}  // namespace dendrix::ui::test
