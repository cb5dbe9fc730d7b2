/*
 * Gets heading text and site-relative links out of a page's raw HTML. FirstHeading and PageLinks
 * both walk the start tags with ForEachStartTag, whose callback returns true to go on. PageLinks
 * leaves an href as written apart from its references; ResolveSitePath turns such an href into a
 * site path by string work alone, without asking the disk.
 */
#include "site_import_page.h"

#include "ascii.h"
#include "html_text.h"

namespace dendrix {


std::string SqueezeBlanks(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    bool pendingBlank = false;
    for (const char c : text) {
        // Where char is signed, UTF-8 bytes from 0x80 up would be negative and pass for blanks.
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7F) {
            // Only noted here and written before the next kept byte, so runs at either end leave
            // nothing.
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
        // Decoded after the tags are gone, so "&lt;b&gt;" stays text; squeezed last, to catch
        // blanks that came from references.
        heading = SqueezeBlanks(DecodeHtmlReferences(text));
        // An h1 without text, such as one holding just an image, lets the scan go on to the next.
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
    // Cut before decoding, so an escaped "%23" or "%3F" stays part of a file name.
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
            // Split first, decoded second: an escaped "%2F" does not separate segments, while
            // "%2E%2E" still climbs.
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
    // From "docs/api", "../img/a%20b.html" drops "api" and gives "docs/img/a b.html"; one more
    // "../" than there are folders makes append fail.
    if (!append(folderPath, false) || !append(href, true) || segments.empty()) return {};
    std::string path = segments[0];
    for (std::size_t k = 1; k < segments.size(); ++k) path += "/" + segments[k];
    return path;
}

}  // namespace dendrix
