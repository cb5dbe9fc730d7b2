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

/// The five rule lines of the style sheet for these settings, in file order, and a sixth for
/// the current page's highlight colour when one is set.
std::vector<std::string> RebuildCss(const StyleSettings& style);

}  // namespace dendrix
