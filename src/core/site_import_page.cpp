#include "site_import_page.h"

#include "ascii.h"
#include "html_text.h"

namespace dendrix {

namespace {

bool IsHtmlSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

/// Where `</name` (any case) begins at or after `from`; npos when there is none.
std::size_t FindEndTag(std::string_view html, std::size_t from, std::string_view name)
{
    for (std::size_t at = html.find("</", from); at != std::string_view::npos; at = html.find("</", at + 1)) {
        std::size_t i = at + 2;
        std::size_t k = 0;
        while (k < name.size() && i < html.size() && AsciiLower(html[i]) == name[k]) ++i, ++k;
        if (k < name.size()) continue;
        if (i == html.size() || IsHtmlSpace(html[i]) || html[i] == '/' || html[i] == '>') return at;
    }
    return std::string_view::npos;
}

/// Reads a start tag's attributes from `from`; returns the position after its '>' (npos when the
/// text ends first) and sets `href` to the raw value of its first href attribute.
std::size_t ReadAttributes(std::string_view html, std::size_t from, std::string* href, bool* hasHref)
{
    std::size_t i = from;
    const std::size_t n = html.size();
    while (i < n) {
        while (i < n && (IsHtmlSpace(html[i]) || html[i] == '/')) ++i;
        if (i >= n) break;
        if (html[i] == '>') return i + 1;
        const std::size_t nameStart = i;
        while (i < n && !IsHtmlSpace(html[i]) && html[i] != '=' && html[i] != '>' && html[i] != '/') ++i;
        const std::string name = AsciiFolded(html.substr(nameStart, i - nameStart));
        while (i < n && IsHtmlSpace(html[i])) ++i;
        if (i >= n || html[i] != '=') continue;
        ++i;
        while (i < n && IsHtmlSpace(html[i])) ++i;
        std::string_view value;
        if (i < n && (html[i] == '"' || html[i] == '\'')) {
            const std::size_t close = html.find(html[i], i + 1);
            if (close == std::string_view::npos) return close;
            value = html.substr(i + 1, close - i - 1);
            i = close + 1;
        } else {
            const std::size_t start = i;
            while (i < n && !IsHtmlSpace(html[i]) && html[i] != '>') ++i;
            value = html.substr(start, i - start);
        }
        if (name == "href" && href && !*hasHref) {
            *href = std::string(value);
            *hasHref = true;
        }
    }
    return std::string_view::npos;
}

/// Walks the start tags of a page as a browser sees them, skipping comments, declarations and
/// the contents of raw-text elements. `onTag(name, href, hasHref, contentStart)` returns false
/// to stop.
template <class OnTag>
void ForEachStartTag(std::string_view html, OnTag&& onTag)
{
    static constexpr std::string_view kRawText[] = {"script", "style",   "textarea", "xmp", "title",
                                                    "iframe", "noembed", "noframes", "svg"};
    std::size_t i = 0;
    while (i < html.size()) {
        const std::size_t lt = html.find('<', i);
        if (lt == std::string_view::npos || lt + 1 >= html.size()) return;
        const char next = html[lt + 1];
        if (html.compare(lt, 4, "<!--") == 0) {
            const std::size_t close = html.find("-->", lt + 2);
            if (close == std::string_view::npos) return;
            i = close + 3;
        } else if (next == '!' || next == '?' || next == '/') {
            const std::size_t close = html.find('>', lt + 2);
            if (close == std::string_view::npos) return;
            i = close + 1;
        } else if (IsAsciiAlpha(next)) {
            std::size_t j = lt + 1;
            std::string tag;
            while (j < html.size() && !IsHtmlSpace(html[j]) && html[j] != '/' && html[j] != '>')
                tag += AsciiLower(html[j++]);
            std::string href;
            bool hasHref = false;
            const std::size_t contentStart = ReadAttributes(html, j, tag == "a" ? &href : nullptr, &hasHref);
            if (contentStart == std::string_view::npos) return;
            if (!onTag(tag, href, hasHref, contentStart)) return;
            i = contentStart;
            if (tag == "plaintext") return;
            for (std::string_view raw : kRawText) {
                if (tag != raw) continue;
                const std::size_t end = FindEndTag(html, contentStart, raw);
                i = end == std::string_view::npos ? html.size() : end;
                break;
            }
        } else {
            i = lt + 1;
        }
    }
}

}  // namespace

std::string SqueezeBlanks(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    bool pendingBlank = false;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7F) {
            pendingBlank = !out.empty();
            continue;
        }
        if (pendingBlank) out += ' ';
        pendingBlank = false;
        out += c;
    }
    return out;
}

std::string FirstHeading(std::string_view html)
{
    std::string heading;
    ForEachStartTag(html, [&](const std::string& tag, const std::string&, bool, std::size_t contentStart) {
        if (tag != "h1") return true;
        std::size_t end = FindEndTag(html, contentStart, "h1");
        if (end == std::string_view::npos) end = html.size();
        // The heading's text as shown: markup inside it (links, emphasis, comments) dropped.
        std::string text;
        for (std::size_t i = contentStart; i < end; ++i) {
            if (html[i] == '<') {
                const bool comment = html.compare(i, 4, "<!--") == 0;
                const std::size_t close = comment ? html.find("-->", i + 4) : html.find('>', i + 1);
                if (close == std::string_view::npos || close >= end) break;
                i = comment ? close + 2 : close;
                text += ' ';
                continue;
            }
            text += html[i];
        }
        heading = SqueezeBlanks(DecodeHtmlReferences(text));
        return heading.empty();
    });
    return heading;
}

std::vector<std::string> PageLinks(std::string_view html)
{
    std::vector<std::string> links;
    ForEachStartTag(html, [&](const std::string& tag, const std::string& href, bool hasHref, std::size_t) {
        if (tag == "a" && hasHref) links.push_back(DecodeHtmlReferences(href));
        return true;
    });
    return links;
}

std::string ResolveSitePath(std::string_view folderPath, std::string_view href)
{
    while (!href.empty() && IsHtmlSpace(href.front())) href.remove_prefix(1);
    while (!href.empty() && IsHtmlSpace(href.back())) href.remove_suffix(1);
    href = href.substr(0, href.find_first_of("?#"));
    if (href.empty() || href.front() == '/') return {};
    // A scheme ("https:", "mailto:") comes before any slash.
    const std::size_t colon = href.find(':');
    if (colon != std::string_view::npos && colon < href.find('/')) return {};

    std::vector<std::string> segments;
    const auto append = [&segments](std::string_view path, bool decode) {
        std::size_t at = 0;
        while (at <= path.size()) {
            const std::size_t slash = std::min(path.find('/', at), path.size());
            const std::string segment = decode ? PercentDecode(path.substr(at, slash - at))
                                               : std::string(path.substr(at, slash - at));
            at = slash + 1;
            if (segment.empty() || segment == ".") continue;
            if (segment == "..") {
                if (segments.empty()) return false;
                segments.pop_back();
                continue;
            }
            segments.push_back(segment);
        }
        return true;
    };
    if (!append(folderPath, false) || !append(href, true) || segments.empty()) return {};
    std::string path = segments[0];
    for (std::size_t k = 1; k < segments.size(); ++k) path += "/" + segments[k];
    return path;
}

}  // namespace dendrix
