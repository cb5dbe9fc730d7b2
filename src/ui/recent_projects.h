#pragma once

#include <QStringList>

namespace dendrix {
class Registry;
}

namespace dendrix::ui {

/// The last projects opened or saved, newest first, kept in the user's registry so that the
/// list outlives the program.
class RecentProjects {
public:
    static constexpr int kMaximum = 10;

    explicit RecentProjects(Registry& registry);

    /// The list as stored; an unreadable store reads as empty.
    QStringList files() const;
    /// Puts `path` first, dropping an older entry for it and the entries past the maximum.
    void add(const QString& path);
    void remove(const QString& path);

private:
    void store(const QStringList& files);

    Registry& registry_;
};

}  // namespace dendrix::ui
