/*
 * Gives the platform tests a controlled environment, a way to run programs and small file helpers.
 * ScopedEnv records the first known state of each variable it touches and puts it back when it is
 * destroyed; UsePlainDesktop() changes variables through such an object, so its effect ends with
 * that object's scope. RunProgram() starts its child with whatever environment is set at that
 * moment, so the variables must be set before the call.
 */
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <map>
#include <optional>
#include <string>

namespace dendrix::test {

/// Sets and unsets environment variables for one scope; restores them afterwards.
class ScopedEnv {
public:
    ~ScopedEnv()
    {
        // An empty optional stands for a variable that was not set, which is different from one
        // set to an empty string; the first is unset again, the second gets its empty value back.
        for (const auto& [name, old] : saved_) {
            if (old) {
                qputenv(name.c_str(), *old);
            } else {
                qunsetenv(name.c_str());
            }
        }
    }
    void set(const std::string& name, const QString& value)
    {
        // Saving must come before the change, or the new value would be recorded as the old one.
        save(name);
        qputenv(name.c_str(), QFile::encodeName(value));
    }
    void unset(const std::string& name)
    {
        save(name);
        qunsetenv(name.c_str());
    }

private:
    void save(const std::string& name)
    {
        // Only the first state counts: after set("A", x) and set("A", y), the destructor restores
        // what A held before x.
        if (saved_.count(name)) return;
        saved_[name] = qEnvironmentVariableIsSet(name.c_str())
                           ? std::optional<QByteArray>(qgetenv(name.c_str()))
                           : std::nullopt;
    }
    std::map<std::string, std::optional<QByteArray>> saved_;
};

/// A user of a plain desktop, everything below `root`: fresh HOME and XDG folders, the system's
/// data in `dataDirs`, xdg-utils in its generic mode, and no session, display or browser to reach.
inline void UsePlainDesktop(ScopedEnv& env, const QString& root, const QString& dataDirs)
{
    env.set("HOME", root + QStringLiteral("/home"));
    env.set("XDG_DATA_HOME", root + QStringLiteral("/data"));
    env.set("XDG_CONFIG_HOME", root + QStringLiteral("/config"));
    env.set("XDG_CONFIG_DIRS", root + QStringLiteral("/etc"));
    env.set("XDG_DATA_DIRS", dataDirs);
    env.set("XDG_CURRENT_DESKTOP", QStringLiteral("X-Generic"));
    for (const char* name :
         {"DE", "DESKTOP_SESSION", "XDG_SESSION_DESKTOP", "KDE_FULL_SESSION", "KDE_SESSION_VERSION",
          "GNOME_DESKTOP_SESSION_ID", "MATE_DESKTOP_SESSION_ID", "XDG_MENU_PREFIX", "DBUS_SESSION_BUS_ADDRESS",
          "DISPLAY", "WAYLAND_DISPLAY", "BROWSER"})
        env.unset(name);
    // HOME is the one folder made here; the data, config and etc folders are only named.
    QDir().mkpath(root + QStringLiteral("/home"));
}

struct RunResult {
    // Stays -1 when the program did not start, ran out of time or crashed; err carries a text
    // beginning "did not run" in the first two cases.
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

/// Runs a program with an argument list and the current environment, at most 30 s.
inline RunResult RunProgram(const QString& program, const QStringList& arguments)
{
    QProcess process;
    // A program that reads its input gets end of file at once and does not wait for a terminal.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, arguments);
    RunResult result;
    // Starting and finishing each have their own limit of 30 seconds.
    if (!process.waitForStarted(30000) || !process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished(1000);
        result.err = "did not run: " + process.errorString().toUtf8();
        return result;
    }
    // After a crash exitCode() carries no valid value, so -1 is stored in its place.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

inline QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened and an empty file both give an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool WriteAll(const QString& path, const QByteArray& bytes, bool executable = false)
{
    // Creates missing parent folders; if that fails, opening the file fails too and the result is
    // false. An existing file is replaced.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return false;
    file.close();
    if (executable)
        file.setPermissions(file.permissions() | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
    return true;
}

/// The names in a folder, hidden ones included.
inline QStringList Entries(const QString& folder)
{
    // The System flag also lists dangling symbolic links, which would otherwise be left out.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

}  // namespace dendrix::test
