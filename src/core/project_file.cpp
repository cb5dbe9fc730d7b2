#include "project_file.h"

#include "byte_sink.h"
#include "errors.h"
#include "field_rules.h"
#include "file_io.h"
#include "integer.h"
#include "line_reader.h"
#include "styles.h"

#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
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

std::string TooLarge()
{
    return "The project file is larger than 4 GiB, more than the editor can hold";
}

// ---------------------------------------------------------------------------------------
// Reading

/// Lines of the file; a position past the last line reads as an empty line.
class Lines {
public:
    /// `reached`, when given, counts the lines read: messages say where reading stopped.
    Lines(std::string_view text, std::size_t* reached) : scanner_(text), reached_(reached)
    {
        if (reached_) *reached_ = 0;
    }
    std::string_view next()
    {
        std::string_view line;
        if (!scanner_.next(line)) return std::string_view();
        if (reached_) ++*reached_;
        return line;
    }
    bool atEnd() { return scanner_.atEnd(); }

private:
    LineScanner scanner_;
    std::size_t* reached_;
};

/// Checks, before any node is built, that the tree section ends and is not too large:
/// floods of line ends would otherwise each become a node. Returns the number of its lines.
/// Leaves the refusals of a file that is no project or of a newer version, and a version
/// that does not parse, to the reader itself.
std::size_t CheckTreeSection(std::string_view text, std::size_t* lineReached)
{
    Lines lines(text, lineReached);
    if (lines.next() != kProjectHeader) return 0;
    std::int32_t version = 0;
    if (!TryParseInteger(lines.next(), version) || version >= 2100) return 0;
    std::size_t items = 0;
    for (;;) {
        if (lines.atEnd())
            throw Error("Incomplete project file: the line \"" + std::string(kKindMarker) +
                        "\" that ends the tree is missing");
        if (lines.next() == kKindMarker) break;
        ++items;
    }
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

/// Builds the tree from the lines up to the kind marker, placing each line against the node
/// made for the line before it. CheckTreeSection has found the marker.
void ReadTree(Lines& lines, NodeTree::Loader& loader)
{
    std::vector<TreeNode*> path;  // the node made for the previous line and its ancestors
    std::optional<Error> levelError;
    while (!lines.atEnd()) {
        const std::string_view line = lines.next();
        if (line == kKindMarker) break;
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

/// Fills one text field of every node from the lines up to `endMarker`. The texts stay
/// where they lie in the file's bytes, which the tree keeps.
void ReadTextSection(Lines& lines, const NodeTree& tree, std::string_view endMarker, RecordField field)
{
    const std::vector<TreeNode*>& nodes = tree.preOrder();
    for (std::size_t n = 0;; ++n) {
        const std::string_view line = lines.next();
        if (line == endMarker) return;
        if (n >= nodes.size()) throw Error("Invalid index");
        nodes[n]->setText(field, line);
    }
}

std::int32_t ReadDecoration(std::string_view line)
{
    const std::int32_t index = ParseInteger(line);
    return index >= 0 && index <= 3 ? index : -1;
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

void CheckField(std::size_t n, const TreeNode& node, const char* name, std::string_view value,
                std::string_view endMarker)
{
    if (HasLineBreakOrNul(value))
        Refuse(n, node, std::string("its ") + name + " contains a line break or NUL character");
    if (value == endMarker)
        Refuse(n, node,
               std::string("its ") + name + " equals the line \"" + std::string(endMarker) +
                   "\" that ends its section");
}

/// Refuses, before anything is written, a project whose texts would read back differently.
void Check(const NodeTree& tree, const ProjectSettings& settings)
{
    const GlobalOptions& options = settings.options;
    if (HasLineBreakOrNul(options.TargetFrame))
        throw Error("Cannot save the target frame name: it contains a line break or NUL character");

    std::size_t n = 0;
    tree.forEach([&](const TreeNode* node) {
        const std::string_view caption = node->caption();
        if (HasLineBreakOrNul(caption))
            Refuse(n, *node, "its caption contains a line break or NUL character");
        if (HasLeadingIndentation(caption))
            Refuse(n, *node, "its caption begins with a blank or TAB, which would be read as indentation");
        if (!node->parent() && caption == kKindMarker)
            Refuse(n, *node,
                   "its caption equals the line \"" + std::string(kKindMarker) + "\" that ends the tree");
        CheckField(n, *node, "Link", node->link(), kTargetMarker);
        CheckField(n, *node, "Target", node->target(), kStateMarker);
        CheckField(n, *node, "OpenState", node->openState(), kOptionMarker);
        CheckField(n, *node, "ImageName", node->imageName(), kEndMarker);
        ++n;
    });
}

template <class Out>
void Line(Out& out, std::string_view text)
{
    out.append(text);
    out.append(kCrLf);
}

/// The tree section: each node as TABs for its depth, then its caption, in pre-order.
template <class Out>
void WriteTree(Out& out, const NodeTree& tree)
{
    WalkWithDepth(tree, [&](const TreeNode* node, std::size_t depth) {
        out.append(depth, '\t');
        Line(out, node->caption());
    });
}

template <class Out>
void WriteTextSection(Out& out, const NodeTree& tree, std::string_view marker, RecordField field)
{
    Line(out, marker);
    tree.forEach([&](const TreeNode* node) { Line(out, node->text(field)); });
}

std::string Decoration(std::int32_t index)
{
    return std::to_string(index >= 0 && index <= 3 ? index : -1);
}

/// Writes the whole file text into a sink (byte_sink.h); the project must have passed Check.
template <class Out>
void WriteProject(Out& out, const NodeTree& tree, const ProjectSettings& settings)
{
    Line(out, kProjectHeader);
    Line(out, kProjectVersion);
    WriteTree(out, tree);
    Line(out, kKindMarker);
    tree.forEach([&](const TreeNode* node) { Line(out, node->isDocument() ? "2" : "0"); });
    WriteTextSection(out, tree, kLinkMarker, RecordField::Link);
    WriteTextSection(out, tree, kTargetMarker, RecordField::Target);
    WriteTextSection(out, tree, kStateMarker, RecordField::OpenState);

    const GlobalOptions& options = settings.options;
    const StyleSettings& style = settings.style;
    Line(out, kOptionMarker);
    Line(out, options.TargetFrame);
    Line(out, options.UseTextLinks ? kUseTextLinks : kNoTextLinks);
    for (TColor color : {style.BackColor, style.TextColor, style.LinkColor, style.VisitedLinkColor,
                         style.ActivatedLinkColor})
        Line(out, ColorToHtml(color));
    Line(out, Decoration(style.LinkStyle));
    Line(out, Decoration(style.VisitedLinkStyle));
    Line(out, Decoration(style.ActivatedLinkStyle));
    Line(out, options.AutoClose ? kAutoCloseYes : kAutoCloseNo);
    WriteTextSection(out, tree, kImageMarker, RecordField::ImageName);
    Line(out, kEndMarker);
    if (options.RememberFolders || style.HighlightColor) {
        Line(out, kWebMarker);
        Line(out, options.RememberFolders ? kRememberYes : kRememberNo);
        Line(out, style.HighlightColor ? ColorToHtml(*style.HighlightColor) : std::string());
        Line(out, kWebEndMarker);
    }
}

/// Reads the project in `bytes`, which the new tree keeps as the store of its texts.
ReadStatus ReadProject(ByteBlock bytes, Project& out, std::size_t* lineReached)
{
    const std::size_t items = CheckTreeSection(bytes.view(), lineReached);
    Lines lines(bytes.view(), lineReached);
    if (lines.next() != kProjectHeader) return ReadStatus::NotAProject;
    const std::int32_t version = ParseInteger(lines.next());
    if (version >= 2100) return ReadStatus::NewerVersion;

    Project project;
    NodeTree& tree = project.tree;
    {
        NodeTree::Loader loader(tree, std::move(bytes), items);  // the bytes stay where they are
        ReadTree(lines, loader);
    }

    const std::vector<TreeNode*>& nodes = tree.preOrder();
    const std::size_t count = nodes.size();
    for (std::size_t n = 0;; ++n) {
        const std::string_view line = lines.next();
        if (line == kLinkMarker) break;
        // A kind is kept whole: only 2 means a document, and any other value a folder.
        const std::int32_t kind = ParseInteger(line);
        if (n >= count) throw Error("Invalid index");
        nodes[n]->setImageIndex(kind);
    }
    ReadTextSection(lines, tree, kTargetMarker, RecordField::Link);
    ReadTextSection(lines, tree, kStateMarker, RecordField::Target);
    ReadTextSection(lines, tree, kOptionMarker, RecordField::OpenState);

    GlobalOptions& options = project.settings.options;
    StyleSettings& style = project.settings.style;
    options.TargetFrame.assign(lines.next());
    options.UseTextLinks = lines.next() == kUseTextLinks;
    for (TColor* color : {&style.BackColor, &style.TextColor, &style.LinkColor, &style.VisitedLinkColor,
                          &style.ActivatedLinkColor})
        *color = HtmlToColor(lines.next());
    style.LinkStyle = ReadDecoration(lines.next());
    style.VisitedLinkStyle = ReadDecoration(lines.next());
    style.ActivatedLinkStyle = ReadDecoration(lines.next());
    // Files older than 2000 have no auto-close line.
    options.AutoClose = version >= 2000 && lines.next() == kAutoCloseYes;
    lines.next();  // the image marker, not examined

    for (std::size_t n = 0; !lines.atEnd(); ++n) {
        const std::string_view line = lines.next();
        if (line == kEndMarker) break;
        if (n >= count) throw Error("Invalid index");
        nodes[n]->setImageName(line);
    }
    if (!lines.atEnd() && lines.next() == kWebMarker) {
        const std::string_view remember = lines.next();
        if (remember != kRememberYes && remember != kRememberNo)
            throw Error("Invalid web option line \"" + Excerpt(remember) + "\"");
        options.RememberFolders = remember == kRememberYes;
        const std::string_view highlight = lines.next();
        if (!highlight.empty()) style.HighlightColor = HtmlToColor(highlight);
        if (lines.next() != kWebEndMarker)
            throw Error("Incomplete project file: the line \"" + std::string(kWebEndMarker) +
                        "\" that ends the web options is missing");
    }

    out = std::move(project);
    return ReadStatus::Ok;
}

}  // namespace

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

ReadStatus LoadProjectFile(const std::string& path, Project& out, std::size_t* lineReached)
{
    if (lineReached) *lineReached = 0;
    // The file is read whole into the block that becomes the tree's text store, so that
    // the tree's texts are the file's own bytes, neither copied nor allocated one by one.
    const InputFile file(path);
    if (file.size() > TextStore::kMaxBytes) throw Error(TooLarge());
    ByteBlock block(file.size() + 1);  // one byte more shows whether the file has grown
    std::size_t used = 0;
    for (;;) {
        if (used == block.capacity()) {
            if (used >= TextStore::kMaxBytes) throw Error(TooLarge());
            ByteBlock grown(std::min<std::size_t>(2 * used, TextStore::kMaxBytes + 1));
            std::memcpy(grown.data(), block.data(), used);
            block = std::move(grown);
        }
        ssize_t n;
        do n = ::read(file.fd(), block.data() + used, block.capacity() - used);
        while (n < 0 && errno == EINTR);
        if (n < 0) throw Error("Cannot open file " + path);
        if (n == 0) break;
        used += static_cast<std::size_t>(n);
    }
    block.setSize(used);
    return ReadProject(std::move(block), out, lineReached);
}

void SaveProjectFile(const std::string& path, const NodeTree& tree, const ProjectSettings& settings)
{
    // Everything is checked before the file is touched; then the text goes out through one
    // buffer instead of being built whole in memory.
    Check(tree, settings);
    FileWriter file(path, WriteMode::Durable);
    WriteProject(file, tree, settings);
    file.commit();
}

}  // namespace dendrix
