/*
 * Decides whether the program runs from its executable's own folder or from a per-user copy of an
 * installed template, and keeps that copy current. LocateAppFolder picks the folders and writes
 * nothing; PrepareAppFolder then works on its result, so OpenAppFolder calls them in that order.
 * The refresh compares three hashes per file: the template's bytes, the user's bytes and the hash
 * recorded in the manifest. CopyPageTemplate is separate: it reads the template in `dataDir`,
 * fills a folder of the caller's choice and keeps no manifest.
 */
#include "app_folder.h"

#include "errors.h"
#include "executable.h"
#include "file_io.h"
#include "generator.h"
#include "site_map.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <system_error>

namespace dendrix {

namespace {

namespace fs = std::filesystem;

// The template's parts that the per-user folder copies; Help/ and Lang/ are only read.
const char* const kCopiedFolders[] = {"out", "Projects"};

std::string WithSlash(std::string dir)
{
    // An empty `dir` becomes "/", the root, not the current folder.
    if (dir.empty() || dir.back() != '/') dir += '/';
    return dir;
}

bool IsDirectory(const std::string& path)
{
    // stat follows symbolic links, so a link to a folder counts as one; any failure counts as no
    // folder.
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// FNV-1a, 64 bits: it only has to tell a user's edit from the bytes we copied, not resist
// an adversary.
std::string Hash(const std::string& bytes)
{
    std::uint64_t h = 14695981039346656037ull;
    for (const char c : bytes) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    // Sixteen digits and the terminator. The zero padding keeps the width fixed, and ParseManifest
    // relies on it by expecting the space at index 16.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

using Manifest = std::map<std::string, std::string>;  // relative path -> hash

// One "<hash> <relative path>" per line; anything else is ignored, so a damaged manifest
// only makes files count as the user's.
Manifest ParseManifest(const std::string& text)
{
    Manifest manifest;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(pos, end - pos);
        // The first byte that is not a lower-case hex digit must be the space at index 16, and a
        // size above 17 leaves at least one byte of path. The "#" header lines fail this test.
        // When a path occurs twice, the later line wins.
        if (line.size() > 17 && line[16] == ' ' && line.find_first_not_of("0123456789abcdef") == 16)
            manifest[line.substr(17)] = line.substr(0, 16);
        pos = end + 1;
    }
    return manifest;
}

std::string ManifestText(const Manifest& manifest)
{
    std::string text =
        "# Hashes of the template files as last copied here; a file that still has its\n"
        "# hash is refreshed when the template changes, any other is left alone.\n";
    for (const auto& [path, hash] : manifest) text += hash + ' ' + path + '\n';
    return text;
}

// Regular files below `root`/`folder`, as paths relative to `root`, sorted.
std::vector<std::string> TemplateFiles(const std::string& root, const std::string& folder)
{
    std::vector<std::string> files;
    const fs::path base = fs::path(root) / folder;
    std::error_code ec;
    // A missing folder gives an empty list, not an error, so a template may lack one of the copied
    // folders.
    if (!fs::is_directory(base, ec)) return files;
    fs::recursive_directory_iterator it(base, fs::directory_options::follow_directory_symlink, ec);
    if (ec) throw Error("Cannot open folder " + base.string());
    for (; it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (ec) throw Error("Cannot open folder " + base.string());
        if (it->is_regular_file(ec)) files.push_back(fs::relative(it->path(), root).string());
    }
    // An increment that fails turns the iterator into the end iterator, so the loop stops before
    // its own check runs; this one catches that case.
    if (ec) throw Error("Cannot open folder " + base.string());
    std::sort(files.begin(), files.end());
    return files;
}

void MakeFolders(const std::string& path)
{
    std::error_code ec;
    fs::create_directories(path, ec);
    // The error code is ignored and the result tested instead, so a folder that already exists
    // passes.
    if (!IsDirectory(path)) throw Error("Cannot create folder " + path);
}

}  // namespace

AppFolder AppFolder::Portable(const std::string& dir)
{
    AppFolder folder;
    folder.dir = folder.dataDir = WithSlash(dir);
    return folder;
}

UserEnvironment UserEnvironment::Current()
{
    UserEnvironment user;
    if (const char* value = std::getenv("XDG_DATA_HOME")) user.xdgDataHome = value;
    // An empty HOME is treated like an unset one and falls through to the password database.
    if (const char* value = std::getenv("HOME"); value && *value) {
        user.home = value;
    } else if (const passwd* entry = ::getpwuid(::geteuid()); entry && entry->pw_dir) {
        user.home = entry->pw_dir;
    }
    return user;
}

AppFolder LocateAppFolder(const std::string& executableDir, const UserEnvironment& user)
{
    const std::string exeDir = WithSlash(executableDir);
    if (IsWritableFolder(exeDir) && IsWritableFolder(exeDir + "out"))
        return AppFolder::Portable(exeDir);

    AppFolder folder;
    folder.installed = true;
    // The path is normalized as text, without resolving links: "/usr/bin/" gives
    // "/usr/bin/../share/dendrix", then "/usr/share/dendrix/".
    const std::string shared = WithSlash(fs::path(exeDir + "../share/dendrix").lexically_normal().string());
    // A portable folder on a read-only medium serves as its own template.
    folder.dataDir = IsDirectory(shared + "out") || !IsDirectory(exeDir + "out") ? shared : exeDir;

    std::string base;
    // A relative XDG_DATA_HOME is passed over in favour of the home folder: "/home/u" leads to
    // "/home/u/.local/share/dendrix/".
    if (!user.xdgDataHome.empty() && user.xdgDataHome.front() == '/') {
        base = user.xdgDataHome;
    } else if (!user.home.empty()) {
        base = WithSlash(user.home) + ".local/share";
    } else {
        throw Error("Cannot find a folder for the user's data: neither XDG_DATA_HOME nor HOME is set");
    }
    folder.dir = WithSlash(base) + "dendrix/";
    return folder;
}

TemplateSync PrepareAppFolder(const AppFolder& folder)
{
    TemplateSync sync;
    if (!folder.installed) return sync;

    std::vector<std::string> files;
    for (const char* part : kCopiedFolders) {
        const std::vector<std::string> found = TemplateFiles(folder.dataDir, part);
        files.insert(files.end(), found.begin(), found.end());
    }
    // Reached only when neither copied folder holds a file. It comes before anything is created,
    // so a broken installation leaves no empty per-user folder behind.
    if (files.empty()) throw Error("Cannot find the program's files in " + folder.dataDir + "out");

    for (const char* part : kCopiedFolders) MakeFolders(folder.dir + part);

    const std::string manifestPath = folder.dir + kTemplateManifest;
    // Without a manifest nothing counts as our copy: existing files that differ from the template
    // are kept, and those equal to it are recorded again.
    const Manifest recorded = IsDirectory(manifestPath) || ::access(manifestPath.c_str(), F_OK) != 0
                                  ? Manifest()
                                  : ParseManifest(ReadFileBytes(manifestPath));
    // `recorded` stays as loaded, for the comparisons and for the change test at the end. Entries
    // of files no longer in the template are carried over.
    Manifest manifest = recorded;

    for (const std::string& relative : files) {
        const std::string target = folder.dir + relative;
        const std::string bytes = ReadFileBytes(folder.dataDir + relative);
        const std::string hash = Hash(bytes);

        struct stat st;
        // lstat does not follow links, so a dangling link counts as something the user put there
        // and is not treated as a missing file.
        if (::lstat(target.c_str(), &st) != 0) {
            MakeFolders(fs::path(target).parent_path().string());
            if (WriteNewFile(target, bytes)) {
                manifest[relative] = hash;
                sync.copied.push_back(relative);
            } else {
                sync.kept.push_back(relative);  // the user's, created while we looked
            }
            continue;
        }
        std::string current;
        // Only a failure to read the user's file is caught here; a template file that cannot be
        // read ends the whole run.
        try {
            current = Hash(ReadFileBytes(target));
        } catch (const Error&) {
            sync.kept.push_back(relative);  // whatever the user put there, it is not ours to read
            continue;
        }
        // Equal bytes are recorded whoever wrote them, so a later template change will refresh the
        // file. This also picks up files copied by a run that failed before it saved the manifest.
        if (current == hash) {
            manifest[relative] = hash;
            continue;
        }
        // With A recorded, A on disk and B in the template, the file becomes B and B is recorded.
        // With C on disk it stays, and so does the entry A: if the user puts A back, refreshing
        // resumes.
        const auto last = recorded.find(relative);
        if (last != recorded.end() && last->second == current) {
            WriteFileAtomic(target, bytes);
            manifest[relative] = hash;
            sync.refreshed.push_back(relative);
        } else {
            sync.kept.push_back(relative);
        }
    }

    // Saved last, so it records only writes that succeeded, and only if something changed, so an
    // ordinary start does not rewrite it.
    if (manifest != recorded) WriteFileAtomic(manifestPath, ManifestText(manifest));
    return sync;
}

std::vector<std::string> CopyPageTemplate(const AppFolder& app, const std::string& folder)
{
    const std::string_view built[] = {kScriptFileName, kStyleSheetFileName, kSiteMapFileName};
    std::vector<std::string> copied;
    for (const std::string& relative : TemplateFiles(app.dataDir, "out")) {
        // "out/img/a.png" becomes "img/a.png". The names in `built` are compared with this whole
        // path, so a file of the same name in a subfolder is still copied.
        const fs::path inOut = fs::path(relative).lexically_relative("out");
        bool skip = std::find(std::begin(built), std::end(built), inOut.string()) != std::end(built);
        // Each part of the path is tested, so a hidden folder excludes everything below it.
        for (const fs::path& part : inOut) skip = skip || part.string().front() == '.';
        if (skip) continue;
        const std::string target = (fs::path(folder) / inOut).string();
        MakeFolders(fs::path(target).parent_path().string());
        if (WriteNewFile(target, ReadFileBytes(app.dataDir + relative))) copied.push_back(inOut.string());
    }
    return copied;
}

AppFolder OpenAppFolder()
{
    AppFolder folder = LocateAppFolder(RunningExecutableDir(), UserEnvironment::Current());
    PrepareAppFolder(folder);
    return folder;
}

}  // namespace dendrix
