#include "project_file.h"

#include "byte_sink.h"
#include "errors.h"
#include "field_rules.h"
#include "file_io.h"
#include "folder_lock.h"
#include "integer.h"
#include "line_reader.h"
#include "styles.h"

#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace dendrix {

namespace {

constexpr std::string_view kUseTextLinks = "Use_TextLinks";
constexpr std::string_view kNoTextLinks = "NO_TextLinks";
constexpr std::string_view kAutoCloseYes = "AUTO_CLOSE_YES";
constexpr std::string_view kAutoCloseNo = "AUTO_CLOSE_NO";
constexpr std::string_view kRememberYes = "REMEMBER_FOLDERS_YES";
constexpr std::string_view kRememberNo = "REMEMBER_FOLDERS_NO";
constexpr std::string_view kCrLf = "\r\n";
/// kProjectVersion as a number; files below it have no auto-close line.
constexpr std::int32_t kVersion = 2000;

std::string TooLarge()
{
    return "The project file is larger than 4 GiB, more than the editor can hold";
}

// ---------------------------------------------------------------------------------------
// The layout: the checks, the reader and the writer all walk these tables.

/// What a section's lines hold.
enum class Content {
    Tree,     ///< one line per node: TABs for its depth, then its caption
    Kinds,    ///< one line per node: "2" for a document, "0" for a folder
    Texts,    ///< one line per node: one text of its record
    Options,  ///< the fixed lines of kOptionLines
    Web,      ///< key=value lines of kWebKeys, and lines kept from newer programs
};

struct Section {
    std::string_view marker;  ///< the line before its first line; the tree follows the version
    Content content;
    RecordField field;        ///< the text of a Texts section
    std::string_view end;     ///< the line after its last line
    const char* name;         ///< for messages
};

/// The sections in file order; each one ends with the next one's marker.
constexpr Section kSections[] = {
    {{}, Content::Tree, {}, kKindMarker, "the tree"},
    {kKindMarker, Content::Kinds, {}, kLinkMarker, "the kinds"},
    {kLinkMarker, Content::Texts, RecordField::Link, kTargetMarker, "the links"},
    {kTargetMarker, Content::Texts, RecordField::Target, kStateMarker, "the targets"},
    {kStateMarker, Content::Texts, RecordField::OpenState, kOptionMarker, "the open states"},
    {kOptionMarker, Content::Options, {}, kImageMarker, "the options"},
    {kImageMarker, Content::Texts, RecordField::ImageName, kEndMarker, "the image names"},
};
/// After the end marker, written only when there is something to keep in it.
constexpr Section kWebSection{kWebMarker, Content::Web, {}, kWebEndMarker, "the web options"};

constexpr bool EachSectionEndsWithTheNextMarker()
{
    for (std::size_t i = 0; i + 1 < std::size(kSections); ++i)
        if (kSections[i].end != kSections[i + 1].marker) return false;
    return true;
}
static_assert(EachSectionEndsWithTheNextMarker(), "a section must end where the next one begins");

/// The section holding a record text.
constexpr const Section& SectionOf(RecordField field)
{
    for (const Section& s : kSections)
        if (s.content == Content::Texts && s.field == field) return s;
    return kSections[0];
}

/// One line of the option block.
struct OptionLine {
    std::int32_t since;  ///< the first version that has it
    std::string (*write)(const ProjectSettings&);
    void (*read)(std::string_view line, ProjectSettings&);
};

template <TColor StyleSettings::*Color>
std::string WriteColor(const ProjectSettings& s)
{
    return ColorToHtml(s.style.*Color);
}
template <TColor StyleSettings::*Color>
void ReadColor(std::string_view line, ProjectSettings& s)
{
    s.style.*Color = HtmlToColor(line);
}
template <std::int32_t StyleSettings::*Decoration>
std::string WriteDecoration(const ProjectSettings& s)
{
    const std::int32_t index = s.style.*Decoration;
    return std::to_string(index >= 0 && index <= 3 ? index : -1);
}
template <std::int32_t StyleSettings::*Decoration>
void ReadDecoration(std::string_view line, ProjectSettings& s)
{
    const std::int32_t index = ParseInteger(line);
    s.style.*Decoration = index >= 0 && index <= 3 ? index : -1;
}

const OptionLine kOptionLines[] = {
    {0, [](const ProjectSettings& s) { return s.options.TargetFrame; },
     [](std::string_view line, ProjectSettings& s) { s.options.TargetFrame.assign(line); }},
    {0, [](const ProjectSettings& s) { return std::string(s.options.UseTextLinks ? kUseTextLinks : kNoTextLinks); },
     [](std::string_view line, ProjectSettings& s) { s.options.UseTextLinks = line == kUseTextLinks; }},
    {0, WriteColor<&StyleSettings::BackColor>, ReadColor<&StyleSettings::BackColor>},
    {0, WriteColor<&StyleSettings::TextColor>, ReadColor<&StyleSettings::TextColor>},
    {0, WriteColor<&StyleSettings::LinkColor>, ReadColor<&StyleSettings::LinkColor>},
    {0, WriteColor<&StyleSettings::VisitedLinkColor>, ReadColor<&StyleSettings::VisitedLinkColor>},
    {0, WriteColor<&StyleSettings::ActivatedLinkColor>, ReadColor<&StyleSettings::ActivatedLinkColor>},
    {0, WriteDecoration<&StyleSettings::LinkStyle>, ReadDecoration<&StyleSettings::LinkStyle>},
    {0, WriteDecoration<&StyleSettings::VisitedLinkStyle>, ReadDecoration<&StyleSettings::VisitedLinkStyle>},
    {0, WriteDecoration<&StyleSettings::ActivatedLinkStyle>, ReadDecoration<&StyleSettings::ActivatedLinkStyle>},
    {2000, [](const ProjectSettings& s) { return std::string(s.options.AutoClose ? kAutoCloseYes : kAutoCloseNo); },
     [](std::string_view line, ProjectSettings& s) { s.options.AutoClose = line == kAutoCloseYes; }},
};

bool IsHtmlColor(std::string_view value)
{
    if (value.size() != 7 || value[0] != '#') return false;
    for (char c : value.substr(1))
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

/// One key of the web options.
struct WebKey {
    std::string_view key;
    /// The value to write, or nothing while the option has its default.
    std::optional<std::string> (*write)(const ProjectSettings&);
    /// Takes a value; false for one this version does not know, whose line is then kept.
    bool (*read)(std::string_view value, ProjectSettings&);
};

const WebKey kWebKeys[] = {
    {kRememberFoldersKey,
     [](const ProjectSettings& s) -> std::optional<std::string> {
         if (!s.options.RememberFolders) return std::nullopt;
         return "yes";
     },
     [](std::string_view value, ProjectSettings& s) {
         if (value != "yes" && value != "no") return false;
         s.options.RememberFolders = value == "yes";
         return true;
     }},
    {kHighlightKey,
     [](const ProjectSettings& s) -> std::optional<std::string> {
         if (!s.style.HighlightColor) return std::nullopt;
         return ColorToHtml(*s.style.HighlightColor);
     },
     [](std::string_view value, ProjectSettings& s) {
         if (!IsHtmlColor(value)) return false;
         s.style.HighlightColor = HtmlToColor(value);
         return true;
     }},
    {kThemeKey,
     [](const ProjectSettings& s) -> std::optional<std::string> {
         if (s.web.theme == Theme::Classic) return std::nullopt;
         return "modern";
     },
     [](std::string_view value, ProjectSettings& s) {
         if (value != "modern" && value != "classic") return false;
         s.web.theme = value == "modern" ? Theme::Modern : Theme::Classic;
         return true;
     }},
    {kOutputKey,
     [](const ProjectSettings& s) -> std::optional<std::string> {
         if (s.web.OutputFolder.empty()) return std::nullopt;
         return s.web.OutputFolder;
     },
     [](std::string_view value, ProjectSettings& s) {
         if (value.empty()) return false;
         s.web.OutputFolder.assign(value);
         return true;
     }},
};

/// The web option lines to write: the known options that are set, then the kept lines.
std::vector<std::string> WebLines(const ProjectSettings& settings)
{
    std::vector<std::string> lines;
    for (const WebKey& k : kWebKeys)
        if (const auto value = k.write(settings)) lines.push_back(std::string(k.key) + "=" + *value);
    lines.insert(lines.end(), settings.web.unknownLines.begin(), settings.web.unknownLines.end());
    return lines;
}

/// True for the section of the first web options: a remember line, a highlight line, its end.
bool IsOldWebSection(const std::vector<std::string_view>& lines)
{
    return lines.size() == 2 && (lines[0] == kRememberYes || lines[0] == kRememberNo);
}

// ---------------------------------------------------------------------------------------
// Reading

std::string Incomplete(std::size_t line, const std::string& what)
{
    return "Incomplete project file: it ends at line " + std::to_string(line) + ", " + what;
}

std::string Incomplete(std::size_t line, const Section& section)
{
    return Incomplete(line, "without the line \"" + std::string(section.end) + "\" that ends " + section.name);
}

/// Lines of the file. Reading past the last line is an error: the file has been cut.
class Lines {
public:
    /// `reached`, when given, follows the number of lines read: messages say where reading
    /// stopped.
    Lines(std::string_view text, std::size_t* reached) : scanner_(text), reached_(reached)
    {
        if (reached_) *reached_ = 0;
    }
    /// The next line, or an empty one past the end: for the header, whose absence is a
    /// refusal, not a cut.
    std::string_view nextOrEmpty()
    {
        std::string_view line;
        if (!scanner_.next(line)) return std::string_view();
        count();
        return line;
    }
    /// The next line of `section`; throws when the file ends before it.
    std::string_view next(const Section& section)
    {
        std::string_view line;
        if (!scanner_.next(line)) throw Error(Incomplete(read_, section));
        count();
        return line;
    }
    /// The next line, where the file must not end before `what` ("before its version line").
    std::string_view next(const char* what)
    {
        std::string_view line;
        if (!scanner_.next(line)) throw Error(Incomplete(read_, what));
        count();
        return line;
    }
    bool atEnd() { return scanner_.atEnd(); }

private:
    void count()
    {
        ++read_;
        if (reached_) *reached_ = read_;
    }

    LineScanner scanner_;
    std::size_t* reached_;
    std::size_t read_ = 0;
};

/// Refuses a text whose last line has no line end: the writer ends every line, so the file has
/// been cut inside a line. The text ends at its first NUL. `lineReached` then names that line.
void CheckLastLineEnd(std::string_view text, std::size_t* lineReached)
{
    const void* nul = std::memchr(text.data(), '\0', text.size());
    if (nul) text = text.substr(0, static_cast<std::size_t>(static_cast<const char*>(nul) - text.data()));
    if (text.empty() || text.back() == '\n' || text.back() == '\r') return;
    std::size_t lines = 0;
    LineScanner scanner(text);
    for (std::string_view line; scanner.next(line);) ++lines;
    if (lineReached) *lineReached = lines;
    throw Error("Incomplete project file: its last line, " + std::to_string(lines) + ", has no line end");
}

/// Counts the tree's lines, before any node is built: floods of line ends would otherwise each
/// become a node. `lines` is a copy standing where the tree begins.
std::size_t CountTreeLines(Lines lines)
{
    const Section& tree = kSections[0];
    std::size_t items = 0;
    while (lines.next(tree) != tree.end) ++items;
    if (items > kMaxProjectItems)
        throw Error("The project has more than " + std::to_string(kMaxProjectItems) +
                    " items, more than the editor can show");
    return items;
}

/// The number of TABs and blanks a line begins with. Deep trees indent by dozens of TABs,
/// so they are counted 16 at a time.
std::size_t Indentation(std::string_view line)
{
    std::size_t level = 0;
#if defined(__SSE2__)
    const __m128i tab = _mm_set1_epi8('\t');
    const __m128i blank = _mm_set1_epi8(' ');
    while (line.size() - level >= 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line.data() + level));
        const auto indent = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(chunk, tab), _mm_cmpeq_epi8(chunk, blank))));
        if (indent != 0xFFFF) return level + static_cast<std::size_t>(__builtin_ctz(~indent));
        level += 16;
    }
#endif
    while (level < line.size() && (line[level] == '\t' || line[level] == ' ')) ++level;
    return level;
}

/// Builds the tree from the lines up to its end marker, placing each line against the node
/// made for the line before it. CountTreeLines has found the marker.
void ReadTree(Lines& lines, const Section& section, NodeTree::Loader& loader)
{
    std::vector<TreeNode*> path;  // the node made for the previous line and its ancestors
    std::optional<Error> levelError;
    for (;;) {
        const std::string_view line = lines.next(section);
        if (line == section.end) break;
        if (levelError) continue;

        std::size_t level = Indentation(line);
        const std::string_view caption = line.substr(level);
        if (line.empty() || path.empty()) {
            level = 0;
        } else if (level > path.size()) {
            levelError.emplace("Invalid level (" + std::to_string(level) + ") for item \"" +
                               Excerpt(caption) + "\"");
            continue;
        }
        TreeNode* parent = level == 0 ? nullptr : path[level - 1];
        path.resize(level);
        path.push_back(loader.add(parent, caption));
    }
    if (levelError) throw *levelError;
    loader.finish();
}

/// Reads one line per node up to the section's end marker, handing each to set(node, line).
/// A section may hold fewer lines than nodes; the rest keep what they have.
template <class Set>
void ReadPerNode(Lines& lines, const Section& section, Set&& set)
{
    for (std::size_t n = 0;; ++n) {
        const std::string_view line = lines.next(section);
        if (line == section.end) return;
        set(n, line);
    }
}

void ReadOptions(Lines& lines, const Section& section, std::int32_t version, ProjectSettings& settings)
{
    for (const OptionLine& option : kOptionLines) {
        // Files older than an option have no line for it, and keep its default off.
        if (version < option.since) continue;
        option.read(lines.next(section), settings);
    }
}

/// The web options after the end marker; today's key=value lines or the first two-line form.
void ReadWeb(Lines& lines, ProjectSettings& settings)
{
    std::vector<std::string_view> section;
    for (;;) {
        const std::string_view line = lines.next(kWebSection);
        if (line == kWebSection.end) break;
        section.push_back(line);
    }
    if (IsOldWebSection(section)) {
        settings.options.RememberFolders = section[0] == kRememberYes;
        if (!section[1].empty()) settings.style.HighlightColor = HtmlToColor(section[1]);
        return;
    }
    for (const std::string_view line : section) {
        // The first form's words mean what they meant there, wherever they stand.
        if (line == kRememberYes || line == kRememberNo) {
            settings.options.RememberFolders = line == kRememberYes;
            continue;
        }
        const std::size_t equals = line.find('=');
        const WebKey* known = nullptr;
        for (const WebKey& k : kWebKeys)
            if (equals != std::string_view::npos && line.substr(0, equals) == k.key) known = &k;
        if (!known || !known->read(line.substr(equals + 1), settings)) settings.web.unknownLines.emplace_back(line);
    }
}

// ---------------------------------------------------------------------------------------
// Writing

/// Calls f(node, depth) in pre-order. An explicit stack keeps a deep chain off the call stack.
template <class F>
void WalkWithDepth(const NodeTree& tree, F&& f)
{
    std::vector<std::pair<NodeList, std::size_t>> stack{{tree.topLevel(), 0}};
    while (!stack.empty()) {
        auto& [siblings, pos] = stack.back();
        if (pos == siblings.size()) {
            stack.pop_back();
            continue;
        }
        const TreeNode* node = siblings[pos++];
        f(node, stack.size() - 1);
        if (node->childCount() > 0) stack.emplace_back(node->children(), 0);
    }
}

[[noreturn]] void Refuse(std::size_t n, const TreeNode& node, const std::string& problem)
{
    throw Error("Cannot save item " + std::to_string(n) + " \"" + Excerpt(node.caption()) + "\": " + problem);
}

/// Refuses, before anything is written, a project whose texts would read back differently.
void Check(const NodeTree& tree, const ProjectSettings& settings)
{
    if (HasLineBreakOrNul(settings.options.TargetFrame))
        throw Error("Cannot save the target frame name: it contains a line break or NUL character");

    const Section& treeSection = kSections[0];
    std::size_t n = 0;
    tree.forEach([&](const TreeNode* node) {
        const std::string_view caption = node->caption();
        if (HasLineBreakOrNul(caption))
            Refuse(n, *node, "its caption contains a line break or NUL character");
        if (HasLeadingIndentation(caption))
            Refuse(n, *node, "its caption begins with a blank or TAB, which would be read as indentation");
        if (!node->parent() && caption == treeSection.end)
            Refuse(n, *node,
                   "its caption equals the line \"" + std::string(treeSection.end) + "\" that ends the tree");
        for (RecordField field : kRecordFields) {
            const std::string_view value = node->text(field);
            const std::string name = RecordFieldName(field);
            if (HasLineBreakOrNul(value)) Refuse(n, *node, "its " + name + " contains a line break or NUL character");
            if (value == SectionOf(field).end)
                Refuse(n, *node,
                       "its " + name + " equals the line \"" + std::string(SectionOf(field).end) +
                           "\" that ends its section");
        }
        ++n;
    });

    const std::vector<std::string> web = WebLines(settings);
    for (const std::string& line : web) {
        if (HasLineBreakOrNul(line))
            throw Error("Cannot save the web option \"" + Excerpt(line) + "\": it contains a line break or NUL character");
        if (line == kWebSection.end)
            throw Error("Cannot save the web option \"" + Excerpt(line) + "\": it equals the line that ends its section");
    }
    if (IsOldWebSection({web.begin(), web.end()}))
        throw Error("Cannot save the web options: their two kept lines would read as the first form of the section");
}

template <class Out>
void Line(Out& out, std::string_view text)
{
    out.append(text);
    out.append(kCrLf);
}

/// Writes the whole file text into a sink (byte_sink.h); the project must have passed Check.
template <class Out>
void WriteProject(Out& out, const NodeTree& tree, const ProjectSettings& settings)
{
    Line(out, kProjectHeader);
    Line(out, kProjectVersion);
    for (const Section& section : kSections) {
        if (!section.marker.empty()) Line(out, section.marker);
        switch (section.content) {
            case Content::Tree:
                WalkWithDepth(tree, [&](const TreeNode* node, std::size_t depth) {
                    out.append(depth, '\t');
                    Line(out, node->caption());
                });
                break;
            case Content::Kinds:
                tree.forEach([&](const TreeNode* node) { Line(out, node->isDocument() ? "2" : "0"); });
                break;
            case Content::Texts:
                tree.forEach([&](const TreeNode* node) { Line(out, node->text(section.field)); });
                break;
            case Content::Options:
                for (const OptionLine& option : kOptionLines) Line(out, option.write(settings));
                break;
            case Content::Web:
                break;
        }
    }
    Line(out, kSections[std::size(kSections) - 1].end);

    const std::vector<std::string> web = WebLines(settings);
    if (!web.empty()) {
        Line(out, kWebSection.marker);
        for (const std::string& line : web) Line(out, line);
        Line(out, kWebSection.end);
    }
}

/// Reads the project in `bytes`, which the new tree keeps as the store of its texts.
ReadStatus ReadProject(ByteBlock bytes, Project& out, std::size_t* lineReached)
{
    Lines lines(bytes.view(), lineReached);
    if (lines.nextOrEmpty() != kProjectHeader) return ReadStatus::NotAProject;
    const std::int32_t version = ParseInteger(lines.next("before its version line"));
    if (version >= 2100) return ReadStatus::NewerVersion;
    CheckLastLineEnd(bytes.view(), lineReached);
    const std::size_t items = CountTreeLines(lines);

    Project project;
    NodeTree& tree = project.tree;
    for (const Section& section : kSections) {
        const std::vector<TreeNode*>& nodes = tree.preOrder();
        switch (section.content) {
            case Content::Tree: {
                NodeTree::Loader loader(tree, std::move(bytes), items);  // the bytes stay where they are
                ReadTree(lines, section, loader);
                break;
            }
            case Content::Kinds:
                ReadPerNode(lines, section, [&](std::size_t n, std::string_view line) {
                    // A kind is kept whole: only 2 means a document, and any other value a folder.
                    const std::int32_t kind = ParseInteger(line);
                    if (n >= nodes.size()) throw Error("Invalid index");
                    nodes[n]->setImageIndex(kind);
                });
                break;
            case Content::Texts:
                ReadPerNode(lines, section, [&](std::size_t n, std::string_view line) {
                    if (n >= nodes.size()) throw Error("Invalid index");
                    nodes[n]->setText(section.field, line);
                });
                break;
            case Content::Options:
                ReadOptions(lines, section, version, project.settings);
                // Files older than 2000 may end here: the programs of that time wrote no images.
                if (version < kVersion && lines.atEnd()) {
                    out = std::move(project);
                    return ReadStatus::Ok;
                }
                lines.next(section);  // the next section's marker, not examined
                break;
            case Content::Web:
                break;
        }
    }
    if (!lines.atEnd() && lines.next(kWebSection) == kWebSection.marker) ReadWeb(lines, project.settings);

    out = std::move(project);
    return ReadStatus::Ok;
}

}  // namespace

void DropKeptWebLines(ProjectSettings& settings, std::string_view key)
{
    auto& kept = settings.web.unknownLines;
    kept.erase(std::remove_if(kept.begin(), kept.end(),
                              [&](const std::string& line) {
                                  return line.size() > key.size() && line.compare(0, key.size(), key) == 0 &&
                                         line[key.size()] == '=';
                              }),
               kept.end());
}

ReadStatus ReadProjectText(std::string_view bytes, Project& out, std::size_t* lineReached)
{
    if (lineReached) *lineReached = 0;
    if (bytes.size() > TextStore::kMaxBytes) throw Error(TooLarge());
    ByteBlock block(bytes.size());
    if (!bytes.empty()) std::memcpy(block.data(), bytes.data(), bytes.size());
    block.setSize(bytes.size());
    return ReadProject(std::move(block), out, lineReached);
}

std::string WriteProjectText(const NodeTree& tree, const ProjectSettings& settings)
{
    Check(tree, settings);
    // Measured first, so that a large text is built in one block of its exact size.
    CountingSink counter;
    WriteProject(counter, tree, settings);
    std::string text;
    text.reserve(counter.count());
    {
        StringSink sink(text);
        WriteProject(sink, tree, settings);
    }
    return text;
}

ReadStatus LoadProjectFile(const std::string& path, Project& out, std::size_t* lineReached, FileStamp* stamp)
{
    if (lineReached) *lineReached = 0;
    // The file is read whole into the block that becomes the tree's text store, so that
    // the tree's texts are the file's own bytes, neither copied nor allocated one by one.
    const InputFile file(path);
    if (file.size() > TextStore::kMaxBytes) throw Error(TooLarge());
    ByteBlock block(file.size() + 1);  // one byte more shows whether the file has grown
    block.setSize(file.readAll(block.data()));
    FileStamp read;
    if (stamp) read = StampOfBytes(block.view());
    const ReadStatus status = ReadProject(std::move(block), out, lineReached);
    if (stamp && status == ReadStatus::Ok) *stamp = read;
    return status;
}

// ---------------------------------------------------------------------------------------
// The writers' lock

namespace {

/// The locks this process holds, by folder and thread: an inner ProjectLock shares the outer
/// one's, where a second flock on the folder would wait for ever on its own holder.
struct HeldLock {
    dev_t device;
    ino_t inode;
    std::thread::id thread;
    std::weak_ptr<FolderLock> lock;
};
std::mutex gHeldMutex;
std::vector<HeldLock> gHeld;

}  // namespace

ProjectLock::ProjectLock(const std::string& projectPath)
{
    const std::string folder = FolderOf(ReplacedFile(projectPath));
    struct stat st;
    if (::stat(folder.c_str(), &st) != 0) throw Error(FileErrorText("Cannot create file", projectPath, errno));
    const std::thread::id self = std::this_thread::get_id();
    {
        std::lock_guard<std::mutex> guard(gHeldMutex);
        gHeld.erase(std::remove_if(gHeld.begin(), gHeld.end(), [](const HeldLock& h) { return h.lock.expired(); }),
                    gHeld.end());
        for (const HeldLock& h : gHeld) {
            if (h.device == st.st_dev && h.inode == st.st_ino && h.thread == self) {
                held_ = h.lock.lock();
                return;
            }
        }
    }
    auto lock = std::make_shared<FolderLock>(folder);  // may wait for another process
    std::lock_guard<std::mutex> guard(gHeldMutex);
    gHeld.push_back({st.st_dev, st.st_ino, self, lock});
    held_ = std::move(lock);
}

ProjectLock::~ProjectLock() = default;

namespace {

FileStamp Save(const std::string& path, const NodeTree& tree, const ProjectSettings& settings,
               const FileStamp* expected)
{
    // Everything is checked before the file is touched; then the text goes out through one
    // buffer instead of being built whole in memory.
    Check(tree, settings);
    const ProjectLock lock(path);
    if (expected && StampOfFile(path) != *expected) throw FileChangedError(path);
    FileWriter file(path, WriteMode::Durable);
    WriteProject(file, tree, settings);
    file.commit();
    return file.stamp();
}

}  // namespace

FileStamp SaveProjectFile(const std::string& path, const NodeTree& tree, const ProjectSettings& settings)
{
    return Save(path, tree, settings, nullptr);
}

FileStamp SaveProjectFile(const std::string& path, const NodeTree& tree, const ProjectSettings& settings,
                          const FileStamp& expected)
{
    return Save(path, tree, settings, &expected);
}

}  // namespace dendrix
