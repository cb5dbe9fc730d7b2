#pragma once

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

}  // namespace dendrix
