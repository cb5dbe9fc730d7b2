#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace dendrix {

/// A colour as a 32-bit value: red in the lowest byte, then green, then blue, top byte zero.
using TColor = std::uint32_t;

constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clBlack = 0x000000;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clRed = 0x0000FF;

/// Global options of the main window that a project carries.
struct GlobalOptions {
    std::string TargetFrame = "main_frame";
    bool UseTextLinks = true;
    bool AutoClose = false;
    /// The tree keeps a visitor's open folders across reloads and pages of the site.
    bool RememberFolders = false;
};

/// Style settings of the colors dialog; a decoration of -1 means no selection ("none").
struct StyleSettings {
    TColor BackColor = clWhite;
    TColor TextColor = clBlack;
    TColor LinkColor = clBlue;
    TColor VisitedLinkColor = clBlue;
    TColor ActivatedLinkColor = clRed;
    std::int32_t LinkStyle = 0;
    std::int32_t VisitedLinkStyle = 0;
    std::int32_t ActivatedLinkStyle = 0;
    /// Background of the current page's caption in the tree; none keeps the script's own look.
    std::optional<TColor> HighlightColor;
};

/// How the generated menu looks: classic keeps the original pictures and rows; modern draws
/// SVG icons, full-width rows and a palette of its own. Projects without the option are classic.
enum class Theme { Classic, Modern };

/// Web options that only the build reads: kept after the file's end marker as key=value lines.
struct WebOptions {
    Theme theme = Theme::Classic;
    /// The folder a build writes, relative to the project file; empty: the application's out/.
    std::string OutputFolder;
    /// Lines of that section this version does not know, kept byte for byte and in order.
    std::vector<std::string> unknownLines;
};

/// Everything a project carries besides the tree, with the start-up defaults.
struct ProjectSettings {
    GlobalOptions options;
    StyleSettings style;
    WebOptions web;
};

}  // namespace dendrix
