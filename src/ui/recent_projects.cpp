/*
 * Keeps the recent list in ten numbered registry values and the dialog folders in values named by
 * kind, under a second key. Nothing is cached: add and remove read the list with files(), change
 * it and write it back with store(). Only the reads catch Error; one raised by a write reaches the
 * caller.
 */
#include "recent_projects.h"

#include "errors.h"
#include "registry.h"

#include <QFile>

#include <string>

namespace dendrix::ui {

namespace {

const std::string kKey = "Software\\Corvane\\Dendrix\\Recent Projects";
const std::string kFoldersKey = "Software\\Corvane\\Dendrix\\Recent Folders";

// Slots count from 0, names from 1: slot 0 is "File1" and slot 9 is "File10".
std::string EntryName(int n)
{
    return "File" + std::to_string(n + 1);
}

}  // namespace

RecentProjects::RecentProjects(Registry& registry) : registry_(registry) {}

QStringList RecentProjects::files() const
{
    QStringList out;
    for (int n = 0; n < kMaximum; ++n) {
        std::string path;
        try {
            path = registry_.readString(Hive::CurrentUser, kKey, EntryName(n));
        } catch (const Error&) {
            // A value of another type is no file name; the list goes on without it.
            continue;
        }
        // store() leaves unused slots as empty strings.
        if (path.empty()) continue;
        const QString file = QFile::decodeName(QByteArray::fromStdString(path));
        if (!out.contains(file)) out << file;
    }
    return out;
}

// With A, B, C stored, adding C gives C, A, B. An eleventh entry is cut off by store().
void RecentProjects::add(const QString& path)
{
    QStringList list = files();
    list.removeAll(path);
    list.prepend(path);
    store(list);
}

void RecentProjects::remove(const QString& path)
{
    QStringList list = files();
    if (list.removeAll(path) > 0) store(list);
}

QString RecentProjects::folder(const char* kind) const
{
    try {
        return QFile::decodeName(
            QByteArray::fromStdString(registry_.readString(Hive::CurrentUser, kFoldersKey, kind)));
    } catch (const Error&) {
        return {};
    }
}

void RecentProjects::setFolder(const char* kind, const QString& folder)
{
    registry_.writeString(Hive::CurrentUser, kFoldersKey, kind, QFile::encodeName(folder).toStdString());
}

// Writes every slot, so that a shortened list leaves no old entry behind.
void RecentProjects::store(const QStringList& files)
{
    for (int n = 0; n < kMaximum; ++n)
        registry_.writeString(Hive::CurrentUser, kKey, EntryName(n),
                              n < files.size() ? QFile::encodeName(files[n]).toStdString() : std::string());
}

}  // namespace dendrix::ui
