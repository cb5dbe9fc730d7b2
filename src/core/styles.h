#pragma once

#include "project_settings.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dendrix {

/// "#RRGGBB" with upper-case digits.
std::string ColorToHtml(TColor color);

/// The colour of a "#RRGGBB" text: the first character is not examined, characters after the
/// seventh are ignored, digits in either case. Throws Error("'<s>' is not a valid integer
/// value") where <s> is "$00" followed by the blue, green and red digit pairs as they stand
/// in the text (only the characters that exist when it is shorter than seven).
TColor HtmlToColor(std::string_view text);

/// The CSS keyword of a decoration index: 1 "underline", 2 "overline", 3 "line-through",
/// anything else (0, and -1 for no selection) "none".
std::string DecorationName(std::int32_t index);

/// The style sheet's rule lines for these settings, in file order. Classic: the five rules
/// for the page's body, links and cells, and a sixth for the current page's highlight colour
/// when one is set. Modern: the menu keeps its own light and dark palette, so only what
/// differs from the defaults is written, as --ramulet-* colour properties (back, text,
/// link, visited, hover) and link decorations inside the menu, then the highlight line.
std::vector<std::string> RebuildCss(const StyleSettings& style, Theme theme = Theme::Classic);

/// The contrast ratio of two colours as WCAG 2 defines it, from 1 (equal luminance) to 21
/// (black on white); the order of the two does not matter.
double ContrastRatio(TColor a, TColor b);

/// The ratio below which a text colour on a background is hard to read (WCAG 2 AA).
inline constexpr double kMinimumTextContrast = 4.5;

/// The colours of StyleSettings, by role.
enum class ColorRole { Background, Text, Link, VisitedLink, ActivatedLink, Highlight };

/// A foreground colour on a background that a visitor reads, with their contrast ratio.
struct ColorPair {
    ColorRole fore;
    ColorRole back;
    double ratio;
};

/// The pairs of the page that fall below kMinimumTextContrast: text and each link state on
/// the background and, when set, on the current page's highlight. In the modern theme a pair
/// counts only when one of its colours differs from its classic default, since otherwise the
/// menu's own palette (which meets the ratio) draws it.
std::vector<ColorPair> LowContrastPairs(const StyleSettings& style, Theme theme);

}  // namespace dendrix
