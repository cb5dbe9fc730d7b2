/*
 * Turns a folder of HTML pages or a sitemap file into a project tree. ImportSite looks at what the
 * source is and hands it to ImportFolder or ImportSitemap, which collect pages and folders into an
 * Outline, a flat table linked by indexes. The Outline's passes then run in a fixed order, later
 * ones relying on earlier ones: cleanTitles (for a folder source), foldIndexPages, order, flatten,
 * and build, which makes the nodes. A source that cannot be read or would exceed the item limit
 * ends the import through Refuse, so no partial tree comes back.
 */
#include "site_import.h"

#include "ascii.h"
#include "errors.h"
#include "file_io.h"
#include "html_text.h"
#include "project_file.h"
#include "site_import_page.h"

#include <libxml/parser.h>
#include <libxml/uri.h>
#include <libxml/xmlreader.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace dendrix {

namespace {

namespace fs = std::filesystem;

// Stands for both "no entry" and "no rank". As the largest std::size_t it makes unranked entries
// sort behind ranked ones in Outline::order without a special case.
constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// The size test has to come first: for a text shorter than the tail the subtraction would wrap
// around.
bool EndsWith(std::string_view text, std::string_view tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Needs no size test, since compare() clamps the count to the text's length and a text shorter
// than the head then compares unequal.
bool StartsWith(std::string_view text, std::string_view head)
{
    return text.compare(0, head.size(), head) == 0;
}

// Case is ignored, so "INDEX.HTM" is a page too.
bool IsPageName(const std::string& name)
{
    const std::string folded = AsciiFolded(name);
    return EndsWith(folded, ".html") || EndsWith(folded, ".htm");
}

/// A file name as a caption: without its extension, "-" and "_" read as blanks.
std::string NameAsText(std::string_view name)
{
    // Only the last extension goes, so "v1.2.html" reads "v1.2"; a dot in first place is part of
    // the name and stays.
    const std::size_t dot = name.rfind('.');
    std::string text(dot != std::string_view::npos && dot > 0 ? name.substr(0, dot) : name);
    std::replace(text.begin(), text.end(), '-', ' ');
    std::replace(text.begin(), text.end(), '_', ' ');
    // A name made of nothing but separators, such as "--.html", would leave an empty caption, so
    // it is shown as it is.
    const std::string squeezed = SqueezeBlanks(text);
    return squeezed.empty() ? std::string(name) : squeezed;
}

/// A path as a message shows it: a chain of folders longer than a screen line keeps its two ends.
std::string ShownPath(const std::string& path)
{
    constexpr std::size_t kHead = 80, kTail = 120;
    // The 5 spare bytes make sure that cutting shortens: a path of 206 bytes becomes at most 80 +
    // 3 + 120 = 203.
    if (path.size() <= kHead + kTail + 5) return path;
    // Both cuts may land inside a UTF-8 character. Continuation bytes have the form 10xxxxxx, so
    // the head backs up and the tail moves on until each cut stands at the start of a character;
    // the result can only get shorter by this.
    std::size_t head = kHead, tail = path.size() - kTail;
    while (head > 0 && (static_cast<unsigned char>(path[head]) & 0xC0) == 0x80) --head;
    while (tail < path.size() && (static_cast<unsigned char>(path[tail]) & 0xC0) == 0x80) ++tail;
    return path.substr(0, head) + "..." + path.substr(tail);
}

// Ends the import by exception; callers count on it not returning and go on without a check of
// their own.
[[noreturn]] void Refuse(const std::string& what, const std::string& reason)
{
    throw Error("Cannot import " + ShownPath(what) + ": " + reason);
}

// Where a caption came from. It decides two things later: only Title captions take part in
// cleanTitles, and a folder takes over its index page's caption only if that is not a mere Name.
enum class TextFrom { Name, Heading, Title };

/// One entry of the import while it is collected: the whole site is a flat table (parents
/// before children, no recursion anywhere) that becomes nodes only once complete.
struct Entry {
    std::string text;  // the caption as plain text; made HTML at the end
    // Empty for a folder without a page of its own; build drops such a folder unless a page is
    // kept somewhere below it.
    std::string link;
    std::string name;  // file or folder name (a sitemap's: segment and query)
    // Index into the Outline's table, not a pointer. It is kNone for the top entry and for an
    // index page that was folded into its folder.
    std::size_t parent = kNone;
    std::vector<std::size_t> children;
    std::size_t rank = kNone;  // place among the links of its folder's index page
    TextFrom from = TextFrom::Name;
    bool folder = false;
    bool ownPage = false;  // a sitemap URL ending in "/"
};

// The table of entries and the passes over it. Entry 0 is the top folder, and entries are
// addressed by index. None is ever removed: a pass takes an entry out of the tree by dropping it
// from its parent's children, so an index stays good throughout.
class Outline {
public:
    explicit Outline(std::string topText)
    {
        Entry top;
        top.text = std::move(topText);
        top.folder = true;
        entries_.push_back(std::move(top));
    }

    // Links the entry in both directions and returns its index. The parent must already be in the
    // table, which is what keeps parents before children.
    std::size_t add(std::size_t parent, Entry entry)
    {
        entry.parent = parent;
        entries_.push_back(std::move(entry));
        entries_[parent].children.push_back(entries_.size() - 1);
        return entries_.size() - 1;
    }
    Entry& operator[](std::size_t i) { return entries_[i]; }
    std::size_t size() const { return entries_.size(); }

    /// Drops the prefix and suffix most titles share, reporting each.
    void cleanTitles(ImportReport& report)
    {
        // Suffixes go first, and the titles are gathered and counted anew for the prefixes, so the
        // second round sees the texts as the first one left them.
        for (const bool suffix : {true, false}) {
            std::vector<Entry*> titled;
            for (Entry& e : entries_)
                if (e.from == TextFrom::Title && !e.folder) titled.push_back(&e);
            const std::string affix = SharedAffix(titled, suffix);
            if (affix.empty()) continue;
            std::size_t count = 0;
            for (Entry* e : titled) {
                std::string& t = e->text;
                // A title that consists of the affix alone, or lacks it, keeps its text.
                if (t.size() <= affix.size() || !(suffix ? EndsWith(t, affix) : StartsWith(t, affix))) continue;
                const std::string rest = SqueezeBlanks(suffix ? t.substr(0, t.size() - affix.size())
                                                              : t.substr(affix.size()));
                // Nothing but blanks would remain, so the caption stays whole and is not counted.
                if (rest.empty()) continue;
                t = rest;
                ++count;
            }
            if (count == 0) continue;
            report.dropped.push_back({affix, count});
            report.cleaned.push_back("dropped '" + affix + "' from " + std::to_string(count) +
                                     (count == 1 ? " caption" : " captions"));
        }
    }

    /// A folder whose own page is known links to it, shows its caption when that came from the
    /// page, and does not list it again.
    void foldIndexPages(bool fromSitemap)
    {
        // Runs after cleanTitles, so a folder takes over the shortened caption, and before order
        // and flatten, which then no longer meet the index page among the children.
        for (std::size_t f = 0; f < entries_.size(); ++f) {
            Entry& folder = entries_[f];
            if (!folder.folder) continue;
            std::size_t index = kNone;
            // One more than the worst rank that qualifies: ordinary pages get 3 and never beat it.
            // A sitemap's ".../docs/" (0) wins over ".../docs/index.html" (1), which wins over
            // "index.htm" (2). Between equals the first one found stays.
            int best = 3;
            for (const std::size_t c : folder.children) {
                const Entry& e = entries_[c];
                if (e.folder) continue;
                const std::string name = AsciiFolded(e.name);
                const int rank = e.ownPage ? 0 : name == "index.html" ? 1 : name == "index.htm" ? 2 : 3;
                if (rank < best) best = rank, index = c;
            }
            if (index == kNone) continue;
            Entry& page = entries_[index];
            folder.link = page.link;
            if (!fromSitemap && page.from != TextFrom::Name) folder.text = page.text;
            folder.children.erase(std::find(folder.children.begin(), folder.children.end(), index));
            // The entry remains in the table but is now out of the tree: nothing lists it as a
            // child any more.
            page.parent = kNone;
        }
    }

    /// Entries linked from their folder's index page first, in that order; the rest in natural
    /// order, or in the order they came (a sitemap's).
    void order(bool byLinks, bool keepArrival)
    {
        for (Entry& folder : entries_) {
            if (!folder.folder) continue;
            // The sort must be stable, because for a sitemap in link order the comparison calls
            // all entries of a folder equal and their order of arrival has to survive.
            std::stable_sort(folder.children.begin(), folder.children.end(), [&](std::size_t a, std::size_t b) {
                const Entry& x = entries_[a];
                const Entry& y = entries_[b];
                if (byLinks && x.rank != y.rank) return x.rank < y.rank;
                if (byLinks && keepArrival) return false;
                // NaturalLess ignores case, leading punctuation and leading zeros, so different
                // captions may tie. The name then decides, which keeps the result independent of
                // the order in which the directory was read.
                if (NaturalLess(x.text, y.text)) return true;
                if (NaturalLess(y.text, x.text)) return false;
                return x.name < y.name;
            });
        }
    }

    /// Every folder `maxDepth` levels below `root` takes in all pages below it, in tree order.
    void flatten(std::size_t root, int maxDepth)
    {
        // A negative depth means no limit. With 0 the root itself takes in all pages; with 1 each
        // folder directly below it does.
        if (maxDepth < 0) return;
        std::vector<std::pair<std::size_t, int>> pending{{root, 0}};
        while (!pending.empty()) {
            const auto [f, level] = pending.back();
            pending.pop_back();
            if (level < maxDepth) {
                // Still above the limit: the folder stays as it is and only its subfolders are
                // looked at.
                for (const std::size_t c : entries_[f].children)
                    if (entries_[c].folder) pending.emplace_back(c, level + 1);
                continue;
            }
            std::vector<std::size_t> flat;
            // Children are pushed in reverse so that the first one is popped first. The walk is
            // thus pre-order, and the merged list keeps the order set by the order pass.
            std::vector<std::size_t> stack(entries_[f].children.rbegin(), entries_[f].children.rend());
            while (!stack.empty()) {
                const std::size_t e = stack.back();
                stack.pop_back();
                if (!entries_[e].folder) {
                    flat.push_back(e);
                    continue;
                }
                // The folder itself disappears here, and its link would go with it. A new page
                // entry with the folder's caption and link takes its place, ahead of the pages
                // from inside that folder.
                if (!entries_[e].link.empty()) {
                    Entry page;
                    page.text = entries_[e].text;
                    page.link = entries_[e].link;
                    page.name = entries_[e].name;
                    page.parent = entries_[e].parent;  // for its name below; replaced right after
                    entries_.push_back(std::move(page));
                    flat.push_back(entries_.size() - 1);
                }
                stack.insert(stack.end(), entries_[e].children.rbegin(), entries_[e].children.rend());
            }
            // A merged page is told apart by its path below the folder that takes it in.
            for (const std::size_t e : flat) {
                // For a page at api/v2/list.html below f, the walk up the parents makes
                // "list.html" into "v2/list.html" and then "api/v2/list.html", and stops at f. Two
                // pages called "list.html" from different subfolders so keep different names for
                // TellApart. Only pages are renamed, so the folder names read here are still the
                // plain ones.
                std::string name = entries_[e].name;
                for (std::size_t p = entries_[e].parent; p != f && p != kNone && p != root; p = entries_[p].parent)
                    name = entries_[p].name + "/" + name;
                entries_[e].name = std::move(name);
                entries_[e].parent = f;
            }
            entries_[f].children = std::move(flat);
        }
    }

    /// The tree below `root`, without folders that hold no page. Throws when it would hold more
    /// items than a project may.
    NodeTree build(std::size_t root, const std::string& source, std::size_t maxItems)
    {
        // Pre-order, then kept from the leaves up: a folder is kept for a page below it or its own.
        std::vector<std::size_t> order;
        // An explicit stack instead of recursion, so folder nesting of any depth cannot exhaust
        // the call stack.
        std::vector<std::size_t> stack{root};
        while (!stack.empty()) {
            const std::size_t e = stack.back();
            stack.pop_back();
            order.push_back(e);
            stack.insert(stack.end(), entries_[e].children.rbegin(), entries_[e].children.rend());
        }
        std::vector<bool> keep(entries_.size(), false);
        // Taken from the children lists actually walked, not from Entry::parent: when the root is
        // a sitemap's single host, its entry still names entry 0 as parent, yet nothing above the
        // root may be kept or counted.
        std::vector<std::size_t> parentInOrder(entries_.size(), kNone);
        for (const std::size_t e : order)
            for (const std::size_t c : entries_[e].children) parentInOrder[c] = e;
        // Backwards through a pre-order list, children come before their parent, so one pass
        // carries "keep" from a page up to the root.
        for (std::size_t k = order.size(); k-- > 0;) {
            const std::size_t e = order[k];
            if (!entries_[e].folder || !entries_[e].link.empty()) keep[e] = true;
            if (keep[e] && parentInOrder[e] != kNone) keep[parentInOrder[e]] = true;
        }
        if (!keep[root]) Refuse(source, "it holds no .html or .htm page");
        // The exact count, root included. The checks made while reading only bound the number
        // roughly, since folders may still be dropped or merged after them.
        const std::size_t items = static_cast<std::size_t>(std::count(keep.begin(), keep.end(), true));
        if (items > maxItems)
            Refuse(source, "it would make " + std::to_string(items) + " items, more than the " +
                               std::to_string(maxItems) + " a project may hold");

        NodeTree tree;
        // Node of each entry, filled in when the parent folder is handled. Pre-order guarantees
        // that it is set before the entry's own turn comes.
        std::vector<TreeNode*> made(entries_.size(), nullptr);
        made[root] = tree.addChild(nullptr, CaptionFromText(entries_[root].text));
        for (const std::size_t e : order) {
            if (!keep[e]) continue;
            TreeNode* node = made[e];
            const Entry& entry = entries_[e];
            if (!entry.folder) {
                node->setImageIndex(nkDocument);
                node->setRecord(DocumentRecord());
                node->setLink(entry.link);
                continue;
            }
            node->setImageIndex(nkClosedFolder);
            node->setRecord(FolderRecord());
            node->setLink(entry.link);
            // Position k in this list is also the position of the child node below, as the nodes
            // are added in the same order to a folder that was empty; TellApart relies on that.
            std::vector<std::size_t> shown;
            for (const std::size_t c : entry.children)
                if (keep[c]) shown.push_back(c);
            for (const std::size_t c : shown) made[c] = tree.addChild(node, CaptionFromText(entries_[c].text));
            TellApart(shown, node);
        }
        return tree;
    }

private:
    /// The suffix (or prefix) most titles share, separator and blanks included; empty for none.
    static std::string SharedAffix(const std::vector<Entry*>& titled, bool suffix)
    {
        // A title splits where a separator stands between blanks (" — ", " | ", " - "), after a
        // colon (": "), or before a closing parenthesised part (" (Manual)").
        static constexpr std::string_view kSeparators[] = {"\xE2\x80\x94", "\xE2\x80\x93", "::", ":", "|", "-",
                                                           "\xC2\xB7",     "\xE2\x80\xA2", "\xC2\xBB", "~", "/"};
        // In how many titles each candidate occurs. For "Setup - Guide" the candidates are the
        // suffix " - Guide" or the prefix "Setup - "; a title with several separators offers one
        // for each.
        std::unordered_map<std::string, std::size_t> counts;
        // A set, so that a title counts once for a candidate however often it finds it.
        std::set<std::string> mine;
        for (const Entry* e : titled) {
            const std::string& t = e->text;
            mine.clear();
            // Starting at 1 and stopping before the last byte leaves at least one byte on either
            // side of the separator.
            for (std::size_t p = 1; p + 1 < t.size(); ++p) {
                for (const std::string_view sep : kSeparators) {
                    const std::size_t after = p + sep.size();
                    if (t.compare(p, sep.size(), sep) != 0 || after >= t.size() || t[after] != ' ') continue;
                    const bool blankBefore = t[p - 1] == ' ';
                    // Only a colon may follow a word directly, as in "Guide: Setup". A hyphen
                    // without a blank before it is taken as part of a word.
                    if (!blankBefore && sep != ":") continue;
                    mine.insert(suffix ? t.substr(blankBefore ? p - 1 : p) : t.substr(0, after + 1));
                    break;
                }
                if (suffix && t[p] == '(' && t[p - 1] == ' ' && t.back() == ')') mine.insert(t.substr(p - 1));
            }
            for (const std::string& m : mine) ++counts[m];
        }
        std::string best;
        std::size_t bestCount = 0;
        for (const auto& [affix, count] : counts) {
            if (count > bestCount || (count == bestCount && affix.size() > best.size())) best = affix, bestCount = count;
        }
        // An affix needs at least two titles and more than half of them: 3 of 5 will do, 2 of 4
        // will not. Two candidates that both pass this share some title, so if they also have the
        // same length they are the same text, and the order of the hash map does not affect the
        // result.
        return bestCount >= 2 && bestCount * 2 > titled.size() ? best : std::string();
    }

    /// Identical captions (case aside) among one folder's entries get their file names added:
    /// without extension when that tells them apart, else whole.
    void TellApart(const std::vector<std::size_t>& shown, TreeNode* folder)
    {
        // Grouped by the plain text of the entries, as the captions in the nodes have already been
        // made HTML.
        std::map<std::string, std::vector<std::size_t>> same;
        for (std::size_t k = 0; k < shown.size(); ++k) same[AsciiFolded(entries_[shown[k]].text)].push_back(k);
        std::set<std::string> taken;
        for (const auto& [caption, group] : same) {
            if (group.size() < 2) {
                taken.insert(caption);
                continue;
            }
            std::set<std::string> stems;
            for (const std::size_t k : group) stems.insert(AsciiFolded(Stem(entries_[shown[k]].name)));
            // With "a.html" and "b.html" both titled "Setup" the captions become "Setup (a)" and
            // "Setup (b)". With "intro.html" and "intro.htm" the stems are equal, so the whole
            // names are shown.
            const bool stemsDiffer = stems.size() == group.size();
            for (const std::size_t k : group) {
                const Entry& e = entries_[shown[k]];
                std::string text = e.text + " (" + (stemsDiffer ? Stem(e.name) : e.name) + ")";
                // Names differ within a folder; only a case-folded clash is left to count apart.
                std::string unique = text;
                // On a case-sensitive file system "A.html" and "a.html" may both be titled
                // "Setup". The first gives "Setup (A.html)"; the second folds to the same text and
                // becomes "Setup (a.html) (2)".
                for (int n = 2; !taken.insert(AsciiFolded(unique)).second; ++n)
                    unique = text + " (" + std::to_string(n) + ")";
                folder->child(static_cast<int>(k))->setCaption(CaptionFromText(unique));
            }
        }
    }

    // The name may be a path made by flatten, so only a dot inside the last part counts:
    // "api/v2/list.html" gives "api/v2/list", while "v1.2/readme" and "a/.x" stay whole.
    static std::string Stem(const std::string& name)
    {
        const std::size_t slash = name.rfind('/');
        const std::size_t dot = name.rfind('.');
        if (dot == std::string::npos || dot == 0 || (slash != std::string::npos && dot < slash + 2)) return name;
        return name.substr(0, dot);
    }

    // A deque: growing it moves no entry, so views of their texts stay valid.
    std::deque<Entry> entries_;
};

// ---- folder

struct PageRead {
    // Holds some text in any case: the title, else the first heading, else the file name.
    std::string text;
    TextFrom from = TextFrom::Name;
    std::vector<std::string> links;
};

// Works down from the title to the first heading to the file name, going on when one is missing or
// blank. Links are gathered only on request, as they matter only for an index page that sets the
// order of its folder.
PageRead ReadPage(const std::string& path, const std::string& fileName, bool wantLinks)
{
    const std::string bytes = ReadFileBytes(path);
    PageRead page;
    std::optional<std::string> title;
    try {
        title = HtmlTitle(bytes);
    } catch (const Error& e) {
        // The error from the title reader does not say which file it concerns, so it is raised
        // again with the path in front.
        Refuse(path, e.what());
    }
    if (title) page.text = SqueezeBlanks(*title);
    if (!page.text.empty()) {
        page.from = TextFrom::Title;
    } else if (!(page.text = FirstHeading(bytes)).empty()) {
        page.from = TextFrom::Heading;
    } else {
        page.text = NameAsText(fileName);
    }
    if (wantLinks) page.links = PageLinks(bytes);
    return page;
}

// The same names, case aside, that foldIndexPages accepts for a folder's own page; the two have to
// agree.
bool IsIndexName(const std::string& name)
{
    const std::string folded = AsciiFolded(name);
    return folded == "index.html" || folded == "index.htm";
}

ImportResult ImportFolder(const std::string& source, const std::string& linkBase, const ImportOptions& options)
{
    const fs::path base = fs::absolute(linkBase).lexically_normal();
    fs::path top = fs::absolute(source).lexically_normal();
    // A path such as "site/" or "." normalizes to one that ends in a slash and has no file name.
    // Its parent is the same folder without the slash, which gives the top entry a name. The root
    // directory has no relative part and is left alone.
    if (!top.has_filename() && top.has_relative_path()) top = top.parent_path();
    Outline outline(top.has_filename() ? top.filename().string() : top.string());
    const bool byLinks = options.order == ImportOptions::Order::Links;

    struct Pending {
        std::size_t entry;
        fs::path path;          // as the user named it, for messages
        fs::path absolute;      // for the links
        std::string sitePath;   // from the top folder, for links between pages
    };
    // Keys look like "guide/setup.html" or "guide/setup", relative to the top folder, which itself
    // has no key.
    std::unordered_map<std::string, std::size_t> bySitePath;  // pages and folders
    // Per folder, the links of its index page: index.html's when there are both.
    std::map<std::size_t, std::pair<bool, std::vector<std::string>>> indexLinks;
    const std::size_t maxItems = std::min(options.maxItems, kMaxProjectItems);
    std::size_t pages = 0;
    std::vector<Pending> pending{{0, fs::path(source), top, {}}};
    while (!pending.empty()) {
        // Moved out before the entry is popped, because the loop below pushes subfolders into the
        // same vector.
        const Pending folder = std::move(pending.back());
        pending.pop_back();
        const std::string prefix = folder.sitePath.empty() ? std::string() : folder.sitePath + "/";
        std::error_code ec;
        // The error_code form does not throw: a failure to open the folder or to step on ends the
        // loop with ec set, and the check after the loop then refuses the import.
        for (fs::directory_iterator it(folder.path, ec), end; !ec && it != end; it.increment(ec)) {
            const fs::path& path = it->path();
            const std::string name = path.filename().string();
            if (name.empty() || name[0] == '.') continue;
            // What cannot be examined fails the import: leaving it out would lose its pages unseen.
            std::error_code statusError;
            // Looks at the entry itself without following a link. Only real folders are descended
            // into, so a link back to a parent folder cannot make the walk endless.
            const fs::file_status own = it->symlink_status(statusError);
            if (statusError) Refuse(path.string(), statusError.message());
            if (fs::is_directory(own)) {
                Entry sub;
                sub.text = name;
                sub.name = name;
                sub.folder = true;
                const std::size_t entry = outline.add(folder.entry, std::move(sub));
                bySitePath.emplace(prefix + name, entry);
                pending.push_back({entry, path, folder.absolute / name, prefix + name});
                continue;
            }
            if (!IsPageName(name)) continue;
            // This time links are followed: a link to a page file is imported like the page.
            const fs::file_status status = fs::status(path, statusError);
            if (statusError) Refuse(path.string(), statusError.message());
            if (fs::is_directory(status)) continue;  // a link to a folder: not followed
            if (!fs::is_regular_file(status)) Refuse(path.string(), "it is not a regular file");
            const bool index = byLinks && IsIndexName(name);
            PageRead page = ReadPage(path.string(), name, index);
            if (index) {
                const bool html = AsciiFolded(name) == "index.html";
                auto& [isHtml, links] = indexLinks[folder.entry];
                // The directory may deliver the two index files in either order. The links of
                // index.html always replace what is there; those of index.htm are stored only
                // while none from index.html are.
                if (html || !isHtml) isHtml = html, links = std::move(page.links);
            }
            Entry doc;
            doc.text = std::move(page.text);
            doc.from = page.from;
            doc.name = name;
            // Relative to the link base by path text alone, without looking at the disk: base
            // /w/proj and page /w/site/a.html give "../site/a.html".
            doc.link = PercentEncodePath((folder.absolute / name).lexically_relative(base).generic_string());
            bySitePath.emplace(prefix + name, outline.add(folder.entry, std::move(doc)));
            // Every page is an item: a site far too large is refused before it is all read.
            if (++pages > maxItems)
                Refuse(source, "it would make more than the " + std::to_string(maxItems) +
                                   " items a project may hold");
        }
        if (ec) Refuse(folder.path.string(), ec.message());
    }

    // The order of a folder's index page: the first link to each entry (or into a subfolder).
    std::vector<std::string> folderPaths(outline.size());
    // Turns the map round, from entry to path. The top folder is not in the map, so its path stays
    // empty, which is what the prefix below expects.
    for (const auto& [path, entry] : bySitePath) folderPaths[entry] = path;
    for (const auto& [folder, index] : indexLinks) {
        const std::string& folderPath = folderPaths[folder];
        const std::string prefix = folderPath.empty() ? std::string() : folderPath + "/";
        std::size_t next = 0;
        for (const std::string& href : index.second) {
            const std::string target = ResolveSitePath(folderPath, href);
            // Skips links that lead out of this folder or to the folder itself.
            if (target.empty() || !StartsWith(target, prefix) || target.size() == prefix.size()) continue;
            const std::size_t slash = target.find('/', prefix.size());
            // Cut after the first part below the folder: from "guide", a link to
            // "guide/setup/first.html" becomes "guide/setup" and ranks that subfolder. Without a
            // further slash the position is npos and the whole target is looked up.
            const auto found = bySitePath.find(target.substr(0, slash));
            if (found == bySitePath.end() || outline[found->second].parent != folder) continue;
            // The first link decides; repeated ones neither move the entry nor use up a number.
            if (outline[found->second].rank == kNone) outline[found->second].rank = next++;
        }
    }

    ImportResult result;
    // Ranks must be set by now, since they are found through Entry::parent, which foldIndexPages
    // clears for index pages.
    if (!options.keepTitles) outline.cleanTitles(result.report);
    outline.foldIndexPages(false);
    outline.order(byLinks, false);
    outline.flatten(0, options.maxDepth);
    result.tree = outline.build(0, source, maxItems);

    // The imported folder as seen from the link base, "." being the base itself and written as
    // empty. The closing slash keeps "site/" from also being the beginning of "site2/a.html".
    std::string scope = PercentEncodePath(top.lexically_relative(base).generic_string());
    if (scope == ".") scope.clear();
    if (!scope.empty() && scope.back() != '/') scope += '/';
    result.linkScopes.push_back(scope);
    return result;
}

// ---- sitemap

struct XmlUriFree {
    void operator()(xmlURI* uri) const { xmlFreeURI(uri); }
};
struct XmlReaderFree {
    void operator()(xmlTextReader* reader) const { xmlFreeTextReader(reader); }
};

/// The parser's first error: the ones after it mostly follow from it.
struct FirstXmlError {
    bool seen = false;
    std::string text;
};

// Called by libxml2 while it parses. Warnings pass without notice; an error is only noted here,
// and ImportSitemap refuses the file once reading has stopped.
void KeepFirstXmlError(void* data, xmlError* error)
{
    auto* first = static_cast<FirstXmlError*>(data);
    if (first->seen || !error || error->level < XML_ERR_ERROR) return;
    first->seen = true;
    std::string message = error->message ? error->message : "not well-formed XML";
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
    first->text = "line " + std::to_string(error->line) + ": " + message;
}

/// The sitemap file as the parser reads it: never more than the size it had when opened.
struct SitemapInput {
    // Borrowed from the InputFile in ImportSitemap, which closes it.
    int fd = -1;
    off_t size = 0;
    off_t read = 0;
    bool grew = false;
    int error = 0;
};

// libxml2's read callback: the number of bytes, 0 at the end, or -1 to stop. The cause of a -1 is
// left in the context, because the parser would report only its consequence.
int ReadSitemap(void* context, char* buffer, int length)
{
    auto* in = static_cast<SitemapInput*>(context);
    ssize_t n;
    // A signal may interrupt the read before any byte has arrived; that is no failure, so it is
    // tried again.
    do {
        n = ::read(in->fd, buffer, static_cast<std::size_t>(length));
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        in->error = errno;
        return -1;
    }
    in->read += n;
    if (in->read > in->size) {
        in->grew = true;
        return -1;
    }
    return static_cast<int>(n);
}

int CloseSitemap(void*)
{
    return 0;  // the descriptor is closed by its owner
}

// Takes off the four characters XML counts as white space; a <loc> is often written on a line of
// its own.
std::string Trimmed(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    std::size_t a = 0, b = text.size();
    while (a < b && blank(text[a])) ++a;
    while (b > a && blank(text[b - 1])) --b;
    return std::string(text.substr(a, b - a));
}

/// An absolute URL cut into what the grouping needs; the text is kept whole as the link.
struct SiteUrl {
    std::string link;
    std::string origin;  // scheme and authority, case folded: which site
    std::string host;    // the authority as written
    std::vector<std::string> folders;
    std::string page;  // last path segment; empty for a folder's own page
    std::string query;
    bool web = false;  // http or https
};

std::optional<SiteUrl> ParseSiteUrl(const std::string& loc)
{
    SiteUrl url;
    // Written as escapes, as a browser sends them, blanks, controls, non-ASCII bytes (an IRI)
    // and the characters a URI may not hold make it a URI.
    static constexpr std::string_view kEscaped = "\"<>\\^`{|}";
    // "%" is kept as it is, so escapes already in the URL are not escaped a second time.
    for (const char c : loc) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte > 0x20 && byte < 0x7F && kEscaped.find(c) == std::string_view::npos) {
            url.link += c;
        } else {
            AppendPercentEscape(url.link, c);
        }
    }
    std::unique_ptr<xmlURI, XmlUriFree> uri(xmlParseURI(url.link.c_str()));
    if (!uri || !uri->scheme || !uri->server || !*uri->server) return std::nullopt;
    const std::string scheme = AsciiFolded(uri->scheme);
    url.web = scheme == "http" || scheme == "https";

    // The parts are cut from the escaped text, not taken from the parsed URI, so an escaped slash
    // (%2F) inside a segment does not split it.
    const std::string& link = url.link;
    const std::size_t authority = link.find("://");
    if (authority == std::string::npos) return std::nullopt;
    // A search that finds nothing gives npos, which min() turns into the end of the text.
    const std::size_t pathStart = std::min(link.find_first_of("/?#", authority + 3), link.size());
    const std::size_t pathEnd = std::min(link.find_first_of("?#", pathStart), link.size());
    url.host = link.substr(authority + 3, pathStart - authority - 3);
    url.origin = AsciiFolded(link.substr(0, pathStart));
    if (pathEnd < link.size() && link[pathEnd] == '?') {
        const std::size_t queryEnd = std::min(link.find('#', pathEnd), link.size());
        url.query = link.substr(pathEnd + 1, queryEnd - pathEnd - 1);
    }
    std::vector<std::string> segments;
    std::size_t at = pathStart;
    while (at < pathEnd) {
        const std::size_t slash = std::min(link.find('/', at), pathEnd);
        // Empty segments are left out, so "/a//b" groups like "/a/b"; the link itself keeps both
        // slashes.
        if (slash > at) segments.push_back(link.substr(at, slash - at));
        at = slash + 1;
    }
    const bool ownPage = pathEnd == pathStart || link[pathEnd - 1] == '/';
    if (!ownPage) {
        // There is a last segment here: the path is not empty and does not end in a slash.
        url.page = std::move(segments.back());
        segments.pop_back();
    }
    url.folders = std::move(segments);
    return url;
}

// The name without its namespace prefix, so a sitemap written with <sm:urlset> and <sm:url> is
// read the same way.
std::string LocalName(xmlTextReader* reader)
{
    const xmlChar* name = xmlTextReaderConstLocalName(reader);
    return name ? reinterpret_cast<const char*>(name) : "";
}

ImportResult ImportSitemap(const std::string& file, const ImportOptions& options)
{
    // A static's initializer runs once, even with several threads, so libxml2 is set up before its
    // first use here and not again.
    static const bool initialised = (xmlInitParser(), true);
    (void)initialised;
    SitemapInput in;
    const InputFile input(file);  // a regular file, or an error with the system's reason
    in.fd = input.fd();
    in.size = input.size();
    if (in.size == 0) Refuse(file, "it is empty");

    // No network, no external entities or DTDs, no messages on stderr: errors come back here.
    FirstXmlError first;
    // The reader keeps pointers to "in" and "first" and reads from the descriptor of "input". All
    // three are declared before it, so it is destroyed before them.
    std::unique_ptr<xmlTextReader, XmlReaderFree> reader(xmlReaderForIO(
        ReadSitemap, CloseSitemap, &in, nullptr, nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!reader) throw std::bad_alloc();
    xmlTextReaderSetStructuredErrorHandler(reader.get(), KeepFirstXmlError, &first);

    ImportResult result;
    Outline outline(fs::path(file).filename().string());
    // Folders already made, by parent and segment as written in the URL; the decoded segment
    // serves only as caption.
    std::map<std::pair<std::size_t, std::string>, std::size_t> folders;
    std::vector<std::string> origins;
    // Links already taken, as views into the entries' own strings. They hold because the table
    // never moves an entry and no link changes while the sitemap is read.
    std::unordered_set<std::string_view> seen;
    // Starts with the top entry. An own page is not counted, as it is expected to merge into its
    // folder.
    std::size_t items = 1;
    const std::size_t maxItems = std::min(options.maxItems, kMaxProjectItems);
    const auto folderOf = [&](std::size_t parent, const std::string& segment, const std::string& text) {
        const auto found = folders.find({parent, segment});
        if (found != folders.end()) return found->second;
        Entry sub;
        sub.text = text;
        sub.name = segment;
        sub.folder = true;
        const std::size_t made = outline.add(parent, std::move(sub));
        folders.emplace(std::make_pair(parent, segment), made);
        ++items;
        return made;
    };
    std::size_t listed = 0;
    const auto addUrl = [&](const std::string& loc, long line) {
        // Counted before any check, so that a file without URLs and one whose URLs were all left
        // out get different messages.
        ++listed;
        const std::string where = "line " + std::to_string(line) + ": ";
        if (loc.empty()) Refuse(file, where + "a <url> without a <loc>");
        std::optional<SiteUrl> url = ParseSiteUrl(loc);
        if (!url || !url->web) {
            result.report.warnings.push_back(file + ": " + where + "left out \"" + Excerpt(loc) +
                                             "\", which is not an http or https URL");
            return;
        }
        // Compared after escaping, so a URL written once with a blank and once with "%20" is the
        // same page. The first one stays.
        if (seen.count(url->link)) return;
        if (std::find(origins.begin(), origins.end(), url->origin) == origins.end()) origins.push_back(url->origin);
        // The origin is the key and the host only the caption: http and https versions of one host
        // become two folders.
        std::size_t folder = folderOf(0, url->origin, PercentDecode(url->host));
        for (const std::string& segment : url->folders) folder = folderOf(folder, segment, PercentDecode(segment));
        Entry doc;
        doc.link = std::move(url->link);
        if (url->page.empty()) {
            doc.ownPage = true;
        } else {
            doc.name = PercentDecode(url->page);
            doc.text = NameAsText(doc.name);
            if (!url->query.empty()) {
                // Without the query, "list.php?id=1" and "list.php?id=2" would have the same name.
                // It is added to the text after NameAsText, which would otherwise read its dots
                // and hyphens as parts of a file name.
                doc.name += "?" + PercentDecode(url->query);
                doc.text += "?" + PercentDecode(url->query);
            }
            ++items;
        }
        // Refused while reading: a sitemap far too large never fills the memory first.
        if (items > maxItems + 1)
            Refuse(file, "it would make more than the " + std::to_string(maxItems) + " items a project may hold");
        // The view must be of the link stored in the table, not of the local entry, which is gone
        // after this call.
        seen.insert(outline[outline.add(folder, std::move(doc))].link);
    };

    bool rootSeen = false;
    bool inUrl = false;
    bool haveLoc = false;
    std::string loc;
    long urlLine = 0;
    int status;
    // The reader returns 1 for each node, 0 at the end and a negative number on failure; the last
    // value is examined after the loop.
    while ((status = xmlTextReaderRead(reader.get())) == 1) {
        const int type = xmlTextReaderNodeType(reader.get());
        const int depth = xmlTextReaderDepth(reader.get());
        if (type == XML_READER_TYPE_ELEMENT) {
            const std::string name = LocalName(reader.get());
            if (depth == 0 && !rootSeen) {
                rootSeen = true;
                if (name == "sitemapindex") Refuse(file, "it is a sitemap index; import one of the sitemaps it lists");
                if (name != "urlset")
                    Refuse(file, "it is not a sitemap (its root element is <" + Excerpt(name) + ">, not <urlset>)");
            } else if (depth == 1 && name == "url") {
                urlLine = xmlGetLineNo(xmlTextReaderCurrentNode(reader.get()));
                haveLoc = false;
                loc.clear();
                inUrl = !xmlTextReaderIsEmptyElement(reader.get());
                // An empty element <url/> has no end tag to wait for, so it is handled at once,
                // and refused for its missing <loc>.
                if (!inUrl) addUrl({}, urlLine);
            } else if (depth == 2 && inUrl && name == "loc" && !haveLoc) {
                haveLoc = true;
                xmlChar* text = xmlTextReaderReadString(reader.get());
                loc = Trimmed(text ? reinterpret_cast<const char*>(text) : "");
                // The string was allocated by libxml2 and has to be freed by the caller; "loc"
                // holds its own copy.
                xmlFree(text);
            }
        } else if (type == XML_READER_TYPE_END_ELEMENT && depth == 1 && inUrl) {
            inUrl = false;
            addUrl(loc, urlLine);
        }
    }
    // The order of these checks picks the real cause: a stopped read also makes the parser fail,
    // so growth and read errors are reported before its message, and what the file holds is judged
    // only once it was read without error.
    if (in.grew) Refuse(file, "it grew while it was read");
    if (in.error != 0) Refuse(file, std::strerror(in.error));
    if (status < 0 || first.seen) Refuse(file, first.seen ? first.text : "it is not well-formed XML");
    if (!rootSeen) Refuse(file, "it holds no element");
    if (listed == 0) Refuse(file, "it lists no URL");
    // Still just the top entry: each accepted URL would have made at least a folder for its site.
    if (items == 1) Refuse(file, "it lists no http or https URL");

    // What only the reading needed goes before the tree is made: the peak is entries and tree.
    std::unordered_set<std::string_view>().swap(seen);
    std::map<std::pair<std::size_t, std::string>, std::size_t>().swap(folders);
    // One site: its host is the top folder.
    std::size_t root = 0;
    // The top entry's children are the sites alone, so with one origin the first child is that
    // site.
    if (origins.size() == 1) root = outline[0].children.front();
    outline.foldIndexPages(true);
    // A sitemap has no index page links to rank by, so link order here means the order in which
    // the URLs are listed.
    outline.order(options.order == ImportOptions::Order::Links, true);
    outline.flatten(root, options.maxDepth);
    result.tree = outline.build(root, file, maxItems);
    result.linkScopes = std::move(origins);
    result.scopesAreOrigins = true;
    return result;
}

}  // namespace

// Compares case aside, with runs of digits taken as numbers: "page 9" comes before "page 10".
// Texts that differ only in case, leading ASCII punctuation or leading zeros ("img7" and "img007")
// are neither less nor greater, so a caller that needs a fixed order has to break the tie.
bool NaturalLess(const std::string& a, const std::string& b)
{
    std::size_t i = 0, j = 0;
    // Passes over leading blanks, quotes and the like, but stops at a non-ASCII byte, which may
    // begin a letter.
    const auto skipLead = [](const std::string& s, std::size_t& k) {
        while (k < s.size() && !IsAsciiAlnum(s[k]) && static_cast<unsigned char>(s[k]) < 0x80) ++k;
    };
    skipLead(a, i);
    skipLead(b, j);
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    while (i < a.size() && j < b.size()) {
        if (digit(a[i]) && digit(b[j])) {
            // Numbers by value: leading zeros aside, the longer run is the larger number.
            std::size_t x = i, y = j;
            while (x < a.size() && a[x] == '0') ++x;
            while (y < b.size() && b[y] == '0') ++y;
            std::size_t xe = x, ye = y;
            while (xe < a.size() && digit(a[xe])) ++xe;
            while (ye < b.size() && digit(b[ye])) ++ye;
            if (xe - x != ye - y) return xe - x < ye - y;
            // Equally long runs without leading zeros compare as text just as they do by value.
            // Nothing is converted to a number, so no run of digits is too long.
            const int c = a.compare(x, xe - x, b, y, ye - y);
            if (c != 0) return c < 0;
            i = xe;
            j = ye;
            continue;
        }
        const char x = AsciiLower(a[i]), y = AsciiLower(b[j]);
        // As unsigned bytes, so that non-ASCII characters come after ASCII ones whether or not
        // char is signed.
        if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
        ++i;
        ++j;
    }
    // At least one text is used up here, and the one with nothing left comes first: "page" before
    // "page 2".
    return a.size() - i < b.size() - j;
}

ImportResult ImportSite(const std::string& source, const std::string& linkBase, const ImportOptions& options)
{
    std::error_code ec;
    // The error is not looked at: a source that does not exist is no directory and goes on to
    // ImportSitemap, where opening it fails with the system's reason.
    const fs::file_status status = fs::status(source, ec);
    if (fs::exists(status) && !fs::is_directory(status) && !fs::is_regular_file(status))
        Refuse(source, "it is neither a folder nor a sitemap file");
    ImportResult result =
        fs::is_directory(status) ? ImportFolder(source, linkBase, options) : ImportSitemap(source, options);
    result.settings.web.theme = Theme::Modern;
    return result;
}

// The short form with default options; the report, the settings and the link scopes are dropped.
NodeTree ImportSite(const std::string& source, const std::string& linkBase)
{
    return ImportSite(source, linkBase, ImportOptions()).tree;
}

}  // namespace dendrix
