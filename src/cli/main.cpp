// dendrix-cli: the headless tool. Each subcommand is one entry of kCommands below.
#include "app_folder.h"
#include "errors.h"
#include "generator.h"
#include "messages.h"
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

int Fail(std::string_view message)
{
    std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
    return 1;
}

/// Reads a project; on a refusal reports it and returns false. `stamp` receives what a save
/// over the same file must still find there.
bool Load(const std::string& path, dendrix::Project& project, dendrix::FileStamp* stamp = nullptr)
{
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
    return false;
}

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
    const bool ontoInput = std::filesystem::equivalent(args[0], args[1], ec);
    std::optional<dendrix::ProjectLock> lock;
    if (ontoInput) lock.emplace(args[1]);
    dendrix::Project project;
    dendrix::FileStamp stamp;
    if (!Load(args[0], project, &stamp)) return 1;
    if (project.tree.empty()) return Fail(dendrix::messages::NoItemsToSave);
    if (ontoInput)
        dendrix::SaveProjectFile(args[1], project.tree, project.settings, stamp);
    else
        dendrix::SaveProjectFile(args[1], project.tree, project.settings);
    return 0;
}

int Build(const Args& args)
{
    if (args.size() == 2 || (args.size() == 3 && args[1] != "--out")) return kWrongArguments;
    dendrix::Project project;
    if (!Load(args[0], project)) return 1;
    // The editor's out folder; in an installed program that is the user's copy, made on first use.
    const std::string outDir = args.size() == 3 ? args[2] : dendrix::OpenAppFolder().outDir();
    if (dendrix::BuildOutput(project.tree, project.settings, outDir) == dendrix::BuildStatus::EmptyTree)
        return Fail(dendrix::messages::NoItemsToBuild);
    return 0;
}

int Import(const Args& args)
{
    const bool outputFirst = args[0] == "-o";
    if (!outputFirst && args[1] != "-o") return kWrongArguments;
    const std::string& source = outputFirst ? args[2] : args[0];
    const std::string& projectFile = outputFirst ? args[1] : args[2];
    const std::string linkBase = std::filesystem::absolute(projectFile).parent_path().string();
    const dendrix::NodeTree tree = dendrix::ImportSite(source, linkBase);
    dendrix::SaveProjectFile(projectFile, tree, dendrix::ProjectSettings());
    return 0;
}

/// Shows or sets the web options a project carries beyond the editor's first ones.
int Options(const Args& args)
{
    std::optional<bool> remember;
    std::optional<std::optional<dendrix::TColor>> highlight;
    std::optional<dendrix::Theme> theme;
    std::optional<std::string> output;
    for (std::size_t i = 1; i < args.size(); i += 2) {
        if (i + 1 >= args.size()) return kWrongArguments;
        const std::string& value = args[i + 1];
        if (args[i] == "--remember-folders" && (value == "yes" || value == "no")) {
            remember = value == "yes";
        } else if (args[i] == "--highlight" && value == "none") {
            highlight.emplace(std::nullopt);
        } else if (args[i] == "--highlight" && value.size() == 7 && value[0] == '#') {
            highlight.emplace(dendrix::HtmlToColor(value));
        } else if (args[i] == "--theme" && (value == "modern" || value == "classic")) {
            theme = value == "modern" ? dendrix::Theme::Modern : dendrix::Theme::Classic;
        } else if (args[i] == "--output" && !value.empty()) {
            output = value == "none" ? std::string() : value;
        } else {
            return kWrongArguments;
        }
    }
    const std::string& path = args[0];
    dendrix::Project project;
    if (!remember && !highlight && !theme && !output) {
        if (!Load(path, project)) return 1;
        const dendrix::ProjectSettings& s = project.settings;
        const std::string& folder = s.web.OutputFolder;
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
    dendrix::FileStamp stamp;
    if (!Load(path, project, &stamp)) return 1;
    dendrix::ProjectSettings& s = project.settings;
    if (remember) s.options.RememberFolders = *remember;
    if (highlight) s.style.HighlightColor = *highlight;
    if (theme) s.web.theme = *theme;
    if (output) s.web.OutputFolder = *output;
    // A value given here replaces whatever a newer program kept under the same key.
    for (const auto& [given, key] : {std::pair{remember.has_value(), dendrix::kRememberFoldersKey},
                                     {highlight.has_value(), dendrix::kHighlightKey},
                                     {theme.has_value(), dendrix::kThemeKey},
                                     {output.has_value(), dendrix::kOutputKey}})
        if (given) dendrix::DropKeptWebLines(s, key);
    if (project.tree.empty()) return Fail(dendrix::messages::NoItemsToSave);
    dendrix::SaveProjectFile(path, project.tree, s, stamp);
    return 0;
}

struct Command {
    const char* name;
    const char* synopsis;  // arguments as shown in the usage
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
     "editor's out folder: beside this program when that folder is writable, otherwise the\n"
     "user's copy in\n"
     "$XDG_DATA_HOME/dendrix/out (~/.local/share/dendrix/out), made from the installed one.\n"
     "Errors are reported on stderr (exit status 1)."},
    {"import", "SOURCE -o PROJECT", 3, 3, Import,
     "Writes a new project PROJECT from an existing site. SOURCE is either a folder, whose\n"
     ".html and .htm pages become documents (captioned with their titles, linked relative to\n"
     "PROJECT's folder) and whose subfolders become folders, or a sitemap.xml, whose URLs\n"
     "become documents grouped into folders by path. Nothing is written when a page or the\n"
     "sitemap cannot be read, or PROJECT cannot be replaced (exit status 1)."},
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

void Usage(std::FILE* out)
{
    std::fprintf(out,
                 "Usage: dendrix-cli COMMAND ARGS...\n\nHeadless tool for Dendrix project files (.dnx).\n\n");
    for (const Command& c : kCommands) {
        std::string text = c.description;
        for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
            text.insert(at + 1, "      ");
        std::fprintf(out, "  dendrix-cli %s %s\n      %s\n\n", c.name, c.synopsis, text.c_str());
    }
    std::fprintf(out, "  dendrix-cli --help\n      Shows this text.\n");
}

/// Runs a command; a failure is reported as the editor's error box shows it.
int Run(const Command& c, const Args& args)
{
    if (args.size() < c.minArgs || args.size() > c.maxArgs) return kWrongArguments;
    try {
        return c.run(args);
    } catch (const std::exception& e) {
        return Fail(dendrix::ErrorBoxText(e.what()));
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        Usage(stdout);
        return 0;
    }
    if (argc >= 2) {
        const Args args(argv + 2, argv + argc);
        for (const Command& c : kCommands) {
            if (std::strcmp(argv[1], c.name) != 0) continue;
            const int status = Run(c, args);
            if (status != kWrongArguments) return status;
            std::fprintf(stderr, "Usage: dendrix-cli %s %s\n", c.name, c.synopsis);
            return 2;
        }
        std::fprintf(stderr, "dendrix-cli: unknown command '%s'\n\n", argv[1]);
    }
    Usage(stderr);
    return 2;
}
