/*
 * Pulls titles, attributes and end tags out of raw HTML, and converts text between plain,
 * HTML-escaped and percent-escaped forms. HtmlTitle drives the tag walk from the header, which
 * calls ReadAttributes to get past each start tag and FindEndTag to jump over raw-text contents;
 * the title found then goes through the reference decoder. The functions share no state and work
 * on bytes, so UTF-8 passes through undecoded. Positions are offsets into the page, with npos
 * meaning the text ended first.
 */
#include "html_text.h"

#include "ascii.h"
#include "errors.h"
#include "integer.h"

#include <libxml/HTMLparser.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace dendrix {

namespace {

// Picks the length from the size of cp and puts six bits into each trailing byte: 0x2013 becomes
// E2 80 93. It checks no range, so callers pass valid code points.
void AppendUtf8(std::string& out, std::uint32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Browsers read numeric references 0x80-0x9F as the windows-1252 characters of those bytes.
constexpr std::uint16_t kWindows1252[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                            0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};

// Zero, surrogates and values past 0x10FFFF have no character and become U+FFFD. For example,
// &#150; is 0x96, entry 22 of the table, and gives the en dash 0x2013.
std::uint32_t NumericReferenceValue(std::uint64_t value)
{
    if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0xFFFD;
    if (value >= 0x80 && value <= 0x9F) return kWindows1252[value - 0x80];
    return static_cast<std::uint32_t>(value);
}

/// Decodes the character references of RCDATA text; anything that is not one stays as it is.
std::string DecodeReferences(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t amp = text.find('&', i);
        out.append(text.substr(i, amp == std::string_view::npos ? std::string_view::npos : amp - i));
        if (amp == std::string_view::npos) break;
        i = amp + 1;
        if (i < text.size() && text[i] == '#') {
            std::size_t j = i + 1;
            const bool hex = j < text.size() && (text[j] == 'x' || text[j] == 'X');
            if (hex) ++j;
            const std::size_t digits = j;
            std::uint64_t value = 0;
            for (; j < text.size(); ++j) {
                const int d =
                    hex ? HexDigitValue(text[j]) : (text[j] >= '0' && text[j] <= '9' ? text[j] - '0' : -1);
                if (d < 0) break;
                // The cap keeps a long run of digits from overflowing. Once reached it holds,
                // since multiplying only grows the value, and 0x110000 is just past the last code
                // point, so the result is U+FFFD.
                value = std::min<std::uint64_t>(value * (hex ? 16 : 10) + static_cast<unsigned>(d), 0x110000);
            }
            // No digits, as in "&#x;": only the ampersand is written, and i still points at the
            // '#', so the next round copies the rest as plain text.
            if (j == digits) {
                out += '&';
                continue;
            }
            AppendUtf8(out, NumericReferenceValue(value));
            i = j < text.size() && text[j] == ';' ? j + 1 : j;
            continue;
        }
        // The whole run of letters and digits is looked up as one name; no shorter prefix is
        // tried.
        std::size_t j = i;
        while (j < text.size() && IsAsciiAlnum(text[j])) ++j;
        const htmlEntityDesc* entity = nullptr;
        if (j > i) {
            // The lookup needs a NUL-terminated name, which a view into the page is not.
            const std::string name(text.substr(i, j - i));
            entity = htmlEntityLookup(reinterpret_cast<const xmlChar*>(name.c_str()));
        }
        if (!entity) {
            out += '&';
            continue;
        }
        AppendUtf8(out, entity->value);
        // The closing semicolon is optional and is swallowed when present.
        i = j < text.size() && text[j] == ';' ? j + 1 : j;
    }
    return out;
}

// An end of npos means the whole page is checked.
void RefuseNul(std::string_view html, std::size_t end)
{
    if (std::memchr(html.data(), '\0', std::min(end, html.size())))
        throw Error("it is not an HTML text file (it holds NUL bytes)");
}

}  // namespace

// Each round reads one name and its optional value. When href is given, hasHref must point to a
// flag that starts false, because it is read before it is set.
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
        // An attribute without a value; i already stands at the next name or the '>'.
        if (i >= n || html[i] != '=') continue;
        ++i;
        while (i < n && IsHtmlSpace(html[i])) ++i;
        std::string_view value;
        if (i < n && (html[i] == '"' || html[i] == '\'')) {
            // A quoted value runs to the same quote character, so a '>' inside it does not end the
            // tag.
            const std::size_t close = html.find(html[i], i + 1);
            if (close == std::string_view::npos) return close;
            value = html.substr(i + 1, close - i - 1);
            i = close + 1;
        } else {
            // A slash does not end an unquoted value, so href=a/b is read whole.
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

std::size_t FindEndTag(std::string_view html, std::size_t from, std::string_view name)
{
    for (std::size_t at = html.find("</", from); at != std::string_view::npos; at = html.find("</", at + 1)) {
        std::size_t i = at + 2;
        std::size_t k = 0;
        while (k < name.size() && i < html.size() && AsciiLower(html[i]) == name[k]) ++i, ++k;
        if (k < name.size()) continue;
        // The name must end here, or "</titles>" would pass for the end of a title.
        if (i == html.size() || IsHtmlSpace(html[i]) || html[i] == '/' || html[i] == '>') return at;
    }
    return std::string_view::npos;
}

std::optional<std::string> HtmlTitle(std::string_view html)
{
    std::optional<std::string> title;
    // Returning false stops the walk at the first title. The walk skips svg contents, so a title
    // inside a drawing is not taken for the page's.
    ForEachStartTag(html, [&](const std::string& tag, const std::string&, bool, std::size_t contentStart) {
        if (tag != "title") return true;
        const std::size_t end = FindEndTag(html, contentStart, "title");
        // Checked before the missing end tag, so that a binary file is reported as such.
        RefuseNul(html, end);
        if (end == std::string_view::npos) throw Error("its <title> has no </title>");
        title = DecodeReferences(html.substr(contentStart, end - contentStart));
        return false;
    });
    if (!title) RefuseNul(html, html.size());
    return title;
}

// Every ampersand is escaped, even one that begins a reference, so the text must already be
// decoded.
std::string CaptionFromText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    bool pendingBlank = false;
    for (const char c : text) {
        // Where char is signed, UTF-8 bytes are negative and would count as blanks without this
        // conversion.
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7F) {
            // A blank is only noted here and written before the next visible character, which
            // drops leading and trailing ones: "  a \n b " gives "a b".
            pendingBlank = !out.empty();
            continue;
        }
        if (pendingBlank) out += ' ';
        pendingBlank = false;
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string DecodeHtmlReferences(std::string_view text)
{
    return DecodeReferences(text);
}

// Decoded output is not scanned again: "%2541" gives "%41". The result can hold any byte, NUL
// included.
std::string PercentDecode(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && HexDigitValue(text[i + 1]) >= 0 &&
            HexDigitValue(text[i + 2]) >= 0) {
            out += static_cast<char>(HexDigitValue(text[i + 1]) * 16 + HexDigitValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

void AppendPercentEscape(std::string& out, char byte)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    // Unsigned, so that the shift below gives an index from 0 to 15 for bytes from 0x80 up too.
    const auto value = static_cast<unsigned char>(byte);
    out += '%';
    out += kHex[value >> 4];
    out += kHex[value & 0xF];
}

// The slash is kept, so folder separators survive, while '%', '?' and '#' are escaped and cannot
// change how the link is read. "100%" becomes "100%25", which PercentDecode turns back.
std::string PercentEncodePath(std::string_view text)
{
    static constexpr std::string_view kKept = "-._~/!$()*+,;=@";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (IsAsciiAlnum(c) || kKept.find(c) != std::string_view::npos) {
            out += c;
        } else {
            AppendPercentEscape(out, c);
        }
    }
    return out;
}

}  // namespace dendrix
