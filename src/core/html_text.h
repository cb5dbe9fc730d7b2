#pragma once

#include "ascii.h"

#include <optional>
#include <string>
#include <string_view>

namespace dendrix {

/// The text of a page's first <title> element as a browser shows it in its tab: character
/// references decoded (named ones from the HTML 4 table, numeric ones in any form; each
/// decoded character is written as UTF-8), every other byte kept as it is. Comments and the
/// contents of <script> and <style> before the title are skipped. nullopt when the page has
/// no title. Throws Error with the reason, for the caller to name the file, when the page
/// cannot be HTML text: a NUL byte before the title ends (a binary or UTF-16 file), or a
/// <title> without its end tag.
std::optional<std::string> HtmlTitle(std::string_view html);

/// A blank as HTML counts it: space, TAB, LF, CR or FF.
inline bool IsHtmlSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

/// Where `</name` (any case; `name` in lower case) begins at or after `from`, as an end tag
/// ends it: followed by a blank, "/", ">" or the end of the text. npos when there is none.
std::size_t FindEndTag(std::string_view html, std::size_t from, std::string_view name);

/// A caption showing `text` in the built menu, where captions are HTML: runs of blanks and
/// control characters become one blank, leading and trailing ones go, and &, <, >, " and '
/// become character references. Every other byte is kept. The result holds no CR, LF or NUL
/// and does not start with a blank, so it is a caption a project file keeps.
std::string CaptionFromText(std::string_view text);

/// `text` (the contents of an element or an attribute value) with its character references
/// decoded as HtmlTitle decodes them.
std::string DecodeHtmlReferences(std::string_view text);

/// `text` with every %XX escape decoded; a % not followed by two hexadecimal digits stays.
std::string PercentDecode(std::string_view text);

/// Appends `byte` as a %XX escape (upper-case hex).
void AppendPercentEscape(std::string& out, char byte);

/// `text` as a URL path: bytes that are not letters, digits or one of -._~/!$()*+,;=@ become
/// %XX escapes (upper-case hex), so any file name makes a link a browser resolves to it.
std::string PercentEncodePath(std::string_view text);


/// Reads a start tag's attributes from `from`; returns the position after its '>' (npos when the
/// text ends first) and, when `href` is given, sets it to the raw value of the first href
/// attribute (`hasHref` tells whether there was one).
std::size_t ReadAttributes(std::string_view html, std::size_t from, std::string* href, bool* hasHref);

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

}  // namespace dendrix
