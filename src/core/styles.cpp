/*
 * Turns a project's colour and link-decoration settings into style sheet lines and measures how
 * readable the colours are on each other. Colours are integers with red in the lowest byte, an
 * order that the text conversions and the luminance weights both depend on. RebuildCss writes the
 * classic rules itself and hands the modern theme to ModernCss, which writes what departs from a
 * default StyleSettings and, for a changed back, derives matching text, band and ring colours.
 * Those derivations and LowContrastPairs both judge by ContrastRatio.
 */
#include "styles.h"

#include "errors.h"
#include "integer.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace dendrix {

std::string ColorToHtml(TColor color)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text = "#";
    // Red sits in the lowest byte and comes first in the text, so 0x28231F gives "#1F2328".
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
    // Starts 5, 3 and 1 are the blue, green and red pairs. The size check keeps substr from
    // throwing on a short text: "#12345" becomes "$0053412", eight characters instead of nine, and
    // is refused below with that string in the message.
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

namespace {

/// The relative luminance of one 8-bit channel, linearised.
double Channel(TColor color, int shift)
{
    const double c = static_cast<double>((color >> shift) & 0xFF) / 255.0;
    // The sRGB curve is linear near black and a power above it: a byte of 10 (0.0392) takes the
    // first branch, 11 (0.0431) the second.
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(TColor color)
{
    return 0.2126 * Channel(color, 0) + 0.7152 * Channel(color, 8) + 0.0722 * Channel(color, 16);
}

TColor Blend(TColor from, TColor to, double share)
{
    TColor mixed = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const double a = (from >> shift) & 0xFF, b = (to >> shift) & 0xFF;
        // Each channel moves on its own and is rounded: 200 going towards 0 by 0.06 becomes 188. A
        // share between 0 and 1 keeps the result between the two bytes, so it cannot spill into
        // the next channel.
        mixed |= static_cast<TColor>(std::lround(a + (b - a) * share)) << shift;
    }
    return mixed;
}

/// A band under the captions: the back moved a share of the way towards black (light back) or
/// white (dark back), less where a caption colour would fall below the readable contrast.
TColor Band(TColor back, const std::vector<TColor>& captions, double share)
{
    // Around a luminance of 0.18 black and white contrast about equally with the back (0.23 / 0.05
    // = 4.6 against 1.05 / 0.23 = 4.57), so this is where light ends and dark begins.
    const TColor towards = Luminance(back) > 0.18 ? 0x000000 : 0xFFFFFF;
    for (; share > 0.0; share -= 0.01) {
        const TColor band = Blend(back, towards, share);
        if (std::all_of(captions.begin(), captions.end(),
                        [&](TColor c) { return ContrastRatio(c, band) >= kMinimumTextContrast; }))
            return band;
    }
    return back;
}

/// A project's own back replaces the light and the dark palette's, so what is drawn on it comes
/// from it too: the text colour when none is set (the palette's own, or black or white on a
/// middling back), and the hover band, focus band and focus ring,
/// which would otherwise stay those of a palette whose back is not there.
void AddColoursForBack(const StyleSettings& style, std::vector<std::string>& lines)
{
    const StyleSettings defaults;
    const TColor back = style.BackColor;
    const bool light = Luminance(back) > 0.18;
    TColor text = style.TextColor;
    // A text colour equal to the default counts as not set; any other has been written by
    // ModernCss already, so the property is not written twice.
    if (text == defaults.TextColor) {
        text = light ? 0x28231F : 0xE8E5E3;
        // Black or white reaches 4.5 on its side of the 0.18 split, the worst case being white at
        // 1.05 / 0.23 = 4.57, so this second choice needs no check.
        if (ContrastRatio(text, back) < kMinimumTextContrast) text = light ? 0x000000 : 0xFFFFFF;
        lines.push_back(":root {--ramulet-text: " + ColorToHtml(text) + "}");
    }
    // Links without colours of their own take the text's.
    std::vector<TColor> captions = {text};
    for (auto field : {&StyleSettings::LinkColor, &StyleSettings::VisitedLinkColor, &StyleSettings::ActivatedLinkColor})
        if (style.*field != defaults.*field) captions.push_back(style.*field);
    const TColor hover = Band(back, captions, 0.06), focus = Band(back, captions, 0.12);
    TColor ring = light ? 0xD0570B : 0xF8B48A;
    // 3.0 is the WCAG minimum for parts of the interface other than text. The text colour was
    // among the captions, so it has at least 4.5 on any focus band that differs from the back.
    if (ContrastRatio(ring, focus) < 3.0) ring = text;
    lines.push_back(":root {--ramulet-band: " + ColorToHtml(hover) + "}");
    lines.push_back(":root {--ramulet-focus: " + ColorToHtml(focus) + "}");
    lines.push_back(":root {--ramulet-ring: " + ColorToHtml(ring) + "}");
}

std::vector<std::string> ModernCss(const StyleSettings& style)
{
    const StyleSettings defaults;
    std::vector<std::string> lines;
    const std::pair<const char*, TColor StyleSettings::*> colours[] = {
        {"back", &StyleSettings::BackColor},   {"text", &StyleSettings::TextColor},
        {"link", &StyleSettings::LinkColor},   {"visited", &StyleSettings::VisitedLinkColor},
        {"hover", &StyleSettings::ActivatedLinkColor}};
    for (const auto& [name, field] : colours)
        if (style.*field != defaults.*field)
            lines.push_back(std::string(":root {--ramulet-") + name + ": " + ColorToHtml(style.*field) + "}");
    const std::pair<const char*, std::int32_t StyleSettings::*> decorations[] = {
        {"link", &StyleSettings::LinkStyle}, {"visited", &StyleSettings::VisitedLinkStyle},
        {"hover", &StyleSettings::ActivatedLinkStyle}};
    for (const auto& [state, field] : decorations)
        if (DecorationName(style.*field) != "none")
            lines.push_back(std::string(".ramulet.modern A:") + state + " {text-decoration: " + DecorationName(style.*field) + "}");
    if (style.BackColor != defaults.BackColor) AddColoursForBack(style, lines);
    return lines;
}

}  // namespace

double ContrastRatio(TColor a, TColor b)
{
    const double la = Luminance(a), lb = Luminance(b);
    // The 0.05 keeps the divisor above zero and caps the ratio: white on black is 1.05 / 0.05 =
    // 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

std::vector<ColorPair> LowContrastPairs(const StyleSettings& style, Theme theme)
{
    const StyleSettings defaults;
    const auto colour = [](const StyleSettings& s, ColorRole role) -> std::optional<TColor> {
        switch (role) {
            case ColorRole::Background: return s.BackColor;
            case ColorRole::Text: return s.TextColor;
            case ColorRole::Link: return s.LinkColor;
            case ColorRole::VisitedLink: return s.VisitedLinkColor;
            case ColorRole::ActivatedLink: return s.ActivatedLinkColor;
            case ColorRole::Highlight: return s.HighlightColor;
        }
        return std::nullopt;
    };
    std::vector<ColorPair> low;
    for (const ColorRole back : {ColorRole::Background, ColorRole::Highlight}) {
        const std::optional<TColor> backColour = colour(style, back);
        if (!backColour) continue;
        for (const ColorRole fore : {ColorRole::Text, ColorRole::Link, ColorRole::VisitedLink, ColorRole::ActivatedLink}) {
            // Only the highlight can be empty, and it is not among these roles. In the test below,
            // the check for the highlight comes first so that the defaults' highlight is not
            // dereferenced.
            const TColor foreColour = *colour(style, fore);
            // The highlight is the project's own whenever it is set.
            const bool own = back == ColorRole::Highlight || foreColour != *colour(defaults, fore) ||
                             *backColour != *colour(defaults, back);
            if (theme == Theme::Modern && !own) continue;
            const double ratio = ContrastRatio(foreColour, *backColour);
            if (ratio < kMinimumTextContrast) low.push_back({fore, back, ratio});
        }
    }
    return low;
}

std::vector<std::string> RebuildCss(const StyleSettings& style, Theme theme)
{
    if (theme == Theme::Modern) {
        std::vector<std::string> lines = ModernCss(style);
        if (style.HighlightColor)
            lines.push_back("TD.RamuletCurrent {background-color: " + ColorToHtml(*style.HighlightColor) + "}");
        return lines;
    }
    // A:hover stands after A:link and A:visited because the three weigh the same and the last rule
    // that matches wins; moved up, it would lose its colour to them.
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
