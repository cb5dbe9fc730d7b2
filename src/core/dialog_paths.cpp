/*
 * Works out project paths from typed names and the folder in which a file dialog starts. The path
 * functions look only at the name, except that opening also checks which files exist. The start
 * folder is the first usable one of the last used folder, the documents folder from the user-dirs
 * file or the environment, and places under home. DocumentsEnvironment carries the environment
 * values, so the lookups themselves read no variables.
 */
#include "dialog_paths.h"

#include "ascii.h"

#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string_view>

namespace dendrix {

namespace {

namespace fs = std::filesystem;

bool IsFile(const std::string& path)
{
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    // Anything that exists and is not a folder passes, not only regular files; a path that cannot
    // be examined does not.
    return !ec && fs::exists(status) && !fs::is_directory(status);
}

bool IsFolder(const std::string& path)
{
    std::error_code ec;
    return !path.empty() && fs::is_directory(path, ec);
}

std::string_view FileName(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool HasProjectExtension(std::string_view path)
{
    constexpr std::string_view kExtension = ".dnx";
    // Without this check the subtraction below would wrap around for names shorter than the
    // extension.
    if (path.size() < kExtension.size()) return false;
    const std::string_view tail = path.substr(path.size() - kExtension.size());
    for (std::size_t i = 0; i < tail.size(); ++i)
        if (AsciiLower(tail[i]) != kExtension[i]) return false;
    return true;
}

std::string EnvText(const char* name)
{
    const char* value = ::getenv(name);
    return value ? value : "";
}

/// The value of `key` in a user-dirs.dirs file: the shell assignment KEY="VALUE" that
/// xdg-user-dirs writes, with "$HOME" the only expansion.
std::string UserDirsValue(const std::string& file, std::string_view key, const std::string& home)
{
    // A file that cannot be opened yields no lines, so the result is empty and the caller falls
    // back.
    std::ifstream in(file, std::ios::binary);
    std::string line, found;
    while (std::getline(in, line)) {
        std::string_view rest(line);
        while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
        if (rest.substr(0, key.size()) != key) continue;
        rest.remove_prefix(key.size());
        // The quote must follow the equals sign directly. This also rejects longer keys that
        // merely begin with `key`.
        if (rest.substr(0, 2) != "=\"") continue;
        rest.remove_prefix(2);
        std::string value;
        bool closed = false;
        for (std::size_t i = 0; i < rest.size(); ++i) {
            // A backslash makes the next byte literal, so an escaped quote does not end the value.
            if (rest[i] == '\\' && i + 1 < rest.size()) {
                value += rest[++i];
            } else if (rest[i] == '"') {
                closed = true;
                break;
            } else {
                value += rest[i];
            }
        }
        if (!closed) continue;
        // Expanded only as a whole first component: with home "/home/u", "$HOME/Docs" becomes
        // "/home/u/Docs", while "$HOMEX/Docs" stays as it is and is then dropped for not being
        // absolute.
        for (std::string_view var : {"$HOME", "${HOME}"}) {
            if (value.compare(0, var.size(), var) == 0 &&
                (value.size() == var.size() || value[var.size()] == '/')) {
                value = home + value.substr(var.size());
                break;
            }
        }
        // Later lines win, as when the shell reads the file.
        if (!value.empty() && value.front() == '/') found = value;
    }
    return found;
}

}  // namespace

std::string OpenedProjectPath(const std::string& typed)
{
    // An existing file wins as typed, even without the extension. Otherwise "site" becomes
    // "site.dnx" only if that file exists, so a failed open still shows the name the user typed.
    if (IsFile(typed) || HasProjectExtension(typed)) return typed;
    const std::string withExtension = typed + ".dnx";
    return IsFile(withExtension) ? withExtension : typed;
}

std::string SavedProjectPath(const std::string& typed)
{
    const std::string_view name = FileName(typed);
    // Empty text or a path ending in "/" has no name to extend.
    if (name.empty()) return typed;
    const std::size_t dot = name.rfind('.');
    // Any extension the user gave is kept, as in "site.txt". A dot in front does not start one, so
    // ".site" becomes ".site.dnx".
    if (dot != std::string_view::npos && dot > 0 && dot + 1 < name.size()) return typed;
    if (dot != std::string_view::npos && dot > 0) return typed + "dnx";  // "site." → "site.dnx"
    return typed + ".dnx";
}

DocumentsEnvironment DocumentsEnvironment::Current()
{
    DocumentsEnvironment env;
    env.home = EnvText("HOME");
    if (env.home.empty()) {
        if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) env.home = entry->pw_dir;
    }
    env.xdgConfigHome = EnvText("XDG_CONFIG_HOME");
    env.xdgDocumentsDir = EnvText("XDG_DOCUMENTS_DIR");
    return env;
}

std::string XdgDocumentsFolder(const DocumentsEnvironment& env)
{
    std::string config = env.xdgConfigHome;
    // A relative XDG_CONFIG_HOME is treated as unset.
    if (config.empty() || config.front() != '/') {
        if (env.home.empty()) return "";
        config = env.home + "/.config";
    }
    std::string folder = UserDirsValue(config + "/user-dirs.dirs", "XDG_DOCUMENTS_DIR", env.home);
    // The file takes precedence; the variable counts only when the file gives no absolute path.
    if (folder.empty() && !env.xdgDocumentsDir.empty() && env.xdgDocumentsDir.front() == '/')
        folder = env.xdgDocumentsDir;
    return folder;
}

std::string DialogStartFolder(const std::string& lastUsed, const DocumentsEnvironment& env)
{
    if (IsFolder(lastUsed)) return lastUsed;
    const std::string documents = XdgDocumentsFolder(env);
    if (IsFolder(documents)) return documents;
    if (env.home.empty()) return "";
    if (IsFolder(env.home + "/Documents")) return env.home + "/Documents";
    // Home is returned without checking that it exists, as the last resort.
    return env.home;
}

}  // namespace dendrix
