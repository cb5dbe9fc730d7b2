#pragma once

#include <QStringList>

namespace dendrix {
class Registry;
}

namespace dendrix::ui {

/// The last projects opened or saved, newest first, and the folders the file dialogs last
/// went to, kept in the user's registry so that they outlive the program.
class RecentProjects {
public:
    static constexpr int kMaximum = 10;

    explicit RecentProjects(Registry& registry);

    /// The list as stored; an unreadable store reads as empty.
    QStringList files() const;
    /// Puts `path` first, dropping an older entry for it and the entries past the maximum.
    void add(const QString& path);
    void remove(const QString& path);

    /// The folder that a kind of dialog ("Projects", "Import") last went to; empty when none
    /// is kept or the store cannot be read.
    QString folder(const char* kind) const;
    void setFolder(const char* kind, const QString& folder);

private:
    void store(const QStringList& files);

    Registry& registry_;
};

}  // namespace dendrix::ui
