#pragma once

#include <QByteArray>
#include <QString>

namespace dendrix::platform {

/// What the file association needs of the desktop: registering this program as the
/// handler of project files, and asking whether it still is.
class DesktopRegistration {
public:
    virtual ~DesktopRegistration() = default;

    /// The entry the desktop opens project files with, as far as this program is concerned.
    enum class Handler {
        Other,           // none, another program's, or one that runs another copy
        UserEntry,       // this program's per-user entry, as registerFileType writes it
        InstalledEntry,  // the entry a package installed for this very executable
    };

    /// Throws dendrix::Error with a clear text when a step fails.
    virtual void registerFileType() = 0;
    /// Asks the desktop once. Never throws: a failed question answers Other.
    virtual Handler defaultHandler() = 0;

    /// True when the desktop opens project files with this program's per-user entry.
    bool isDefaultHandler() { return defaultHandler() == Handler::UserEntry; }
    /// True when it opens them with the installed entry, so that nothing is left to register.
    bool installedEntryIsDefault() { return defaultHandler() == Handler::InstalledEntry; }
};

/// Registers ".dnx" with the freedesktop.org desktop for the current user: a shared-mime-info
/// package for *.dnx, a desktop entry that runs the executable with the file, and the default
/// application for the type. Locations follow $XDG_DATA_HOME and $XDG_CONFIG_HOME (falling
/// back to ~/.local/share and ~/.config); the tools (xdg-mime, update-mime-database,
/// update-desktop-database) are looked up in $PATH and used when present, each run with an
/// argument list, bounded in time, its exit status checked.
class DesktopIntegration : public DesktopRegistration {
public:
    static constexpr const char* kMimeType = DENDRIX_MIME_TYPE;
    static constexpr const char* kDesktopFileId = "corvane-dendrix.desktop";
    /// The entry that the package installs in the system's applications folder.
    static constexpr const char* kInstalledDesktopFileId = DENDRIX_APP_ID ".desktop";
    static constexpr const char* kMimePackageName = "corvane-dendrix.xml";

    struct Options {
        int toolTimeoutMs = 30000;  // each step of a registration
        int queryTimeoutMs = 5000;  // the question asked at every start
    };

    explicit DesktopIntegration(QString executablePath);
    DesktopIntegration(QString executablePath, Options options);

    /// In this order: the MIME package and update-mime-database, the desktop entry and
    /// update-desktop-database, then the default application (xdg-mime default, or without
    /// it this type's line in the user's mimeapps.list).
    void registerFileType() override;
    /// UserEntry also needs the per-user entry and MIME package to be as registerFileType
    /// writes them. InstalledEntry is the first entry of that name in $XDG_DATA_DIRS (or
    /// /usr/local/share:/usr/share) whose Exec program, looked up in $PATH when it is a bare
    /// name, is this executable.
    Handler defaultHandler() override;

    QString mimePackagePath() const;
    QString desktopEntryPath() const;
    QString mimeAppsListPath() const;

    /// The filled templates, as registerFileType writes them.
    QByteArray mimePackageText() const;
    QByteArray desktopEntryText() const;

private:
    /// The desktop id that the desktop opens project files with; empty when none is known.
    /// Throws dendrix::Error when the query fails.
    QString defaultDesktopId();
    bool userEntryIsCurrent() const;
    bool installedEntryRunsThis() const;

    QString executablePath_;
    Options options_;
};

/// The Exec value that runs `program` with one file: the program as one argument, quoted and
/// escaped by the desktop-entry rules where it needs it, then an unquoted %f; also escaped
/// for the key file's string syntax, ready to follow "Exec=".
QString DesktopExecValue(const QString& program);

/// `mimeAppsList` with `mimeType` mapped to `desktopId` under [Default Applications]: only that
/// line is replaced (or added, with the group when it is missing); every other byte stays.
QByteArray WithDefaultApplication(const QByteArray& mimeAppsList, const QString& mimeType,
                                  const QString& desktopId);

/// The first desktop id that `mimeAppsList` names for `mimeType` under [Default Applications];
/// empty when there is none.
QString DefaultApplicationIn(const QByteArray& mimeAppsList, const QString& mimeType);

}  // namespace dendrix::platform
