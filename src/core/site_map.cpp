#include "site_map.h"

#include "byte_runs.h"
#include "byte_sink.h"
#include "file_io.h"
#include "styles.h"
#include "text_out.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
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

/// Copies the run of bytes from `from` up to the next special one (or the end), eight at a
/// time while none is among them, and returns where it stopped.
template <class S>
std::size_t PutRun(char*& to, std::string_view text, std::size_t from)
{
    std::size_t at = from;
#if defined(__SSE2__)
    while (text.size() - at >= 16 && !S::in16(text.data() + at)) at += 16;
#endif
    while (text.size() - at >= 8 && !S::in8(text.data() + at)) at += 8;
    while (at < text.size() && !S::has(text[at])) ++at;
    std::memcpy(to, text.data() + from, at - from);
    to += at - from;
    return at;
}

constexpr std::string_view kAmp = "&amp;", kQuot = "&quot;", kLt = "&lt;", kGt = "&gt;";
using AttributeSpecial = ByteSet<'&', '"'>;
using CaptionSpecial = ByteSet<'<', '>', '&'>;
/// The most bytes one byte becomes in an attribute value, and in a caption's text.
constexpr std::size_t kAttributeWidest = std::max(kAmp.size(), kQuot.size());
constexpr std::size_t kCaptionWidest = std::max({kAmp.size(), kLt.size(), kGt.size()});

/// A text made fit for a double-quoted attribute value, at `to`, with room for
/// kAttributeWidest times its length.
char* PutAttribute(char* to, std::string_view text)
{
    for (std::size_t at = 0; (at = PutRun<AttributeSpecial>(to, text, at)) < text.size(); ++at)
        to = PutBytes(to, text[at] == '&' ? kAmp : kQuot);
    return to;
}

/// CaptionText at `to`, with room for kCaptionWidest times the caption's length.
char* PutCaptionText(char* to, std::string_view caption)
{
    for (std::size_t i = 0; (i = PutRun<CaptionSpecial>(to, caption, i)) < caption.size(); ++i) {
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
            to = PutBytes(to, kLt);
        } else if (c == '>') {
            to = PutBytes(to, kGt);
        } else if (!IsReference(caption, i)) {
            to = PutBytes(to, kAmp);
        } else {
            *to++ = c;
        }
    }
    return to;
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

template <class Sink>
class PageOut : public TextOut<Sink> {
public:
    using TextOut<Sink>::TextOut;

    void attribute(std::string_view text)
    {
        this->transform(kAttributeWidest * text.size(), [&](char* at) { return PutAttribute(at, text); });
    }
    void captionText(std::string_view caption)
    {
        this->transform(kCaptionWidest * caption.size(), [&](char* at) { return PutCaptionText(at, caption); });
    }
};

/// The target attribute of links to the target frame, with its leading blank, or nothing. The
/// page's no-script link opens the site map as a whole page, where no frame of that name exists:
/// a named frame would open a window of its own, so such links stay in the site map's window
/// (the frame, when the site map is shown in one). The browser's own names (_self, _top,
/// _parent, _blank) mean the same everywhere and are kept.
std::string FrameTarget(const GlobalOptions& options)
{
    const std::string& frame = options.TargetFrame;
    if (frame.empty() || frame.front() != '_') return {};
    std::string value(kAttributeWidest * frame.size(), '\0');
    value.resize(static_cast<std::size_t>(PutAttribute(value.data(), frame) - value.data()));
    return " target=\"" + value + '"';
}

/// An entry's list item up to its caption's end: a link when it has one.
template <class Out>
void PutEntry(Out& out, const TreeNode& node, std::string_view frameTarget)
{
    const std::string_view link = node.link();
    if (link.empty()) {
        out.put("<li>");
        out.captionText(node.caption());
        return;
    }
    out.put("<li><a href=\"");
    out.attribute(link);
    // Targets as the tree script reads them: a number equal to 0, and every folder, go to the frame.
    const bool frame = !node.isDocument() || IsZeroTarget(node.target());
    out.put('"');
    out.put(frame ? frameTarget : std::string_view(" target=\"_blank\""));
    out.put('>');
    out.captionText(node.caption());
    out.put("</a>");
}

template <class Sink>
void WriteSiteMap(Sink& sink, const NodeTree& tree, const ProjectSettings& settings)
{
    PageOut<Sink> out(sink);
    out.put("<!DOCTYPE html>\r\n<html lang=\"en\">\r\n<head>\r\n<meta charset=\"utf-8\">\r\n"
            "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\r\n<title>Site map</title>\r\n"
            "<link rel=\"stylesheet\" href=\"Ramuletstyle.css\">\r\n<style>\r\n"
            "  body { font: 14px/1.6 Verdana, \"DejaVu Sans\", sans-serif; margin: 16px 24px; color: ");
    out.put(ColorToHtml(settings.style.TextColor));
    out.put("; }\r\n  ul { padding-left: 1.5em; line-height: 28px; }\r\n"
            "  a { display: inline-block; min-height: 24px; }\r\n</style>\r\n</head>\r\n<body>\r\n<main>\r\n"
            "<h1>Site map</h1>\r\n<nav aria-label=\"Site map\">\r\n<ul>\r\n");
    const std::string frameTarget = FrameTarget(settings.options);
    // Each level: the siblings and the position of the next one; a level ends its list.
    std::vector<std::pair<NodeList, std::size_t>> stack{{tree.topLevel(), 0}};
    while (!stack.empty()) {
        auto& [siblings, pos] = stack.back();
        if (pos == siblings.size()) {
            stack.pop_back();
            out.put(stack.empty() ? "</ul>\r\n" : "</ul>\r\n</li>\r\n");
            continue;
        }
        const TreeNode* node = siblings[pos++];
        PutEntry(out, *node, frameTarget);
        if (node->childCount() > 0) {
            out.put("\r\n<ul>\r\n");
            stack.emplace_back(node->children(), 0);
        } else {
            out.put("</li>\r\n");
        }
    }
    out.put("</nav>\r\n</main>\r\n</body>\r\n</html>\r\n");
}

}  // namespace

std::string CaptionText(std::string_view caption)
{
    std::string out(kCaptionWidest * caption.size(), '\0');
    out.resize(static_cast<std::size_t>(PutCaptionText(out.data(), caption) - out.data()));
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
