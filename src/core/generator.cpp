#include "generator.h"

#include "file_io.h"
#include "runtime_chunks.h"
#include "styles.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <vector>

namespace dendrix {

namespace {

constexpr std::string_view kEol = "\r\n";
constexpr std::uint32_t kNoParent = std::numeric_limits<std::uint32_t>::max();

void AppendNumber(std::string& out, std::uint64_t value)
{
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, result.ptr);
}

void AppendJsEscaped(std::string& out, std::string_view text)
{
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        const char* replacement;
        switch (ch) {
        case '\\': replacement = "\\\\"; break;
        case '"':
        case '\'': replacement = "\\\""; break;
        case '\r': replacement = "\\r"; break;
        case '\n': replacement = "\\n"; break;
        default: continue;
        }
        out.append(text, start, i - start);
        out += replacement;
        start = i + 1;
    }
    out.append(text, start, text.size() - start);
}

void AppendChunk(std::string& out, int chunk)
{
    for (std::string_view line : RuntimeChunkLines(chunk)) {
        out += line;
        out += kEol;
    }
}

/// True for an optional sign followed by one or more decimal digits: such a Target is a
/// number literal in the script and is written as it stands.
bool IsDecimalInteger(std::string_view text)
{
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
    if (text.empty()) return false;
    for (char ch : text)
        if (ch < '0' || ch > '9') return false;
    return true;
}

void AppendEntryRef(std::string& out, std::uint32_t entry)
{
    if (entry == 0) {
        out += "foldersTree";
    } else {
        out += 'a';
        AppendNumber(out, entry);
    }
}

void AppendQuoted(std::string& out, std::string_view text)
{
    out += '"';
    AppendJsEscaped(out, text);
    out += '"';
}

std::string JoinPath(const std::string& dir, std::string_view name)
{
    std::string path = dir;
    if (!path.empty() && path.back() != '/') path += '/';
    path += name;
    return path;
}

}  // namespace

std::string JsEscape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    AppendJsEscaped(out, text);
    return out;
}

std::string GenerateScript(const NodeTree& tree, const GlobalOptions& options)
{
    std::vector<const TreeNode*> nodes;
    nodes.reserve(tree.count());
    std::size_t textBytes = 0;
    tree.forEach([&](const TreeNode* node) {
        nodes.push_back(node);
        textBytes += node->caption().size() + node->record().Link.size();
    });
    const std::size_t count = nodes.size();

    // One pass gives every node its parent's index and the entry its children hang under:
    // itself for a folder (the root always counts as one), its own parent's for a document.
    std::vector<std::uint32_t> parentOf(count, kNoParent);
    std::vector<std::uint32_t> hangOn(count, 0);
    for (std::size_t i = 0; i < count; ++i) {
        const TreeNode* parent = nodes[i]->parent();
        if (parent) parentOf[i] = static_cast<std::uint32_t>(tree.absoluteIndex(parent));
        if (i == 0 || !nodes[i]->isDocument()) hangOn[i] = static_cast<std::uint32_t>(i);
        else if (parentOf[i] != kNoParent) hangOn[i] = hangOn[parentOf[i]];
    }

    std::string out;
    out.reserve(textBytes + count * 48 + 16384);
    AppendChunk(out, 1);

    // Icons: distinct image names in order of first appearance, folders included.
    std::unordered_map<std::string_view, std::uint32_t> iconNumbers;
    std::vector<std::string_view> icons;
    std::vector<std::uint32_t> iconOf(count, 0);
    for (std::size_t i = 0; i < count; ++i) {
        const std::string& name = nodes[i]->record().ImageName;
        if (name.empty()) continue;
        const auto [it, added] = iconNumbers.try_emplace(name, static_cast<std::uint32_t>(icons.size()));
        if (added) icons.push_back(name);
        iconOf[i] = it->second;
    }
    for (std::size_t n = 0; n < icons.size(); ++n) {
        out += "  this.ic";
        AppendNumber(out, n);
        out += " = ";
        AppendQuoted(out, icons[n]);
        out += ' ';
        out += kEol;
    }
    AppendChunk(out, 2);

    if (icons.empty()) {
        out += "   doc.write(\"src='\"+this.iconSrc+\"' border=0>\")";
        out += kEol;
    } else {
        out += "   switch(this.id){";
        out += kEol;
        for (std::size_t i = 0; i < count; ++i) {
            if (nodes[i]->record().ImageName.empty()) continue;
            out += "   case ";
            AppendNumber(out, i);
            out += ": doc.write(\"src='\"+this.ic";
            AppendNumber(out, iconOf[i]);
            out += "+\"' border=0>\"); break;";
            out += kEol;
        }
        out += "   default: doc.write(\"src='\"+this.iconSrc+\"' border=0>\");";
        out += kEol;
        out += "   } ";
        out += kEol;
    }
    AppendChunk(out, 3);

    // Folders to open at start: those marked opened and every ancestor of theirs but the
    // root. Marks only travel from a node to its parent, which has a smaller index, so one
    // descending pass closes the set upwards.
    std::vector<char> open(count, 0);
    for (std::size_t i = 1; i < count; ++i)
        open[i] = !nodes[i]->isDocument() && nodes[i]->record().OpenState == "1";
    for (std::size_t i = count; i-- > 1;) {
        const std::uint32_t parent = parentOf[i];
        if (open[i] && parent != kNoParent && parent != 0) open[parent] = 1;
    }
    for (std::size_t i = 1; i < count; ++i) {
        if (!open[i] || nodes[i]->isDocument()) continue;
        out += "    clickOnNode(";
        AppendNumber(out, i);
        out += ')';
        out += kEol;
    }
    AppendChunk(out, 4);

    out += options.UseTextLinks ? "USETEXTLINKS = 1 " : "USETEXTLINKS = 0 ";
    out += kEol;
    out += "TFRAME=";
    AppendQuoted(out, options.TargetFrame);
    out += ' ';
    out += kEol;
    out += "DWIN=0 ";
    out += kEol;
    out += "auto_opened_folder=-1;";
    out += kEol;
    out += options.AutoClose ? "bAUTOCLOSE=1;" : "bAUTOCLOSE=0;";
    out += kEol;
    out += kEol;

    for (std::size_t i = 0; i < count; ++i) {
        const TreeNode& node = *nodes[i];
        const std::uint32_t parent = parentOf[i] == kNoParent ? 0 : hangOn[parentOf[i]];
        if (i == 0) {
            out += "foldersTree = gFld(";
        } else if (node.isDocument()) {
            out += "insDoc(";
            AppendEntryRef(out, parent);
            out += ", gLnk(";
            const std::string& target = node.record().Target;
            if (IsDecimalInteger(target)) out += target;
            else AppendQuoted(out, target);
            out += ", ";
        } else {
            out += 'a';
            AppendNumber(out, i);
            out += " = insFld(";
            AppendEntryRef(out, parent);
            out += ", gFld(";
        }
        AppendQuoted(out, node.caption());
        out += ", ";
        AppendQuoted(out, node.record().Link);
        out += i == 0 ? ")" : "))";
        out += kEol;
    }
    return out;
}

std::string GenerateStyleSheet(const StyleSettings& style)
{
    std::string out;
    for (const std::string& line : RebuildCss(style)) {
        out += line;
        out += kEol;
    }
    return out;
}

BuildStatus BuildOutput(const NodeTree& tree, const ProjectSettings& settings, const std::string& outDir)
{
    if (tree.empty()) return BuildStatus::EmptyTree;
    WriteFileAtomic(JoinPath(outDir, kScriptFileName), GenerateScript(tree, settings.options));
    WriteFileAtomic(JoinPath(outDir, kStyleSheetFileName), GenerateStyleSheet(settings.style));
    return BuildStatus::Built;
}

}  // namespace dendrix
