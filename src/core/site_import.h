#pragma once

#include "node_tree.h"

#include <string>

namespace dendrix {

/// Builds the tree of an existing site. The result holds one top-level folder standing for the
/// whole site; nothing else is touched, so a failed import leaves every caller's tree as it was.
///
/// From a folder: every .html or .htm file (any case) becomes a document captioned with its
/// <title> as the page shows it (see CaptionFromText), or with its file name when the title is
/// missing or blank; every subfolder becomes a folder captioned with its name; the top folder is
/// captioned with the source folder's name. A document links to its file by a relative URL from
/// `linkBase` (the project file's folder). A folder whose own index.html (else index.htm) exists
/// links to it as well, and that page stays in the folder as its first document. Entries are
/// sorted by name, case folded, with index.html and index.htm first. Folders without a page
/// anywhere below them are left out; names starting with "." are hidden and left out; symbolic
/// links to folders are not followed (a link to a page is read). Throws Error naming the file for
/// a page that cannot be read or is not HTML text, a folder that cannot be listed, or a source
/// with no page at all.
///
/// From any other file, read as a sitemap.xml: every <url>'s <loc> becomes a document linking
/// to that absolute URL, grouped into folders by the segments of its path and sorted as above.
/// A URL that ends in "/" is its folder's own page: the folder links to it and it is the folder's
/// first document, captioned like the folder. Other documents are captioned with the last path
/// segment (and query), percent-escapes decoded. The top folder is the site's host; when the
/// sitemap spans several hosts, each host is a folder under a top folder named like the file.
/// Throws Error naming the file and the line for XML that is not well-formed, a sitemap index,
/// another root element, a <url> without <loc> or a <loc> that is not an absolute URL.
NodeTree ImportSite(const std::string& source, const std::string& linkBase);

}  // namespace dendrix
