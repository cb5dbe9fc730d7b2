#include "generator.h"

#include "byte_sink.h"
#include "errors.h"
#include "file_io.h"
#include "integer.h"
#include "open_folders.h"
#include "runtime_chunks.h"
#include "site_map.h"
#include "styles.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace dendrix {

namespace {

constexpr std::string_view kEol = "\r\n";

/// True when one of the eight bytes of w is one that JsEscape replaces.
inline bool HasSpecialByte(std::uint64_t w)
{
    constexpr std::uint64_t ones = 0x0101010101010101u, highs = 0x8080808080808080u;
    auto zeroByte = [](std::uint64_t v) { return (v - ones) & ~v & highs; };
    return (zeroByte(w ^ (ones * '\\')) | zeroByte(w ^ (ones * '"')) | zeroByte(w ^ (ones * '\'')) |
            zeroByte(w ^ (ones * '\r')) | zeroByte(w ^ (ones * '\n'))) != 0;
}

inline bool HasSpecialByte(const char* p)
{
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    return HasSpecialByte(w);
}

/// The apostrophe's replacement for each kind of text, and its length.
constexpr std::string_view kApostrophe[] = {"&#39;", "%27", "\\\""};
constexpr std::size_t kWidest = 5;  // longest replacement of one byte

char* PutEscapedByte(char* to, char ch, ScriptText kind)
{
    switch (ch) {
    case '\\': *to++ = '\\'; *to++ = '\\'; break;
    case '"': *to++ = '\\'; *to++ = '"'; break;
    case '\'': {
        const std::string_view with = kApostrophe[static_cast<int>(kind)];
        std::memcpy(to, with.data(), with.size());
        to += with.size();
        break;
    }
    case '\r': *to++ = '\\'; *to++ = 'r'; break;
    case '\n': *to++ = '\\'; *to++ = 'n'; break;
    default: *to++ = ch;
    }
    return to;
}

/// Writes the escaped text at `to`, which has room for kWidest times its length; returns the end.
/// Plain text, the common case, moves eight bytes at a time, and a plain last block of
/// eight overlaps the one before it instead of going byte by byte.
char* PutJsEscaped(char* to, std::string_view text, ScriptText kind)
{
    const char* p = text.data();
    const char* const end = p + text.size();
    if (text.size() < 8) {
        for (; p < end; ++p) to = PutEscapedByte(to, *p, kind);
        return to;
    }
    while (end - p >= 8) {
        if (HasSpecialByte(p)) {
            for (const char* stop = p + 8; p < stop; ++p) to = PutEscapedByte(to, *p, kind);
        } else {
            std::memcpy(to, p, 8);
            to += 8;
            p += 8;
        }
    }
    if (p == end) return to;
    // Fewer than eight left. When the last eight bytes hold nothing to replace, the ones
    // before p among them went out unchanged, so the block can be written over them.
    if (!HasSpecialByte(end - 8)) {
        const std::size_t overlap = static_cast<std::size_t>(8 - (end - p));
        std::memcpy(to - overlap, end - 8, 8);
        return to + (8 - overlap);
    }
    for (; p < end; ++p) to = PutEscapedByte(to, *p, kind);
    return to;
}

/// The script's lines put into a sink (byte_sink.h). Each line first asks for room for its
/// longest possible form; the puts then need no checks.
template <class Sink>
class ScriptOut {
public:
    explicit ScriptOut(Sink& sink) : sink_(sink) {}
    ~ScriptOut()
    {
        if (at_) sink_.advance(at_);
    }
    ScriptOut(const ScriptOut&) = delete;
    ScriptOut& operator=(const ScriptOut&) = delete;

    void room(std::size_t bytes)
    {
        if (static_cast<std::size_t>(end_ - at_) >= bytes) return;
        if (at_) sink_.advance(at_);
        // Asking for more than the line needs lets many short lines share one request.
        const std::size_t ask = std::max<std::size_t>(bytes, kBatch);
        at_ = sink_.reserve(ask);
        end_ = at_ + ask;
    }
    void put(std::string_view text)
    {
        std::memcpy(at_, text.data(), text.size());
        at_ += text.size();
    }
    void put(char ch) { *at_++ = ch; }
    void number(std::uint64_t value) { at_ = std::to_chars(at_, at_ + 24, value).ptr; }
    /// A double-quoted, escaped string: needs room for kWidest * size + 2.
    void quoted(std::string_view text, ScriptText kind = ScriptText::Other)
    {
        put('"');
        at_ = PutJsEscaped(at_, text, kind);
        put('"');
    }
    /// Ends a line (room for its CR LF is part of every line's request).
    void line() { put(kEol); }
    /// A whole line of fixed text.
    void line(std::string_view text)
    {
        room(text.size() + 2);
        put(text);
        line();
    }

private:
    static constexpr std::size_t kBatch = 4096;

    Sink& sink_;
    char* at_ = nullptr;
    char* end_ = nullptr;
};

constexpr std::size_t kNumber = 24;  // room for one decimal number

std::string JoinPath(const std::string& dir, std::string_view name)
{
    std::string path = dir;
    if (!path.empty() && path.back() != '/') path += '/';
    path += name;
    return path;
}

}  // namespace

std::string JsEscape(std::string_view text, ScriptText kind)
{
    std::string out(kWidest * text.size(), '\0');
    out.resize(static_cast<std::size_t>(PutJsEscaped(out.data(), text, kind) - out.data()));
    return out;
}

namespace {

template <class Out>
void AppendChunk(Out& out, int chunk)
{
    for (std::string_view line : RuntimeChunkLines(chunk)) out.line(line);
}

template <class Sink>
void WriteScript(const NodeTree& tree, const GlobalOptions& options, Theme theme, Sink& sink)
{
    ScriptOut<Sink> out(sink);
    const std::size_t count = tree.count();

    // One walk gathers what the blocks before the data lines need, so that only the data
    // lines visit the nodes again: each node's parent, whether it is open at start, and the icon number of every node that names an image (distinct names in order of
    // first appearance, folders included).
    const std::vector<TreeNode*>& nodes = tree.preOrder();
    std::vector<std::uint32_t> parentOf(count);
    std::vector<char> open(count);
    std::unordered_map<std::string_view, std::uint32_t> iconNumbers;
    std::vector<std::string_view> icons;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> iconCases;  // entry, icon number
    for (std::uint32_t i = 0; i < count; ++i) {
        {
            const TreeNode* node = nodes[i];
            const TreeNode* parent = node->parent();
            parentOf[i] = parent ? static_cast<std::uint32_t>(tree.absoluteIndex(parent)) : kNoParent;
            const std::string_view imageName = node->imageName();
            open[i] = IsMarkedOpen(*node);
            if (!imageName.empty()) {
                const auto it = iconNumbers.try_emplace(imageName, static_cast<std::uint32_t>(icons.size())).first;
                if (it->second == icons.size()) icons.push_back(imageName);
                iconCases.emplace_back(i, it->second);
            }
        }
    }

    AppendChunk(out, 1);
    for (std::size_t n = 0; n < icons.size(); ++n) {
        out.room(kWidest * icons[n].size() + 2 * kNumber);
        out.put("  this.ic");
        out.number(n);
        out.put(" = ");
        out.quoted(icons[n], ScriptText::Address);
        out.put(' ');
        out.line();
    }
    AppendChunk(out, 2);

    if (icons.empty()) {
        out.line("   doc.write(\"src='\"+this.iconSrc+\"' border=0>\")");
    } else {
        out.line("   switch(this.id){");
        for (const auto& [entry, icon] : iconCases) {
            out.room(64 + 2 * kNumber);
            out.put("   case ");
            out.number(entry);
            out.put(": doc.write(\"src='\"+this.ic");
            out.number(icon);
            out.put("+\"' border=0>\"); break;");
            out.line();
        }
        out.line("   default: doc.write(\"src='\"+this.iconSrc+\"' border=0>\");");
        out.line("   } ");
    }
    AppendChunk(out, 3);

    // A document flagged as an ancestor has no folder to open in the page.
    CloseOpenSetUpwards(open, parentOf);
    for (std::size_t i = 1; i < count; ++i) {
        if (!open[i] || nodes[i]->isDocument()) continue;
        out.room(32 + kNumber);
        out.put("    clickOnNode(");
        out.number(i);
        out.put(')');
        out.line();
    }
    AppendChunk(out, 4);

    out.line(options.UseTextLinks ? "USETEXTLINKS = 1 " : "USETEXTLINKS = 0 ");
    out.room(kWidest * options.TargetFrame.size() + 16);
    out.put("TFRAME=");
    out.quoted(options.TargetFrame);
    out.put(' ');
    out.line();
    out.line("DWIN=0 ");
    out.line("auto_opened_folder=-1;");
    out.line(options.AutoClose ? "bAUTOCLOSE=1;" : "bAUTOCLOSE=0;");
    if (options.RememberFolders) out.line("REMEMBERFOLDERS=1;");
    if (theme == Theme::Modern) out.line("MODERNTHEME=1;");
    out.line("");

    // The entry a node's children hang under: the node itself for a folder (the root always
    // counts as one), for a document that of its own parent, so that the children of a
    // document (a file can make one) hang under its nearest folder ancestor. A node without
    // parent other than the root hangs under the root, after the root's subtree.
    // The parent table turns into this one in place: entry i changes only once it is read,
    // and later nodes look up only smaller indexes, which have changed already.
    std::vector<std::uint32_t>& hangOn = parentOf;
    for (std::size_t i = 0; i < count; ++i) {
        const TreeNode* node = nodes[i];
        const std::string_view caption = node->caption();
        const std::string_view link = node->link();
        const std::string_view target = node->target();
        const std::uint32_t parentEntry = parentOf[i] != kNoParent ? hangOn[parentOf[i]] : 0;
        const bool document = i > 0 && node->isDocument();
        hangOn[i] = document ? parentEntry : static_cast<std::uint32_t>(i);
        out.room(kWidest * (caption.size() + link.size() + target.size()) + 48 + 2 * kNumber);
        if (i == 0) {
            out.put("foldersTree = gFld(");
        } else {
            if (document) {
                out.put("insDoc(");
            } else {
                out.put('a');
                out.number(i);
                out.put(" = insFld(");
            }
            if (parentEntry == 0) {
                out.put("foldersTree");
            } else {
                out.put('a');
                out.number(parentEntry);
            }
            if (!document) {
                out.put(", gFld(");
            } else {
                out.put(", gLnk(");
                if (IsDecimalLiteral(target)) out.put(target);
                else out.quoted(target);
                out.put(", ");
            }
        }
        out.quoted(caption, ScriptText::Caption);
        out.put(", ");
        out.quoted(link, ScriptText::Address);
        out.put(i == 0 ? ")" : "))");
        out.line();
    }
}

}  // namespace

std::string GenerateScript(const NodeTree& tree, const GlobalOptions& options, Theme theme)
{
    std::string text;
    {
        StringSink sink(text);
        WriteScript(tree, options, theme, sink);
    }
    return text;
}

std::string GenerateStyleSheet(const StyleSettings& style, Theme theme)
{
    std::string out;
    for (const std::string& line : RebuildCss(style, theme)) {
        out += line;
        out += kEol;
    }
    return out;
}

BuildStatus BuildOutput(const NodeTree& tree, const ProjectSettings& settings, const std::string& outDir)
{
    if (tree.empty()) return BuildStatus::EmptyTree;
    // Both files are complete before either replaces its target, so that the page never
    // gets a cut script, nor a script and a style sheet of different builds.
    FileWriter* replacing = nullptr;
    try {
        FileWriter script(JoinPath(outDir, kScriptFileName), WriteMode::Fast);
        WriteScript(tree, settings.options, settings.web.theme, script);
        script.finish();
        FileWriter sheet(JoinPath(outDir, kStyleSheetFileName), WriteMode::Fast);
        sheet.append(GenerateStyleSheet(settings.style, settings.web.theme));
        sheet.finish();
        FileWriter map(JoinPath(outDir, kSiteMapFileName), WriteMode::Fast);
        WriteSiteMap(map, tree, settings);
        map.finish();
        script.replace();
        replacing = &sheet;
        sheet.replace();
        map.replace();
    } catch (const Error& e) {
        // Only a rename between the two, which nothing foreseeable makes fail, leaves a mixed pair.
        if (replacing) throw;
        throw Error(std::string(e.what()) + ". " + std::string(kPreviousOutputKept));
    }
    return BuildStatus::Built;
}

}  // namespace dendrix
