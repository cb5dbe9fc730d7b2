/*
 * Makes the running program the handler of its file type on freedesktop-style desktops and finds
 * out whether it already is. registerFileType fills two bundled templates, writes them under the
 * user's data folder and runs the desktop's own tools on them, editing mimeapps.list itself only
 * where xdg-mime is not found. defaultHandler goes the other way: it asks for the default entry's
 * id, then compares the user's files with what would be written now, or the installed entry's
 * program with this one. Folders are worked out from the environment at each use, and failures
 * travel as Error until defaultHandler turns them into Other.
 */
#include "desktop_integration.h"

#include "errors.h"
#include "file_io.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>

#include <optional>
#include <utility>

namespace dendrix::platform {

namespace {

QString XdgHome(const char* variable, const QString& fallback)
{
    const QString value = qEnvironmentVariable(variable);
    // A relative value counts as unset, as the XDG base directory rules ask; an unset variable
    // reads as an empty string, which is not absolute either.
    return QDir::isAbsolutePath(value) ? value : QDir::homePath() + fallback;
}

QString DataHome()
{
    return XdgHome("XDG_DATA_HOME", QStringLiteral("/.local/share"));
}

QString ConfigHome()
{
    return XdgHome("XDG_CONFIG_HOME", QStringLiteral("/.config"));
}

// Fills @NAME@ placeholders in one pass, so that a filled-in text is never scanned again.
QByteArray Fill(const QString& resource, const QHash<QString, QString>& values)
{
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly)) throw Error("Cannot open file " + resource.toStdString());
    const QString text = QString::fromUtf8(file.readAll());
    QString filled;
    int pos = 0;
    while (pos < text.size()) {
        const int start = text.indexOf(QLatin1Char('@'), pos);
        const int end = start < 0 ? -1 : text.indexOf(QLatin1Char('@'), start + 1);
        const auto value = end < 0 ? values.end() : values.find(text.mid(start + 1, end - start - 1));
        // An unknown name gives up only its opening '@', because the closing one may open a real
        // placeholder: in "a@b@EXEC@", "a@" is copied, the search resumes at "b", and "@EXEC@" is
        // then found and filled. Once no '@' is left, the rest is copied as it stands.
        if (value == values.end()) {
            filled += text.mid(pos, start < 0 ? -1 : start + 1 - pos);
            if (start < 0) break;
            pos = start + 1;
            continue;
        }
        filled += text.mid(pos, start - pos) + *value;
        pos = end + 1;
    }
    return filled.toUtf8();
}

void WriteAtomically(const QString& path, const QByteArray& bytes)
{
    const std::string target = QFile::encodeName(path).toStdString();
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) throw Error("Cannot create file " + target);
    WriteFileAtomic(target, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

std::optional<QByteArray> ReadIfPresent(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return file.readAll();
}

QString ToolPath(const QString& name)
{
    return QStandardPaths::findExecutable(name);
}

// Runs a desktop tool without a shell, bounded in time; returns its standard output.
QByteArray RunTool(const QString& program, const QStringList& arguments, int timeoutMs)
{
    const QString shown = (QStringList{QFileInfo(program).fileName()} + arguments).join(QLatin1Char(' '));
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    // With the null device as input, a tool that reads from it gets the end of file at once
    // instead of waiting.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    // The time limit applies to the start and to the run separately, so a call can last up to
    // about twice timeoutMs, plus the second allowed after kill().
    if (!process.waitForStarted(timeoutMs))
        throw Error(QStringLiteral("Cannot run \"%1\": %2").arg(shown, process.errorString()).toStdString());
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(1000);
        // One multi-argument arg() throughout: a chained one would read a "%2" inside the
        // path as its own placeholder.
        throw Error(QStringLiteral("\"%1\" did not finish within %2 seconds")
                        .arg(shown, QString::number(timeoutMs / 1000.0))
                        .toStdString());
    }
    // Checked before the exit code, which means nothing after a crash.
    if (process.exitStatus() != QProcess::NormalExit)
        throw Error(QStringLiteral("\"%1\" crashed").arg(shown).toStdString());
    if (process.exitCode() != 0) {
        QString detail = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
        if (detail.size() > 300) detail = detail.left(300) + QStringLiteral("...");
        throw Error(QStringLiteral("\"%1\" failed with exit code %2%3")
                        .arg(shown, QString::number(process.exitCode()),
                             detail.isEmpty() ? QString() : QStringLiteral(": ") + detail)
                        .toStdString());
    }
    return process.readAllStandardOutput();
}

// Each line keeps its own end, so text + end over all lines gives back the same bytes, and an edit
// leaves the other lines untouched even where the ends are mixed.
struct Line {
    QByteArray text;  // without its line end
    QByteArray end;   // "\n", "\r\n" or empty for a last line without one
};

QList<Line> SplitLines(const QByteArray& bytes)
{
    QList<Line> lines;
    qsizetype pos = 0;
    while (pos < bytes.size()) {
        const qsizetype newline = bytes.indexOf('\n', pos);
        const qsizetype stop = newline < 0 ? bytes.size() : newline;
        Line line{bytes.mid(pos, stop - pos), newline < 0 ? QByteArray() : QByteArray("\n")};
        // A '\r' belongs to the line end only in front of '\n'; on an unterminated last line it
        // stays in the text. "a\r\nb" gives "a" with "\r\n" and "b" with an empty end.
        if (line.text.endsWith('\r') && newline >= 0) {
            line.text.chop(1);
            line.end = "\r\n";
        }
        lines.append(line);
        pos = stop + 1;
    }
    return lines;
}

// Key-file grammar, as GLib reads it: leading blanks are ignored, '#' starts a comment,
// "[name]" starts a group, and blanks around the key are not part of it.
bool IsGroup(const QByteArray& text, QByteArray* name)
{
    const QByteArray trimmed = text.trimmed();
    if (!trimmed.startsWith('[') || !trimmed.endsWith(']')) return false;
    *name = trimmed.mid(1, trimmed.size() - 2);
    return true;
}

bool KeyOf(const QByteArray& text, QByteArray* key, QByteArray* value)
{
    const QByteArray trimmed = text.trimmed();
    const qsizetype equals = trimmed.indexOf('=');
    // The first '=' splits, so a value may hold more of them: "Exec=env A=1 x" gives the key
    // "Exec" and the value "env A=1 x".
    if (trimmed.isEmpty() || trimmed.startsWith('#') || equals < 0) return false;
    *key = trimmed.left(equals).trimmed();
    *value = trimmed.mid(equals + 1).trimmed();
    return true;
}

const QByteArray kDefaultGroup = "Default Applications";

// The folders searched for applications, most important first.
QStringList DataDirs()
{
    QStringList dirs{DataHome()};
    QStringList system;
    for (const QString& dir :
         qEnvironmentVariable("XDG_DATA_DIRS").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (QDir::isAbsolutePath(dir)) system.append(dir);
    if (system.isEmpty()) system = {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")};
    return dirs + system;
}

// The program an entry's Exec runs: its first argument, unquoted.
QString ExecProgram(const QByteArray& entry)
{
    bool inEntry = false;
    for (const Line& line : SplitLines(entry)) {
        QByteArray name, key, value;
        if (IsGroup(line.text, &name)) {
            // Groups for extra actions can have Exec keys of their own, which must not be taken
            // for the main one.
            inEntry = name == "Desktop Entry";
        } else if (inEntry && KeyOf(line.text, &key, &value) && key == "Exec") {
            const QString exec = QString::fromUtf8(value);
            if (!exec.startsWith(QLatin1Char('"'))) return exec.section(QLatin1Char(' '), 0, 0);
            QString program;
            for (int i = 1; i < exec.size() && exec[i] != QLatin1Char('"'); ++i) {
                if (exec[i] == QLatin1Char('\\') && i + 1 < exec.size()) ++i;
                program += exec[i];
            }
            return program;
        }
    }
    return {};
}

}  // namespace

// Escapes in two layers: quoting for the Exec command line first, then the key file's string
// escapes over the result. /a$b becomes "/a\$b" in the first and "/a\\$b" in the second. A reader
// undoes them in reverse, so the order of the two loops matters.
QString DesktopExecValue(const QString& program)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    bool needsQuotes = program.isEmpty();
    for (const QChar c : program) needsQuotes = needsQuotes || reserved.contains(c);

    QString argument;
    if (needsQuotes) argument += QLatin1Char('"');
    for (const QChar c : program) {
        if (needsQuotes && (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
                            c == QLatin1Char('\\')))
            argument += QLatin1Char('\\');
        argument += c;
        // A lone '%' would start a field code such as %f, so it is doubled, with or without
        // quotes.
        if (c == QLatin1Char('%')) argument += QLatin1Char('%');
    }
    if (needsQuotes) argument += QLatin1Char('"');

    // Then the key file's own string escapes.
    QString value;
    for (const QChar c : argument) {
        switch (c.unicode()) {
            case '\\':
                value += QStringLiteral("\\\\");
                break;
            case '\n':
                value += QStringLiteral("\\n");
                break;
            case '\t':
                value += QStringLiteral("\\t");
                break;
            case '\r':
                value += QStringLiteral("\\r");
                break;
            default:
                value += c;
        }
    }
    // Added last, so that its '%' is not doubled; the desktop puts the opened file in its place.
    return value + QStringLiteral(" %f");
}

// Works line by line so that unrelated groups, comments and line ends survive. An entry for the
// type in a defaults group is replaced where it stands; otherwise a new line goes into the first
// such group, or into a group added at the end.
QByteArray WithDefaultApplication(const QByteArray& mimeAppsList, const QString& mimeType,
                                  const QString& desktopId)
{
    const QByteArray key = mimeType.toUtf8();
    const QByteArray entry = key + '=' + desktopId.toUtf8() + ';';
    QList<Line> lines = SplitLines(mimeAppsList);
    const QByteArray newline = !lines.isEmpty() && lines.first().end == "\r\n" ? "\r\n" : "\n";

    bool inDefaults = false;
    bool written = false;
    int defaultGroups = 0;
    qsizetype insertAt = -1;  // after the last non-blank line of the first defaults group
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArray name, lineKey, value;
        if (IsGroup(lines[i].text, &name)) {
            inDefaults = name == kDefaultGroup;
            if (inDefaults && ++defaultGroups == 1) insertAt = i + 1;
            continue;
        }
        if (!inDefaults) continue;
        if (KeyOf(lines[i].text, &lineKey, &value) && lineKey == key) {
            if (written) {
                // Stepping back makes the loop visit the line that slides into this place.
                // insertAt may now be out of date, but it is used only when nothing was written,
                // while lines are removed only once something was.
                lines.removeAt(i--);  // a later duplicate would only confuse readers
                continue;
            }
            lines[i].text = entry;
            written = true;
        }
        // Blank lines do not move insertAt, so the entry joins the group's own lines: for the
        // header, "a=b;", a blank and "[Other]", it becomes 2 and the entry lands before the
        // blank.
        if (defaultGroups == 1 && !lines[i].text.trimmed().isEmpty()) insertAt = i + 1;
    }

    if (!written) {
        if (!lines.isEmpty() && lines.last().end.isEmpty()) lines.last().end = newline;
        // Without a defaults group the header goes to the end, behind a blank line unless the list
        // is empty or already ends with one.
        if (insertAt < 0) {
            if (!lines.isEmpty() && !lines.last().text.trimmed().isEmpty())
                lines.append({QByteArray(), newline});
            lines.append({'[' + kDefaultGroup + ']', newline});
            insertAt = lines.size();
        }
        lines.insert(insertAt, {entry, newline});
    }

    QByteArray result;
    for (const Line& line : lines) result += line.text + line.end;
    return result;
}

QString DefaultApplicationIn(const QByteArray& mimeAppsList, const QString& mimeType)
{
    const QByteArray key = mimeType.toUtf8();
    bool inDefaults = false;
    for (const Line& line : SplitLines(mimeAppsList)) {
        QByteArray name, lineKey, value;
        if (IsGroup(line.text, &name)) {
            inDefaults = name == kDefaultGroup;
        } else if (inDefaults && KeyOf(line.text, &lineKey, &value) && lineKey == key) {
            // The value is a list in order of preference: "a.desktop;b.desktop;" gives
            // "a.desktop". The first line for the type decides.
            return QString::fromUtf8(value.left(value.indexOf(';')));
        }
    }
    return {};
}

DesktopIntegration::DesktopIntegration(QString executablePath)
    : DesktopIntegration(std::move(executablePath), Options())
{
}

DesktopIntegration::DesktopIntegration(QString executablePath, Options options)
    : executablePath_(std::move(executablePath)), options_(options)
{
}

QString DesktopIntegration::mimePackagePath() const
{
    return DataHome() + QStringLiteral("/mime/packages/") + QLatin1String(kMimePackageName);
}

QString DesktopIntegration::desktopEntryPath() const
{
    return DataHome() + QStringLiteral("/applications/") + QLatin1String(kDesktopFileId);
}

QString DesktopIntegration::mimeAppsListPath() const
{
    return ConfigHome() + QStringLiteral("/mimeapps.list");
}

QByteArray DesktopIntegration::mimePackageText() const
{
    return Fill(QStringLiteral(":/dendrix/desktop/corvane-dendrix.xml.in"),
                {{QStringLiteral("MIME_TYPE"), QLatin1String(kMimeType)}});
}

QByteArray DesktopIntegration::desktopEntryText() const
{
    return Fill(QStringLiteral(":/dendrix/desktop/corvane-dendrix.desktop.in"),
                {{QStringLiteral("MIME_TYPE"), QLatin1String(kMimeType)},
                 {QStringLiteral("EXEC"), DesktopExecValue(executablePath_)},
                 {QStringLiteral("ICON"), QStringLiteral(DENDRIX_APP_ID)},
                 // Only a file-type handler: the menu shows the installed entry, if any.
                 {QStringLiteral("NO_DISPLAY"), QStringLiteral("true")}});
}

// Goes from the type to the entry to the default, so that each step finds what it names already in
// place. A missing tool is passed over, but one that fails throws and stops the later steps, while
// files written before that stay. Calling it again overwrites the same two files.
void DesktopIntegration::registerFileType()
{
    WriteAtomically(mimePackagePath(), mimePackageText());
    const QString updateMime = ToolPath(QStringLiteral("update-mime-database"));
    if (!updateMime.isEmpty())
        RunTool(updateMime, {DataHome() + QStringLiteral("/mime")}, options_.toolTimeoutMs);

    WriteAtomically(desktopEntryPath(), desktopEntryText());
    const QString updateDesktop = ToolPath(QStringLiteral("update-desktop-database"));
    if (!updateDesktop.isEmpty())
        RunTool(updateDesktop, {DataHome() + QStringLiteral("/applications")}, options_.toolTimeoutMs);

    const QString xdgMime = ToolPath(QStringLiteral("xdg-mime"));
    if (!xdgMime.isEmpty()) {
        RunTool(xdgMime, {QStringLiteral("default"), QLatin1String(kDesktopFileId), QLatin1String(kMimeType)},
                options_.toolTimeoutMs);
    } else {
        // A list that exists but cannot be read must not be replaced by one holding our line only.
        const auto current = ReadIfPresent(mimeAppsListPath());
        if (!current && QFileInfo::exists(mimeAppsListPath()))
            throw Error("Cannot open file " + QFile::encodeName(mimeAppsListPath()).toStdString());
        WriteAtomically(mimeAppsListPath(),
                        WithDefaultApplication(current.value_or(QByteArray()), QLatin1String(kMimeType),
                                               QLatin1String(kDesktopFileId)));
    }
}

QString DesktopIntegration::defaultDesktopId()
{
    const QString xdgMime = ToolPath(QStringLiteral("xdg-mime"));
    if (!xdgMime.isEmpty()) {
        const QString answer = QString::fromUtf8(RunTool(xdgMime,
                                                         {QStringLiteral("query"), QStringLiteral("default"),
                                                          QLatin1String(kMimeType)},
                                                         options_.queryTimeoutMs))
                                   .trimmed();
        // xdg-utils' generic mode cannot follow a quoted Exec path and then answers nothing;
        // only an entry named by the tool is its answer.
        if (!answer.isEmpty()) return answer;
    }
    // Reached without xdg-mime or after an empty answer; a tool that fails throws instead, and the
    // list is then not consulted.
    const auto list = ReadIfPresent(mimeAppsListPath());
    return list ? DefaultApplicationIn(*list, QLatin1String(kMimeType)) : QString();
}

bool DesktopIntegration::userEntryIsCurrent() const
{
    // Compared byte for byte with what registering would write now, so a moved program makes the
    // entry stale; a missing file is an empty optional and equals no text.
    return ReadIfPresent(desktopEntryPath()) == desktopEntryText() &&
           ReadIfPresent(mimePackagePath()) == mimePackageText();
}

bool DesktopIntegration::installedEntryRunsThis() const
{
    for (const QString& dir : DataDirs()) {
        const auto entry =
            ReadIfPresent(dir + QStringLiteral("/applications/") + QLatin1String(kInstalledDesktopFileId));
        if (!entry) continue;  // the first entry of that name found is the one the desktop runs
        QString program = ExecProgram(*entry);
        if (!program.contains(QLatin1Char('/'))) program = ToolPath(program);
        // Canonical paths make a symbolic link equal its target. They are empty for a file that
        // does not exist, so without the test for that two missing files would count as the same
        // program.
        const QString running = QFileInfo(executablePath_).canonicalFilePath();
        return !program.isEmpty() && !running.isEmpty() && QFileInfo(program).canonicalFilePath() == running;
    }
    return false;
}

DesktopRegistration::Handler DesktopIntegration::defaultHandler()
{
    try {
        // One query at every start: running xdg-mime is the slow part.
        const QString id = defaultDesktopId();
        // The id alone is not enough, since an entry may be left over from a program that has
        // moved. The files are read only when the id fits.
        if (id == QLatin1String(kDesktopFileId) && userEntryIsCurrent()) return Handler::UserEntry;
        if (id == QLatin1String(kInstalledDesktopFileId) && installedEntryRunsThis()) return Handler::InstalledEntry;
    } catch (const Error&) {
    }
    // An Error on the way ends here too, so the caller gets Other instead of an exception.
    return Handler::Other;
}

}  // namespace dendrix::platform
