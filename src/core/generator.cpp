#include "generator.h"

#include "byte_runs.h"
#include "byte_sink.h"
#include "errors.h"
#include "file_io.h"
#include "folder_lock.h"
#include "integer.h"
#include "open_folders.h"
#include "output_folder.h"
#include "runtime_chunks.h"
#include "site_map.h"
#include "styles.h"
#include "text_out.h"

#include <sys/stat.h>
#include <algorithm>
#include <charconv>
#include <cstring>
#include <cstdint>
#include <future>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace dendrix {

namespace {

constexpr std::string_view kEol = "\r\n";

/// What JsEscape writes for each character it replaces. An apostrophe depends on the kind of
/// text; the line and paragraph separators (U+2028, U+2029: E2 80 A8 and E2 80 A9 in UTF-8) end
/// a line inside an ES5 string literal, so they are written as escapes like CR and LF.
constexpr std::string_view kApostrophe[] = {"&#39;", "%27", "\\\""};
constexpr std::string_view kSeparators[] = {"\\u2028", "\\u2029"};
constexpr std::size_t kSeparatorBytes = 3;

/// The most bytes one byte of the text can become: the room an escaped text needs per byte.
constexpr std::size_t Widest()
{
    std::size_t widest = 2;  // a backslash, a double quote, CR, LF
    for (std::string_view with : kApostrophe) widest = std::max(widest, with.size());
    for (std::string_view with : kSeparators)
        widest = std::max(widest, (with.size() + kSeparatorBytes - 1) / kSeparatorBytes);
    return widest;
}
constexpr std::size_t kWidest = Widest();

/// The bytes JsEscape replaces, and the first byte of a line or paragraph separator.
using ScriptSpecial = ByteSet<'\\', '"', '\'', '\r', '\n', '\xE2'>;

/// Writes the character at p, replaced where it must be, and returns where the next one begins.
const char* PutEscapedChar(char*& to, const char* p, const char* end, ScriptText kind)
{
    switch (*p) {
    case '\\': to = PutBytes(to, "\\\\"); break;
    case '"': to = PutBytes(to, "\\\""); break;
    case '\'': to = PutBytes(to, kApostrophe[static_cast<int>(kind)]); break;
    case '\r': to = PutBytes(to, "\\r"); break;
    case '\n': to = PutBytes(to, "\\n"); break;
    case '\xE2':
        if (end - p >= 3 && p[1] == '\x80' && (p[2] == '\xA8' || p[2] == '\xA9')) {
            to = PutBytes(to, kSeparators[p[2] == '\xA8' ? 0 : 1]);
            return p + kSeparatorBytes;
        }
        *to++ = *p;
        break;
    default: *to++ = *p;
    }
    return p + 1;
}

/// Writes the escaped text at `to`, which has room for kWidest times its length; returns the end.
/// Plain text, the common case, moves eight bytes at a time, and a plain last block of
/// eight overlaps the one before it instead of going byte by byte.
char* PutJsEscaped(char* to, std::string_view text, ScriptText kind)
{
    const char* p = text.data();
    const char* const end = p + text.size();
    if (text.size() < 8) {
        while (p < end) p = PutEscapedChar(to, p, end, kind);
        return to;
    }
    while (end - p >= 8) {
#if defined(__SSE2__)
        if (end - p >= 16 && !ScriptSpecial::in16(p)) {
            std::memcpy(to, p, 16);
            to += 16;
            p += 16;
            continue;
        }
#endif
        if (ScriptSpecial::in8(p)) {
            for (const char* stop = p + 8; p < stop;) p = PutEscapedChar(to, p, end, kind);
        } else {
            std::memcpy(to, p, 8);
            to += 8;
            p += 8;
        }
    }
    if (p == end) return to;
    // Fewer than eight left. When the last eight bytes hold nothing to replace, and no separator
    // begun just before them took some of them, the ones before p among them went out
    // unchanged, so the block can be written over them.
    const char* const last = end - 8;
    const bool separatorBefore =
        (last - text.data() >= 1 && last[-1] == '\xE2') || (last - text.data() >= 2 && last[-2] == '\xE2');
    if (!ScriptSpecial::in8(last) && !separatorBefore) {
        const std::size_t overlap = static_cast<std::size_t>(8 - (end - p));
        std::memcpy(to - overlap, last, 8);
        return to + (8 - overlap);
    }
    while (p < end) p = PutEscapedChar(to, p, end, kind);
    return to;
}

/// The script's lines put into a sink (byte_sink.h).
template <class Sink>
class ScriptOut : public TextOut<Sink> {
public:
    using TextOut<Sink>::TextOut;
    using TextOut<Sink>::put;

    /// A double-quoted, escaped string.
    void quoted(std::string_view text, ScriptText kind = ScriptText::Other)
    {
        put('"');
        this->transform(kWidest * text.size(), [&](char* at) { return PutJsEscaped(at, text, kind); });
        put('"');
    }
    void line() { put(kEol); }
    /// A whole line of fixed text.
    void line(std::string_view text)
    {
        put(text);
        line();
    }
};

bool IsFolder(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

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

void WriteScriptFile(FileWriter& file, const NodeTree& tree, const GlobalOptions& options, Theme theme)
{
    WriteScript(tree, options, theme, file);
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
    // A missing folder has nothing to lock; the first writer reports it.
    auto kept = [](const Error& e) { return Error(std::string(e.what()) + ". " + std::string(kPreviousOutputKept)); };
    std::optional<FolderLock> lock;
    if (IsFolder(outDir)) {
        try {
            lock.emplace(outDir);
        } catch (const Error& e) {
            throw kept(e);
        }
        RecoverOutputLocked(outDir);
    }
    bool publishing = false;
    try {
        FileWriter script(JoinPath(outDir, kScriptFileName), WriteMode::Fast);
        FileWriter sheet(JoinPath(outDir, kStyleSheetFileName), WriteMode::Fast);
        FileWriter map(JoinPath(outDir, kSiteMapFileName), WriteMode::Fast);
        // The site map is written on a second core beside the script: together they are most
        // of a build. The tree's lazily built order is made first, so that from here on both
        // threads only read the tree. Where no thread can be started, get() writes it here.
        tree.preOrder();
        auto mapWritten = std::async(std::launch::async | std::launch::deferred, [&] {
            WriteSiteMap(map, tree, settings);
            map.finish();
        });
        WriteScript(tree, settings.options, settings.web.theme, script);
        script.finish();
        mapWritten.get();
        sheet.append(GenerateStyleSheet(settings.style, settings.web.theme));
        sheet.finish();
        Publication publication(outDir, {&script, &sheet, &map});
        publishing = true;
        publication.complete();
    } catch (const Error& e) {
        if (publishing) throw;  // the files were being put in place: the error says which
        throw kept(e);
    }
    return BuildStatus::Built;
}

}  // namespace dendrix
