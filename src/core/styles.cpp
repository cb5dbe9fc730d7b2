#include "styles.h"

#include "errors.h"
#include "integer.h"

namespace dendrix {

std::string ColorToHtml(TColor color)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text = "#";
    for (int shift = 0; shift < 24; shift += 8) {
        const unsigned byte = (color >> shift) & 0xFF;
        text += digits[byte >> 4];
        text += digits[byte & 0xF];
    }
    return text;
}

TColor HtmlToColor(std::string_view text)
{
    // Blue, green, red: the pairs reordered so that the number has red in its lowest byte.
    std::string reordered = "$00";
    for (std::size_t start : {5u, 3u, 1u})
        if (start < text.size()) reordered += text.substr(start, 2);

    TColor color = 0;
    bool valid = reordered.size() == 9;
    for (std::size_t i = 3; valid && i < reordered.size(); ++i) {
        const char c = reordered[i];
        const int d = HexDigitValue(c);
        valid = d >= 0;
        color = color << 4 | static_cast<TColor>(d);
    }
    if (!valid) throw Error("'" + reordered + "' is not a valid integer value");
    return color;
}

std::string DecorationName(std::int32_t index)
{
    switch (index) {
        case 1:
            return "underline";
        case 2:
            return "overline";
        case 3:
            return "line-through";
        default:
            return "none";
    }
}

std::vector<std::string> RebuildCss(const StyleSettings& style)
{
    std::vector<std::string> lines = {
        "BODY {background-color: " + ColorToHtml(style.BackColor) + "}",
        "A:link {text-decoration: " + DecorationName(style.LinkStyle) +
            "; color: " + ColorToHtml(style.LinkColor) + "}",
        "A:visited {text-decoration: " + DecorationName(style.VisitedLinkStyle) +
            "; color: " + ColorToHtml(style.VisitedLinkColor) + "}",
        "A:hover {text-decoration: " + DecorationName(style.ActivatedLinkStyle) +
            "; color: " + ColorToHtml(style.ActivatedLinkColor) + "}",
        "TD {color: " + ColorToHtml(style.TextColor) + "}",
    };
    if (style.HighlightColor)
        lines.push_back("TD.RamuletCurrent {background-color: " + ColorToHtml(*style.HighlightColor) + "}");
    return lines;
}

}  // namespace dendrix
