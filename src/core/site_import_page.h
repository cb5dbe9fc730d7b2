#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dendrix {

/// `text` with every run of blanks and control characters made one blank, none at either end.
std::string SqueezeBlanks(std::string_view text);

/// The text of a page's first <h1>, its tags dropped, references decoded and blanks squeezed;
/// empty when there is none. Comments and raw-text elements (scripts, styles) are skipped.
std::string FirstHeading(std::string_view html);

/// The href of every <a> of a page in document order, references decoded.
std::vector<std::string> PageLinks(std::string_view html);

/// The site path (segments from the site's top folder joined by "/") that `href` on a page of
/// the folder at `folderPath` points to, percent-escapes decoded, fragment and query dropped;
/// empty when it points outside the site, to another scheme or host, or to the page itself.
std::string ResolveSitePath(std::string_view folderPath, std::string_view href);

}  // namespace dendrix
