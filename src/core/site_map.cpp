#include "site_map.h"

#include "byte_sink.h"
#include "file_io.h"
#include "styles.h"

#include <utility>
#include <vector>

namespace dendrix {

namespace {

bool IsAlnum(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

/// True when text at `at` is a character reference such as "&amp;" or "&#39;".
bool IsReference(std::string_view text, std::size_t at)
{
    std::size_t end = at + 1;
    if (end < text.size() && text[end] == '#') ++end;
    const std::size_t first = end;
    while (end < text.size() && IsAlnum(text[end])) ++end;
    return end > first && end < text.size() && text[end] == ';';
}

/// A text made fit for a double-quoted attribute value.
std::string Attribute(std::string_view text)
{
    std::string out;
    for (char c : text) {
        if (c == '&') out += "&amp;";
        else if (c == '"') out += "&quot;";
        else out += c;
    }
    return out;
}

/// True for a Target that the tree script's numeric comparison takes as 0: blanks around
/// nothing but an optional sign and zeros, or nothing at all.
bool IsZeroTarget(std::string_view target)
{
    const std::size_t first = target.find_first_not_of(" \t");
    if (first == std::string_view::npos) return true;
    target = target.substr(first, target.find_last_not_of(" \t") - first + 1);
    if (target.front() == '+' || target.front() == '-') target.remove_prefix(1);
    return !target.empty() && target.find_first_not_of('0') == std::string_view::npos;
}

/// An entry's list item up to its caption's end: a link when it has one.
std::string Entry(const TreeNode& node, const GlobalOptions& options)
{
    const std::string_view link = node.link();
    if (link.empty()) return "<li>" + CaptionText(node.caption());
    // Targets as the tree script reads them: a number equal to 0, and every folder, go to the frame.
    const bool frame = !node.isDocument() || IsZeroTarget(node.target());
    return "<li><a href=\"" + Attribute(link) + "\" target=\"" +
           (frame ? Attribute(options.TargetFrame) : std::string("_blank")) + "\">" + CaptionText(node.caption()) +
           "</a>";
}

template <class Out>
void WriteSiteMap(Out& out, const NodeTree& tree, const ProjectSettings& settings)
{
    out.append("<!DOCTYPE html>\r\n<html lang=\"en\">\r\n<head>\r\n<meta charset=\"utf-8\">\r\n"
               "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\r\n<title>Site map</title>\r\n"
               "<link rel=\"stylesheet\" href=\"Ramuletstyle.css\">\r\n<style>\r\n"
               "  body { font: 14px/1.6 Verdana, \"DejaVu Sans\", sans-serif; margin: 16px 24px; color: ");
    out.append(ColorToHtml(settings.style.TextColor));
    out.append("; }\r\n  ul { padding-left: 1.5em; line-height: 28px; }\r\n"
               "  a { display: inline-block; min-height: 24px; }\r\n</style>\r\n</head>\r\n<body>\r\n<main>\r\n"
               "<h1>Site map</h1>\r\n<nav aria-label=\"Site map\">\r\n<ul>\r\n");
    // Each level: the siblings and the position of the next one; a level ends its list.
    std::vector<std::pair<NodeList, std::size_t>> stack{{tree.topLevel(), 0}};
    while (!stack.empty()) {
        auto& [siblings, pos] = stack.back();
        if (pos == siblings.size()) {
            stack.pop_back();
            out.append(stack.empty() ? "</ul>\r\n" : "</ul>\r\n</li>\r\n");
            continue;
        }
        const TreeNode* node = siblings[pos++];
        out.append(Entry(*node, settings.options));
        if (node->childCount() > 0) {
            out.append("\r\n<ul>\r\n");
            stack.emplace_back(node->children(), 0);
        } else {
            out.append("</li>\r\n");
        }
    }
    out.append("</nav>\r\n</main>\r\n</body>\r\n</html>\r\n");
}

}  // namespace

std::string CaptionText(std::string_view caption)
{
    std::string out;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        const char c = caption[i];
        if (c == '<') {
            const std::string_view rest = caption.substr(i);
            if (rest.compare(0, 4, "<!--") == 0) {
                const std::size_t end = caption.find("-->", i + 4);
                if (end == std::string_view::npos) break;
                i = end + 2;
                continue;
            }
            if (rest.size() > 1 && (IsAlnum(rest[1]) || rest[1] == '/' || rest[1] == '!' || rest[1] == '?')) {
                const std::size_t end = caption.find('>', i);
                if (end == std::string_view::npos) break;
                i = end;
                continue;
            }
            out += "&lt;";
        } else if (c == '>') {
            out += "&gt;";
        } else if (c == '&' && !IsReference(caption, i)) {
            out += "&amp;";
        } else {
            out += c;
        }
    }
    return out;
}

std::string GenerateSiteMap(const NodeTree& tree, const ProjectSettings& settings)
{
    std::string text;
    {
        StringSink sink(text);
        WriteSiteMap(sink, tree, settings);
    }
    return text;
}

void WriteSiteMap(FileWriter& file, const NodeTree& tree, const ProjectSettings& settings)
{
    WriteSiteMap<FileWriter>(file, tree, settings);
}

}  // namespace dendrix
