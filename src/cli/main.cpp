// dendrix-cli: the headless tool. Each subcommand is one entry of kCommands below.
#include "app_folder.h"
#include "errors.h"
#include "executable.h"
#include "generator.h"
#include "messages.h"
#include "output_folder.h"
#include "project_file.h"
#include "site_import.h"
#include "styles.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>
#include <string>
#include <vector>

namespace {

using Args = std::vector<std::string>;

/// What a command returns when its arguments do not fit its synopsis; main shows the usage.
constexpr int kWrongArguments = -1;

// Returns the exit status of a failed command, so that a caller can report and leave in one
// statement.
int Fail(std::string_view message)
{
    // A string_view need not end in a null byte, so its length is passed as the precision.
    std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
    return 1;
}

/// Reads a project; on a refusal reports it and returns false. `stamp` receives what a save
/// over the same file must still find there.
bool Load(const std::string& path, dendrix::Project& project, dendrix::FileStamp* stamp = nullptr)
{
    // The two refusals are reported here, so callers only return 1. An exception from the reader
    // passes through and is reported by Run.
    switch (dendrix::LoadProjectFile(path, project, nullptr, stamp)) {
        case dendrix::ReadStatus::Ok:
            return true;
        case dendrix::ReadStatus::NotAProject:
            Fail(dendrix::messages::NotProjectFile);
            return false;
        case dendrix::ReadStatus::NewerVersion:
            Fail(dendrix::messages::NewerVersion);
            return false;
    }
    // Reached only for a status that is none of the three above.
    return false;
}

// args[0] exists because Run has checked the count against the command's entry; the other commands
// rely on this too.
int Check(const Args& args)
{
    dendrix::Project project;
    if (!Load(args[0], project)) return 1;
    std::printf("%zu\n", project.tree.count());
    return 0;
}

int Resave(const Args& args)
{
    // Onto its input, the read and the save are one edit of that file: another writer waits
    // for it, and one that does not wait is found out by the stamp.
    std::error_code ec;
    // Compares the files themselves, not their names, so "a.dnx" and "./a.dnx" count as one. With
    // `ec` an OUT that does not exist yet gives false instead of an exception.
    const bool ontoInput = std::filesystem::equivalent(args[0], args[1], ec);
    std::optional<dendrix::ProjectLock> lock;
    // Taken before the project is read and held until the function returns, so it covers the save
    // as well.
    if (ontoInput) lock.emplace(args[1]);
    dendrix::Project project;
    dendrix::FileStamp stamp;
    if (!Load(args[0], project, &stamp)) return 1;
    // Leaves before anything is written, so an existing OUT keeps its content.
    if (project.tree.empty()) return Fail(dendrix::messages::NoItemsToSave);
    // The stamp describes IN, so it can be checked only when OUT is that same file.
    if (ontoInput)
        dendrix::SaveProjectFile(args[1], project.tree, project.settings, stamp);
    else
        dendrix::SaveProjectFile(args[1], project.tree, project.settings);
    return 0;
}

// Has two ways: with --out the output goes into exactly that folder, without it the project's
// settings and the application folder decide.
int Build(const Args& args)
{
    // Run lets one to three arguments through. Two never fit, as --out would lack its folder or a
    // stray word follows the project.
    if (args.size() == 2 || (args.size() == 3 && args[1] != "--out")) return kWrongArguments;
    const std::string& projectFile = args[0];
    dendrix::Project project;
    if (args.size() == 3) {
        // A set that a killed build left half in place is completed even when this project fails.
        dendrix::RecoverOutput(args[2]);
        if (!Load(projectFile, project)) return 1;
        if (dendrix::BuildOutput(project.tree, project.settings, args[2]) == dendrix::BuildStatus::EmptyTree)
            return Fail(dendrix::messages::NoItemsToBuild);
        return 0;
    }
    if (!Load(projectFile, project)) return 1;
    // The project's own folder, or the editor's out folder; in an installed program that is
    // the user's copy, made on first use.
    const bool own = dendrix::HasOwnOutputFolder(projectFile, project.settings.web);
    // Only a project without a folder of its own needs the editor's folder opened for use; for the
    // other it is enough to locate it.
    const dendrix::AppFolder app =
        own ? dendrix::LocateAppFolder(dendrix::RunningExecutableDir(), dendrix::UserEnvironment::Current())
            : dendrix::OpenAppFolder();
    // Here the recovery has to follow Load, since the folder is known only from the project's
    // settings. It precedes the build, which writes to the same place.
    dendrix::RecoverOutput(dendrix::ProjectOutputFolder(projectFile, project.settings.web, app));
    if (dendrix::BuildProject(project.tree, project.settings, projectFile, app) == dendrix::BuildStatus::EmptyTree)
        return Fail(dendrix::messages::NoItemsToBuild);
    return 0;
}

/// Writes a project from a site, or brings one made that way up to date; prints what it
/// cleaned, left out, added and found gone.
int Import(const Args& args)
{
    std::string source, projectFile;
    bool update = false, prune = false;
    dendrix::ImportOptions options;
    // An option that takes a value steps `i` over it. An option whose value is missing or not
    // accepted matches no branch and ends in the last one, which refuses the whole command.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        // Taken only while no project is named, so -o and --update exclude each other and neither
        // can be repeated.
        if ((a == "-o" || a == "--update") && hasValue && projectFile.empty()) {
            update = a == "--update";
            projectFile = args[++i];
        } else if (a == "--prune") {
            prune = true;
        } else if (a == "--keep-titles") {
            options.keepTitles = true;
        } else if (a == "--order" && hasValue && (args[i + 1] == "name" || args[i + 1] == "links")) {
            options.order = args[++i] == "name" ? dendrix::ImportOptions::Order::Name
                                                : dendrix::ImportOptions::Order::Links;
        } else if (a == "--depth" && hasValue && !args[i + 1].empty() && args[i + 1].size() <= 4 &&
                   args[i + 1].find_first_not_of("0123456789") == std::string::npos) {
            // At most four characters, all digits, reach this line, so stoi can neither throw nor
            // overflow: "0012" gives 12, while "-1", "12a" and "10000" are refused.
            options.maxDepth = std::stoi(args[++i]);
        } else if (source.empty() && !a.empty() && a[0] != '-') {
            // The first word without a leading dash is the source; a second one is refused.
            source = a;
        } else {
            return kWrongArguments;
        }
    }
    // --prune acts on entries already in a project, so it needs --update.
    if (source.empty() || projectFile.empty() || (prune && !update)) return kWrongArguments;

    // The site is read and the project written as one edit: another writer of the project
    // waits, and one that changed the file before us makes this import refuse to save.
    const dendrix::ProjectLock lock(projectFile);
    dendrix::Project project;
    // Taken under the lock and before the site is read, so the save is checked against the file as
    // it was at the start. For an update, Load is given the same stamp to fill.
    dendrix::FileStamp stamp = dendrix::StampOfFile(projectFile);
    if (update && !Load(projectFile, project, &stamp)) return 1;
    // Made absolute first, because a bare "site.dnx" has an empty parent path; this way it gives
    // the current folder.
    const std::string linkBase = std::filesystem::absolute(projectFile).parent_path().string();
    dendrix::ImportResult site = dendrix::ImportSite(source, linkBase, options);
    // Warnings go to stderr, apart from the report on stdout, and come before the save, so they
    // are seen even if saving fails.
    for (const std::string& line : site.report.warnings) std::fprintf(stderr, "warning: %s\n", line.c_str());
    if (!update) {
        // Only a new project gets the default output folder; an update saves the settings it
        // loaded.
        site.settings.web.OutputFolder = dendrix::DefaultOutputFolder(projectFile);
        dendrix::SaveProjectFile(projectFile, site.tree, site.settings, stamp);
        for (const std::string& line : site.report.cleaned) std::printf("%s\n", line.c_str());
        return 0;
    }
    // Merges the site into the loaded tree, which is the one saved next. The report it returns
    // supplies the counts and names printed below.
    const dendrix::UpdateReport changes = dendrix::UpdateImportedTree(project.tree, site, prune);
    dendrix::SaveProjectFile(projectFile, project.tree, project.settings, stamp);
    // The report follows the save, so a save that throws prints none of these lines.
    for (const std::string& line : site.report.cleaned) std::printf("%s\n", line.c_str());
    // Only 1 takes the singular: "added 1 page", but "added 0 pages".
    std::printf("added %zu page%s\n", changes.added, changes.added == 1 ? "" : "s");
    for (const std::string& entry : changes.removed) std::printf("gone: %s\n", entry.c_str());
    if (!changes.removed.empty()) {
        const std::size_t n = changes.removed.size();
        if (prune)
            std::printf("took out %zu entr%s\n", n, n == 1 ? "y" : "ies");
        else
            std::printf("marked %zu entr%s '%s' (--prune takes them out)\n", n, n == 1 ? "y" : "ies",
                        dendrix::kRemovedMark);
    }
    return 0;
}

/// Shows or sets the web options a project carries beyond the editor's first ones.
int Options(const Args& args)
{
    // Each optional stays empty unless its option was given, which tells "leave as it is" from any
    // value, "no" included.
    std::optional<bool> remember;
    // The outer optional tells whether --highlight was given, the inner one whether it names a
    // color or "none".
    std::optional<std::optional<dendrix::TColor>> highlight;
    std::optional<dendrix::Theme> theme;
    std::optional<std::string> output;
    // args[0] is the project and name and value pairs follow, hence the start at 1 and the step of
    // 2. The limit of 9 arguments is the project and four pairs. A repeated option keeps its last
    // value.
    for (std::size_t i = 1; i < args.size(); i += 2) {
        if (i + 1 >= args.size()) return kWrongArguments;
        const std::string& value = args[i + 1];
        if (args[i] == "--remember-folders" && (value == "yes" || value == "no")) {
            remember = value == "yes";
        } else if (args[i] == "--highlight" && value == "none") {
            // Sets the outer optional to hold an empty inner one. Assigning std::nullopt would
            // clear the outer one instead, as if the option had not been given.
            highlight.emplace(std::nullopt);
        } else if (args[i] == "--highlight" && value.size() == 7 && value[0] == '#') {
            highlight.emplace(dendrix::HtmlToColor(value));
        } else if (args[i] == "--theme" && (value == "modern" || value == "classic")) {
            theme = value == "modern" ? dendrix::Theme::Modern : dendrix::Theme::Classic;
        } else if (args[i] == "--output" && !value.empty()) {
            // No folder is kept as an empty string, which is shown as "none" again below.
            output = value == "none" ? std::string() : value;
        } else {
            return kWrongArguments;
        }
    }
    const std::string& path = args[0];
    dendrix::Project project;
    // Without any option the settings are only shown; nothing is written, so no lock is taken.
    if (!remember && !highlight && !theme && !output) {
        if (!Load(path, project)) return 1;
        const dendrix::ProjectSettings& s = project.settings;
        const std::string& folder = s.web.OutputFolder;
        // The string made by ColorToHtml lives until the end of this statement, so its c_str() is
        // still valid while printf reads it.
        std::printf("remember-folders: %s\nhighlight: %s\ntheme: %s\noutput: %s\n",
                    s.options.RememberFolders ? "yes" : "no",
                    s.style.HighlightColor ? dendrix::ColorToHtml(*s.style.HighlightColor).c_str() : "none",
                    s.web.theme == dendrix::Theme::Modern ? "modern" : "classic",
                    folder.empty() ? "none" : folder.c_str());
        return 0;
    }
    // Read, change and save as one edit: a second edit of the same file waits and then builds
    // on this one instead of overwriting it.
    const dendrix::ProjectLock lock(path);
    // Filled by Load and handed to the save, which can then tell whether the file is still the one
    // that was read.
    dendrix::FileStamp stamp;
    if (!Load(path, project, &stamp)) return 1;
    dendrix::ProjectSettings& s = project.settings;
    if (remember) s.options.RememberFolders = *remember;
    // The assigned value is itself optional, so "none" removes the color.
    if (highlight) s.style.HighlightColor = *highlight;
    if (theme) s.web.theme = *theme;
    if (output) s.web.OutputFolder = *output;
    // A value given here replaces whatever a newer program kept under the same key.
    for (const auto& [given, key] : {std::pair{remember.has_value(), dendrix::kRememberFoldersKey},
                                     {highlight.has_value(), dendrix::kHighlightKey},
                                     {theme.has_value(), dendrix::kThemeKey},
                                     {output.has_value(), dendrix::kOutputKey}})
        if (given) dendrix::DropKeptWebLines(s, key);
    // The changes so far are in memory only, so the file stays as it was.
    if (project.tree.empty()) return Fail(dendrix::messages::NoItemsToSave);
    dendrix::SaveProjectFile(path, project.tree, s, stamp);
    return 0;
}

// One subcommand. Run calls `run` only with a count from minArgs to maxArgs, and the function
// returns an exit status or kWrongArguments when the arguments still do not fit.
struct Command {
    const char* name;
    const char* synopsis;  // arguments as shown in the usage
    // Counts the words after the command's name, options and their values each as one.
    std::size_t minArgs;
    std::size_t maxArgs;
    int (*run)(const Args& args);
    const char* description;
};

// Add new subcommands here; usage, argument checks and error reporting come with the entry.
const Command kCommands[] = {
    {"check", "FILE", 1, 1, Check,
     "Reads the project FILE and prints its number of items. A file that is not a project,\n"
     "is of a newer version or cannot be read is reported on stderr (exit status 1)."},
    {"resave", "IN OUT", 2, 2, Resave,
     "Reads the project IN and writes it to OUT. Nothing is written when IN cannot be read,\n"
     "its tree is empty or OUT cannot be replaced, nor when OUT is IN and another program\n"
     "has changed it meanwhile (exit status 1)."},
    {"build", "PROJECT [--out DIR]", 1, 3, Build,
     "Builds the project as the editor's Build button does: writes Ramulet.js,\n"
     "Ramuletstyle.css and Ramuletmap.html into DIR, which must exist. By default into the\n"
     "project's output folder (relative to PROJECT; made, with the page and its images, on\n"
     "its first build), or for a project without one into the editor's out folder: beside\n"
     "this program when that folder is writable, otherwise the user's copy in\n"
     "$XDG_DATA_HOME/dendrix/out (~/.local/share/dendrix/out), made from the installed one.\n"
     "Builds into one folder take turns; the three files change together. Errors are\n"
     "reported on stderr (exit status 1)."},
    {"import", "SOURCE (-o PROJECT | --update PROJECT [--prune]) [--keep-titles] [--order name|links] [--depth N]",
     3, 10, Import,
     "Writes a new project PROJECT from an existing site. SOURCE is either a folder, whose\n"
     ".html and .htm pages become documents (captioned with their titles, linked relative to\n"
     "PROJECT's folder) and whose subfolders become folders captioned and linked by their\n"
     "index page, or a sitemap.xml, whose http and https URLs become documents grouped into\n"
     "folders by path (others are left out with a warning). A prefix or suffix most titles\n"
     "share is dropped (--keep-titles keeps it); what was dropped is printed. Entries come in\n"
     "the order their folder's index page (or the sitemap) lists them, then by name\n"
     "(--order name: by name only); --depth N merges folders deeper than N levels into\n"
     "their ancestor. --update reads PROJECT, adds the site's new pages, keeps the author's\n"
     "captions, icons, targets and order, and marks entries whose page is gone with\n"
     "'[removed] ' (--prune takes them out), listing them. Nothing is written when a page,\n"
     "a folder or the sitemap cannot be read, or PROJECT cannot be replaced (exit status 1)."},
    {"options",
     "PROJECT [--remember-folders yes|no] [--highlight #RRGGBB|none] [--theme modern|classic] "
     "[--output DIR|none]",
     1, 9, Options,
     "Shows the web options of the project, or sets them and saves the project in place:\n"
     "whether the tree keeps a visitor's open folders across pages, the background of the\n"
     "current page's caption, the menu's look (classic: the original pictures and rows;\n"
     "modern: its own icons and palette), and the folder a build writes into (relative to\n"
     "PROJECT's folder; none: the editor's out folder). Edits of one project wait for each\n"
     "other; one that finds the file changed by another program saves nothing. Errors are\n"
     "reported on stderr (exit status 1)."},
};

// Writes to stdout when help was asked for and to stderr when the command line was wrong, so the
// text does not mix with a command's output.
void Usage(std::FILE* out)
{
    std::fprintf(out,
                 "Usage: dendrix-cli COMMAND ARGS...\n\nHeadless tool for Dendrix project files (.dnx).\n\n");
    for (const Command& c : kCommands) {
        std::string text = c.description;
        // Indents each line after the first; the format below indents that one. "a\nb" becomes
        // "a\n      b". The search goes on behind the line break just handled, and the added
        // spaces hold no new one, so the loop ends.
        for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
            text.insert(at + 1, "      ");
        std::fprintf(out, "  dendrix-cli %s %s\n      %s\n\n", c.name, c.synopsis, text.c_str());
    }
    std::fprintf(out, "  dendrix-cli --help\n      Shows this text.\n");
}

/// Runs a command; a failure is reported as the editor's error box shows it.
int Run(const Command& c, const Args& args)
{
    // Checked before the call because the commands read args[0], and some args[1], without
    // looking.
    if (args.size() < c.minArgs || args.size() > c.maxArgs) return kWrongArguments;
    try {
        // Errors thrown while reading, locking or saving end here with status 1. Locks and other
        // locals of the command are released on the way out.
        return c.run(args);
    } catch (const std::exception& e) {
        return Fail(dendrix::ErrorBoxText(e.what()));
    }
}

}  // namespace

// Exit status 0 means done, 1 that the command failed and 2 that the command line was wrong.
int main(int argc, char** argv)
{
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        Usage(stdout);
        return 0;
    }
    if (argc >= 2) {
        // Leaves out the program and the command's name; with argc of 2 the list is empty.
        const Args args(argv + 2, argv + argc);
        for (const Command& c : kCommands) {
            if (std::strcmp(argv[1], c.name) != 0) continue;
            const int status = Run(c, args);
            // kWrongArguments is for internal use and never becomes the exit status; it turns into
            // the command's synopsis and status 2.
            if (status != kWrongArguments) return status;
            std::fprintf(stderr, "Usage: dendrix-cli %s %s\n", c.name, c.synopsis);
            return 2;
        }
        // Reached when no name matched exactly. The full usage follows, as it does for a call
        // without a command.
        std::fprintf(stderr, "dendrix-cli: unknown command '%s'\n\n", argv[1]);
    }
    Usage(stderr);
    return 2;
}
