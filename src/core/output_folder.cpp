#include "output_folder.h"

#include "errors.h"
#include "file_io.h"
#include "folder_lock.h"
#include "site_map.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>

namespace dendrix {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kJournalHeader = "Dendrix build journal\n";
constexpr std::string_view kJournalEnd = "end\n";
constexpr std::size_t kMaxJournal = 1 << 20;

std::string JoinPath(const std::string& dir, std::string_view name)
{
    std::string path = dir.empty() ? std::string(".") : dir;
    if (path.back() != '/') path += '/';
    path += name;
    return path;
}

std::string Reason(int error)
{
    return std::strerror(error);
}

/// A file's identity; the journal tells a new file from the one it replaces by it.
struct FileId {
    std::uint64_t device = 0, inode = 0;
    bool operator==(const FileId& other) const { return device == other.device && inode == other.inode; }
    bool operator!=(const FileId& other) const { return !(*this == other); }
};

std::optional<FileId> IdOf(const std::string& path)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
    return FileId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

/// The journal names paths absolutely, so that whoever recovers needs no working folder of ours.
std::string Absolute(const std::string& path)
{
    std::error_code ec;
    const fs::path absolute = fs::absolute(path, ec);
    if (ec) throw Error("Cannot create file " + path + ": " + ec.message());
    return absolute.string();
}

/// One file of a set being published: the new file under its temporary name, and its target.
struct JournalEntry {
    FileId id;
    std::string temporary, target;
};

/// Journal text: a header, then per file "<device> <inode> <length> <length>" and a line with
/// both paths back to back (paths may hold any byte but NUL), then an end line that a cut
/// journal lacks.
std::string JournalText(const std::vector<JournalEntry>& entries)
{
    std::string text(kJournalHeader);
    for (const JournalEntry& e : entries) {
        text += std::to_string(e.id.device) + ' ' + std::to_string(e.id.inode) + ' ' +
                std::to_string(e.temporary.size()) + ' ' + std::to_string(e.target.size()) + '\n';
        text += e.temporary + e.target + '\n';
    }
    text += kJournalEnd;
    return text;
}

bool ReadNumber(std::string_view& text, char after, std::uint64_t& value)
{
    std::size_t used = 0;
    value = 0;
    while (used < text.size() && text[used] >= '0' && text[used] <= '9' && used < 20)
        value = value * 10 + static_cast<std::uint64_t>(text[used++] - '0');
    if (used == 0 || used >= text.size() || text[used] != after) return false;
    text.remove_prefix(used + 1);
    return true;
}

/// False for anything but a whole journal.
bool ParseJournal(std::string_view text, std::vector<JournalEntry>& entries)
{
    if (text.substr(0, kJournalHeader.size()) != kJournalHeader) return false;
    text.remove_prefix(kJournalHeader.size());
    while (text != kJournalEnd) {
        JournalEntry e;
        std::uint64_t temporarySize, targetSize;
        if (!ReadNumber(text, ' ', e.id.device) || !ReadNumber(text, ' ', e.id.inode) ||
            !ReadNumber(text, ' ', temporarySize) || !ReadNumber(text, '\n', targetSize) ||
            temporarySize + targetSize >= text.size() || text[temporarySize + targetSize] != '\n')
            return false;
        e.temporary = std::string(text.substr(0, temporarySize));
        e.target = std::string(text.substr(temporarySize, targetSize));
        text.remove_prefix(temporarySize + targetSize + 1);
        entries.push_back(std::move(e));
    }
    return true;
}

/// The path that a writer of `path` replaces: symbolic links followed as FileWriter follows
/// them (a dangling one too), then made canonical.
fs::path WrittenPath(fs::path path)
{
    std::error_code ec;
    for (int hops = 0; hops < 40 && fs::is_symlink(fs::symlink_status(path, ec)); ++hops) {
        const fs::path link = fs::read_symlink(path, ec);
        if (ec) break;
        path = link.is_absolute() ? link : path.parent_path() / link;
    }
    const fs::path real = fs::weakly_canonical(path, ec);
    return ec ? fs::path() : real;
}

/// True for an entry that a build into outDir can have written: its target is one of the
/// build's files there (or the file such a name links to), its temporary a writer's
/// temporary beside it (file_io.h). Anything else in a journal is not followed, so that a
/// journal planted in a shared folder cannot move other files of whoever recovers it.
bool IsBuildEntry(const std::string& outDir, const JournalEntry& e)
{
    const fs::path target(e.target), temporary(e.temporary);
    const std::string name = target.filename().string(), temporaryName = temporary.filename().string();
    const std::string prefix = "." + name + ".", suffix = ".tmp";
    constexpr std::size_t kLetters = 8;
    if (temporary.parent_path() != target.parent_path() || name.empty() ||
        temporaryName.size() != prefix.size() + kLetters + suffix.size() ||
        temporaryName.compare(0, prefix.size(), prefix) != 0 ||
        temporaryName.compare(prefix.size() + kLetters, suffix.size(), suffix) != 0)
        return false;
    for (std::size_t i = prefix.size(); i < prefix.size() + kLetters; ++i)
        if (!std::isalnum(static_cast<unsigned char>(temporaryName[i]))) return false;
    const fs::path real = WrittenPath(target);
    for (std::string_view built : {kScriptFileName, kStyleSheetFileName, kSiteMapFileName})
        if (!real.empty() && WrittenPath(JoinPath(outDir, built)) == real) return true;
    return false;
}

/// Puts `from` in place of `to`. Swapping the two names, where the file system can, keeps
/// ext4 from writing the new file out at once (see FileWriter::replace); the previous file
/// is then left under `from`. Returns 0 or the system's error.
int SwapIn(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE) == 0) return 0;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

bool IsDirectory(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

Publication::Publication(const std::string& outDir, const std::vector<FileWriter*>& files)
    : outDir_(outDir), journal_(JoinPath(outDir, kOutputJournalName)), files_(files)
{
    std::vector<JournalEntry> entries;
    for (const FileWriter* file : files) {
        const std::optional<FileId> id = IdOf(file->temporaryPath());
        if (!id) throw Error("Cannot create file " + file->targetPath() + ": " + Reason(errno));
        entries.push_back({*id, Absolute(file->temporaryPath()), Absolute(file->targetPath())});
    }
    FileWriter journal(journal_, WriteMode::Fast);
    journal.append(JournalText(entries));
    journal.commit();
}

void Publication::complete()
{
    // Nothing but the renames runs between the first and the last, which keeps the time a
    // reader can meet a mixed set to a few system calls; the previous files are removed
    // afterwards, by the writers.
    for (const FileWriter* file : files_) {
        if (SwapIn(file->temporaryPath(), file->targetPath()) != 0) {
            // A second try by plain renames, which also removes the journal; when that fails
            // too, the journal stays and the error names the file.
            RecoverOutputLocked(outDir_);
            return;
        }
    }
    ::unlink(journal_.c_str());  // left behind, it only names files already in place
}

void RecoverOutputLocked(const std::string& outDir)
{
    const std::string journal = JoinPath(outDir, kOutputJournalName);
    struct stat st;
    if (::lstat(journal.c_str(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) return;
        throw Error("Cannot open file " + journal + ": " + Reason(errno));
    }
    std::vector<JournalEntry> entries;
    // The journal appears by a rename, whole; anything else was not written by a build, and
    // names nothing to complete.
    if (S_ISREG(st.st_mode) && ParseJournal(ReadFileBytes(journal, kMaxJournal), entries)) {
        for (const JournalEntry& e : entries) {
            if (!IsBuildEntry(outDir, e)) continue;
            const std::optional<FileId> target = IdOf(e.target);
            const std::optional<FileId> temporary = IdOf(e.temporary);
            if (target == e.id) {
                // In place; under the temporary's name, if anything, the file it replaced.
                if (temporary) ::unlink(e.temporary.c_str());
            } else if (temporary == e.id) {
                if (::rename(e.temporary.c_str(), e.target.c_str()) != 0)
                    throw Error("Cannot replace file " + e.target + ": " + Reason(errno));
            }
        }
    }
    if (::unlink(journal.c_str()) != 0 && errno != ENOENT)
        throw Error("Cannot remove file " + journal + ": " + Reason(errno));
}

void RecoverOutput(const std::string& outDir)
{
    if (!IsDirectory(outDir)) return;
    const FolderLock lock(outDir);
    RecoverOutputLocked(outDir);
}

std::string DefaultOutputFolder(const std::string& projectFile)
{
    return fs::path(projectFile).stem().string() + "-site";
}

bool HasOwnOutputFolder(const std::string& projectFile, const WebOptions& web)
{
    return !web.OutputFolder.empty() && (!projectFile.empty() || web.OutputFolder.front() == '/');
}

std::string ProjectOutputFolder(const std::string& projectFile, const WebOptions& web, const AppFolder& app)
{
    if (!HasOwnOutputFolder(projectFile, web)) return app.outDir();
    fs::path folder = web.OutputFolder.front() == '/' ? fs::path(web.OutputFolder)
                                                      : fs::path(projectFile).parent_path() / web.OutputFolder;
    std::string path = folder.lexically_normal().string();
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

void PrepareOutputFolder(const std::string& folder, const AppFolder& app)
{
    if (!IsDirectory(folder)) {
        std::error_code ec;
        fs::create_directories(folder, ec);
        if (!IsDirectory(folder))
            throw Error("Cannot create folder " + folder + ": " + (ec ? ec.message() : Reason(ENOTDIR)));
    }
    // A folder never built into gets the page and its images; later builds leave the
    // folder's other files to the author, who may have removed some on purpose.
    struct stat st;
    if (::lstat(JoinPath(folder, kScriptFileName).c_str(), &st) != 0) CopyPageTemplate(app, folder);
}

BuildStatus BuildProject(const NodeTree& tree, const ProjectSettings& settings, const std::string& projectFile,
                         const AppFolder& app)
{
    if (!HasOwnOutputFolder(projectFile, settings.web)) return BuildOutput(tree, settings, app.outDir());
    if (tree.empty()) return BuildStatus::EmptyTree;
    const std::string folder = ProjectOutputFolder(projectFile, settings.web, app);
    PrepareOutputFolder(folder, app);
    return BuildOutput(tree, settings, folder);
}

}  // namespace dendrix
