#pragma once

#include "node_tree.h"
#include "project_file.h"

#include <cstddef>
#include <string>
#include <vector>

namespace dendrix {

/// How an import arranges and captions what it finds.
struct ImportOptions {
    /// Captions are the pages' titles as they are: no shared prefix or suffix is dropped.
    bool keepTitles = false;
    /// The order of a folder's entries: by default the order in which the folder's index page
    /// links to them (the rest after those), for a sitemap the order of its URLs; by name, the
    /// natural order of the captions.
    enum class Order { Links, Name };
    Order order = Order::Links;
    /// Folders more than this many levels below the top one are merged into their ancestor at
    /// that level, which then lists all their pages; negative: no limit.
    int maxDepth = -1;
    /// An import that would make more items than this is refused before anything is built; a
    /// project file holds at most kMaxProjectItems.
    std::size_t maxItems = kMaxProjectItems;
};

/// A title part that most pages shared, and how many captions lost it.
struct DroppedAffix {
    std::string text;
    std::size_t captions = 0;
};

/// What an import did beyond reading the site, in lines a user can read.
struct ImportReport {
    /// What was cleaned, one line each: "dropped ' — Product 1.0 documentation' from 529 captions".
    std::vector<std::string> cleaned;
    /// The same as facts, for a program that words them itself.
    std::vector<DroppedAffix> dropped;
    /// What was left out, one line each, naming it (a sitemap URL that is not http or https).
    std::vector<std::string> warnings;
};

/// A site as a tree, what was done to it, and which links of a project stand for its pages.
struct ImportResult {
    NodeTree tree;
    ImportReport report;
    /// What a new project made from the site starts with: the modern look of the menu. The
    /// output folder stays empty here, for the build's default.
    ProjectSettings settings;
    /// Links starting with one of these (folded to lower case for a sitemap's origins) point into
    /// the imported site; an update marks such an entry as removed when its page is gone.
    std::vector<std::string> linkScopes;
    bool scopesAreOrigins = false;
};

/// Builds the tree of an existing site. The result holds one top-level folder standing for the
/// whole site; nothing else is touched, so a failed import leaves every caller's tree as it was.
///
/// From a folder: every .html or .htm file (any case) becomes a document captioned with its
/// <title> as the page shows it, else its first <h1>, else its file name without extension with
/// "-" and "_" as blanks. A prefix or suffix that most titles share (" — Product 1.0
/// documentation", "MyCo | ") is dropped unless `keepTitles`. Every subfolder becomes a folder;
/// one holding index.html (else index.htm) is captioned with that page's caption and links to
/// it, and the page is not listed again inside it (the top folder as well; otherwise the top
/// folder is captioned with the source folder's name). Entries of one folder come in the order
/// in which the folder's index page links to them, then in natural order (see NaturalLess),
/// folders and pages mixed. Identical captions in one folder are told apart by the entries' file
/// names, in parentheses. A document links to its file by a relative URL from `linkBase` (the
/// project file's folder). Folders without a page anywhere below them are left out; names
/// starting with "." are hidden and left out; symbolic links to folders are not followed (a link
/// to a page is read). Throws Error naming the file for a page that cannot be read or is not
/// HTML text, a folder or entry that cannot be listed or examined (with the system's reason), a
/// source with no page at all, or more entries than a project may hold (kMaxProjectItems).
///
/// From any other file, read as a sitemap.xml in one pass: every <url>'s <loc> becomes a
/// document linking to that absolute URL, grouped into folders by the segments of its path, in
/// the sitemap's order. A URL that ends in "/" (else one ending in "/index.html") is its
/// folder's own page: the folder links to it. Other documents are captioned with the last path
/// segment (and query), percent-escapes decoded. The top folder is the site's host; when the
/// sitemap spans several hosts, each host is a folder under a top folder named like the file. A
/// <loc> that is not an http or https URL is left out with a warning. Throws Error naming the
/// file and the line for XML that is not well-formed, a sitemap index, another root element, a
/// <url> without <loc>, a file that grows while it is read, or no URL to import.
ImportResult ImportSite(const std::string& source, const std::string& linkBase, const ImportOptions& options);

/// ImportSite with the default options, its tree only.
NodeTree ImportSite(const std::string& source, const std::string& linkBase);

/// What updating a project from its site changed.
struct UpdateReport {
    std::size_t added = 0;
    /// Entries whose page is gone, as "caption (link)"; marked, or taken out when pruned.
    std::vector<std::string> removed;
};

/// Caption prefix of an entry whose page the last update did not find any more.
inline constexpr const char* kRemovedMark = "[removed] ";

/// Brings a project made by an import up to date with a fresh import of the same site, keeping
/// every caption, icon, target, state and order the author set. An entry is its page's when
/// their links match (fragment aside). Pages that are new are added, each under the entry that
/// stands for its folder, after the entry of the page that precedes it in the fresh import.
/// Entries linking into the site to a page that is gone get kRemovedMark before their caption,
/// or with `prune` are taken out (a folder that still holds entries only loses its link); an
/// entry whose page is back loses the mark. Entries linking elsewhere are left alone. Pages the
/// author deleted from the project come back as new: the project keeps no list of them.
UpdateReport UpdateImportedTree(NodeTree& project, const ImportResult& fresh, bool prune);

/// The natural order of captions: case folded, runs of digits by value, punctuation and blanks
/// before the first letter or digit ignored; true when `a` comes before `b`.
bool NaturalLess(const std::string& a, const std::string& b);

}  // namespace dendrix
