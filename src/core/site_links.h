#pragma once

#include <string>

namespace dendrix {

/// A link to a file on disk, as a page in the site folder reaches it.
struct FileLink {
    /// A relative URL path, percent-encoded as imported links are ("my page.html",
    /// "docs/API.html", "../shared/a%23b.html").
    std::string text;
    /// The link climbs out of the site folder ("../"): it works where the folders around the
    /// site move with it (a copy of the whole project folder), not on a server holding the
    /// site alone. The caller may say so.
    bool outsideSite = false;
};

/// The link for `file` (absolute path) from pages in `siteFolder` (absolute path; a trailing
/// '/' is optional). A browser resolves "../" in the page's address by name, without asking
/// the disk, so the paths are first compared as given: a symbolic link inside the site stays
/// in the link as the author sees it. Only when the file is not inside the folder by name
/// are both resolved, which catches a site folder reached through a symbolic link and a file
/// picked by its real path (or the other way round). A file outside the folder either way
/// gets a relative "../" path rather than a file: address, which would work on this machine
/// only and which browsers refuse to follow from a page served over the web.
FileLink LinkToFile(const std::string& file, const std::string& siteFolder);

}  // namespace dendrix
