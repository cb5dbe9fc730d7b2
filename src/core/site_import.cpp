#include "site_import.h"

#include "ascii.h"
#include "errors.h"
#include "file_io.h"
#include "html_text.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/uri.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <system_error>
#include <utility>
#include <vector>

namespace dendrix {

namespace {

namespace fs = std::filesystem;

bool EndsWith(std::string_view text, std::string_view tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

bool IsPageName(const std::string& name)
{
    const std::string folded = AsciiFolded(name);
    return EndsWith(folded, ".html") || EndsWith(folded, ".htm");
}

/// Sort rank of a document: a folder's own page (a sitemap URL ending in "/"), then the pages a
/// server gives for the folder, then everything else.
enum Rank : int { kOwnPage = 0, kIndexHtml = 1, kIndexHtm = 2, kOther = 3 };

Rank RankOf(const std::string& name)
{
    const std::string folded = AsciiFolded(name);
    if (folded == "index.html") return kIndexHtml;
    if (folded == "index.htm") return kIndexHtm;
    return kOther;
}

/// The import is collected as a flat table (parents before children, no recursion anywhere) and
/// turned into nodes only once complete.
class Outline {
public:
    explicit Outline(std::string topCaption)
    {
        entries_.push_back({std::move(topCaption), {}, {}, kOther, true, 0, {}});
    }

    std::size_t addFolder(std::size_t parent, std::string caption, std::string sortName)
    {
        return add(parent, {std::move(caption), {}, std::move(sortName), kOther, true, parent, {}});
    }
    std::size_t addDocument(std::size_t parent, std::string caption, std::string link, std::string sortName,
                            Rank rank)
    {
        return add(parent,
                   {std::move(caption), std::move(link), std::move(sortName), rank, false, parent, {}});
    }
    const std::string& caption(std::size_t entry) const { return entries_[entry].caption; }

    /// The tree, or null when not one page was collected.
    std::optional<NodeTree> build()
    {
        std::vector<bool> keep(entries_.size(), false);
        for (std::size_t i = entries_.size(); i-- > 1;) {
            if (!entries_[i].folder) keep[i] = true;
            if (keep[i]) keep[entries_[i].parent] = true;
        }
        if (!keep[0]) return std::nullopt;

        NodeTree tree;
        std::vector<TreeNode*> made(entries_.size(), nullptr);
        std::vector<std::size_t> pending{0};
        made[0] = tree.addChild(nullptr, entries_[0].caption);
        while (!pending.empty()) {
            const std::size_t folder = pending.back();
            pending.pop_back();
            std::vector<std::size_t>& children = entries_[folder].children;
            std::sort(children.begin(), children.end(), [this](std::size_t a, std::size_t b) {
                const Entry& x = entries_[a];
                const Entry& y = entries_[b];
                if (x.rank != y.rank) return x.rank < y.rank;
                return x.folded != y.folded ? x.folded < y.folded : x.sortName < y.sortName;
            });
            TreeNode* parent = made[folder];
            parent->setImageIndex(nkClosedFolder);
            parent->setRecord(FolderRecord());
            for (const std::size_t c : children) {
                if (!keep[c]) continue;
                const Entry& e = entries_[c];
                made[c] = tree.addChild(parent, e.caption);
                if (e.folder) {
                    pending.push_back(c);
                    continue;
                }
                made[c]->setImageIndex(nkDocument);
                made[c]->setRecord(DocumentRecord());
                made[c]->setLink(e.link);
                // The first child is the folder's best page when it has one.
                if (parent->childCount() == 1 && e.rank != kOther) parent->setLink(e.link);
            }
        }
        return tree;
    }

private:
    struct Entry {
        std::string caption;
        std::string link;
        std::string sortName;
        Rank rank;
        bool folder;
        std::size_t parent;
        std::vector<std::size_t> children;
        std::string folded = AsciiFolded(sortName);
    };

    std::size_t add(std::size_t parent, Entry entry)
    {
        entries_.push_back(std::move(entry));
        entries_[parent].children.push_back(entries_.size() - 1);
        return entries_.size() - 1;
    }

    std::vector<Entry> entries_;
};

[[noreturn]] void Refuse(const std::string& what, const std::string& reason)
{
    throw Error("Cannot import " + what + ": " + reason);
}

// ---- folder

std::string PageCaption(const std::string& path, const std::string& fileName)
{
    const std::string bytes = ReadFileBytes(path);
    std::optional<std::string> title;
    try {
        title = HtmlTitle(bytes);
    } catch (const Error& e) {
        Refuse(path, e.what());
    }
    std::string caption = title ? CaptionFromText(*title) : std::string();
    return caption.empty() ? CaptionFromText(fileName) : caption;
}

NodeTree ImportFolder(const std::string& source, const std::string& linkBase)
{
    const fs::path base = fs::absolute(linkBase).lexically_normal();
    fs::path top = fs::absolute(source).lexically_normal();
    if (!top.has_filename() && top.has_relative_path()) top = top.parent_path();
    Outline outline(CaptionFromText(top.has_filename() ? top.filename().string() : top.string()));

    struct Pending {
        std::size_t entry;
        fs::path path;      // as the user named it, for messages
        fs::path absolute;  // for the links
    };
    std::vector<Pending> pending{{0, fs::path(source), top}};
    while (!pending.empty()) {
        const Pending folder = std::move(pending.back());
        pending.pop_back();
        std::error_code ec;
        for (fs::directory_iterator it(folder.path, ec), end; !ec && it != end; it.increment(ec)) {
            const fs::path& path = it->path();
            const std::string name = path.filename().string();
            if (name.empty() || name[0] == '.') continue;
            std::error_code statusError;
            if (fs::is_directory(it->symlink_status(statusError))) {
                pending.push_back({outline.addFolder(folder.entry, CaptionFromText(name), name), path,
                                   folder.absolute / name});
                continue;
            }
            if (!IsPageName(name)) continue;
            const fs::file_status status = fs::status(path, statusError);
            if (fs::is_directory(status)) continue;  // a link to a folder: not followed
            if (fs::exists(status) && !fs::is_regular_file(status))
                Refuse(path.string(), "it is not a regular file");
            const std::string link =
                PercentEncodePath((folder.absolute / name).lexically_relative(base).generic_string());
            outline.addDocument(folder.entry, PageCaption(path.string(), name), link, name, RankOf(name));
        }
        if (ec) Refuse(folder.path.string(), ec.message());
    }
    std::optional<NodeTree> tree = outline.build();
    if (!tree) Refuse(source, "it holds no .html or .htm page");
    return std::move(*tree);
}

// ---- sitemap

struct XmlDocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
struct XmlCtxtFree {
    void operator()(xmlParserCtxt* ctxt) const { xmlFreeParserCtxt(ctxt); }
};
struct XmlUriFree {
    void operator()(xmlURI* uri) const { xmlFreeURI(uri); }
};
using XmlDoc = std::unique_ptr<xmlDoc, XmlDocFree>;

/// The parser's first error: the ones after it mostly follow from it.
struct FirstXmlError {
    bool seen = false;
    std::string text;
};

void KeepFirstXmlError(void* data, xmlError* error)
{
    auto* first = static_cast<FirstXmlError*>(static_cast<xmlParserCtxt*>(data)->_private);
    if (first->seen || !error || error->level < XML_ERR_ERROR) return;
    first->seen = true;
    std::string message = error->message ? error->message : "not well-formed XML";
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
    first->text = "line " + std::to_string(error->line) + ": " + message;
}

XmlDoc ParseXml(const std::string& bytes, const std::string& file)
{
    static const bool initialised = (xmlInitParser(), true);
    (void)initialised;
    if (bytes.size() > static_cast<std::size_t>(INT_MAX)) Refuse(file, "the file is too large");
    std::unique_ptr<xmlParserCtxt, XmlCtxtFree> ctxt(xmlNewParserCtxt());
    if (!ctxt) throw std::bad_alloc();
    FirstXmlError first;
    ctxt->_private = &first;
    ctxt->sax->serror = KeepFirstXmlError;
    // No network, no external entities or DTDs, no messages on stderr: errors come back here.
    XmlDoc doc(xmlCtxtReadMemory(ctxt.get(), bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr,
                                 XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!doc || !ctxt->wellFormed) Refuse(file, first.seen ? first.text : "it is not well-formed XML");
    return doc;
}

bool IsElement(const xmlNode* node, const char* name)
{
    return node->type == XML_ELEMENT_NODE &&
           xmlStrcmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

std::string TrimmedContent(const xmlNode* node)
{
    xmlChar* content = xmlNodeGetContent(node);
    std::string text = content ? reinterpret_cast<const char*>(content) : "";
    xmlFree(content);
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    std::size_t a = 0, b = text.size();
    while (a < b && blank(text[a])) ++a;
    while (b > a && blank(text[b - 1])) --b;
    return text.substr(a, b - a);
}

/// An absolute URL cut into what the grouping needs; the text is kept whole as the link.
struct SiteUrl {
    std::string link;
    std::string origin;  // scheme and authority, case folded: which site
    std::string host;    // the authority as written
    std::vector<std::string> folders;
    std::string page;  // last path segment; empty for a folder's own page
    std::string query;
};

std::optional<SiteUrl> ParseSiteUrl(const std::string& loc)
{
    SiteUrl url;
    // Written as escapes, as a browser sends them, blanks, controls, non-ASCII bytes (an IRI)
    // and the characters a URI may not hold make it a URI.
    static constexpr std::string_view kEscaped = "\"<>\\^`{|}";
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

    const std::string& link = url.link;
    const std::size_t authority = link.find("://");
    if (authority == std::string::npos) return std::nullopt;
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
        if (slash > at) segments.push_back(link.substr(at, slash - at));
        at = slash + 1;
    }
    const bool ownPage = pathEnd == pathStart || link[pathEnd - 1] == '/';
    if (!ownPage) {
        url.page = std::move(segments.back());
        segments.pop_back();
    }
    url.folders = std::move(segments);
    return url;
}

NodeTree ImportSitemap(const std::string& file)
{
    const XmlDoc doc = ParseXml(ReadFileBytes(file), file);
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    if (!root) Refuse(file, "it holds no element");
    if (IsElement(root, "sitemapindex"))
        Refuse(file, "it is a sitemap index; import one of the sitemaps it lists");
    if (!IsElement(root, "urlset"))
        Refuse(file, "it is not a sitemap (its root element is <" +
                         Excerpt(reinterpret_cast<const char*>(root->name)) + ">, not <urlset>)");

    std::vector<SiteUrl> urls;
    std::set<std::string> seen;
    for (const xmlNode* node = root->children; node; node = node->next) {
        if (!IsElement(node, "url")) continue;
        const xmlNode* loc = node->children;
        while (loc && !IsElement(loc, "loc")) loc = loc->next;
        const std::string line = "line " + std::to_string(xmlGetLineNo(node)) + ": ";
        const std::string text = loc ? TrimmedContent(loc) : std::string();
        if (text.empty()) Refuse(file, line + "a <url> without a <loc>");
        std::optional<SiteUrl> url = ParseSiteUrl(text);
        if (!url) Refuse(file, line + "\"" + Excerpt(text) + "\" is not an absolute URL");
        if (seen.insert(url->link).second) urls.push_back(std::move(*url));
    }
    if (urls.empty()) Refuse(file, "it lists no URL");

    const bool oneSite = std::all_of(urls.begin(), urls.end(),
                                     [&](const SiteUrl& u) { return u.origin == urls.front().origin; });
    Outline outline(
        CaptionFromText(oneSite ? PercentDecode(urls.front().host) : fs::path(file).filename().string()));
    std::map<std::pair<std::size_t, std::string>, std::size_t> folders;
    const auto folderOf = [&](std::size_t parent, const std::string& segment, const std::string& caption) {
        const auto found = folders.find({parent, segment});
        if (found != folders.end()) return found->second;
        const std::size_t made = outline.addFolder(parent, CaptionFromText(caption), segment);
        folders.emplace(std::make_pair(parent, segment), made);
        return made;
    };
    for (const SiteUrl& url : urls) {
        std::size_t folder = oneSite ? 0 : folderOf(0, url.origin, PercentDecode(url.host));
        for (const std::string& segment : url.folders)
            folder = folderOf(folder, segment, PercentDecode(segment));
        if (url.page.empty()) {
            outline.addDocument(folder, outline.caption(folder), url.link, {}, kOwnPage);
            continue;
        }
        std::string shown = PercentDecode(url.page);
        if (!url.query.empty()) shown += "?" + PercentDecode(url.query);
        outline.addDocument(folder, CaptionFromText(shown), url.link, url.page,
                            RankOf(PercentDecode(url.page)));
    }
    return std::move(*outline.build());
}

}  // namespace

NodeTree ImportSite(const std::string& source, const std::string& linkBase)
{
    std::error_code ec;
    const fs::file_status status = fs::status(source, ec);
    if (fs::is_directory(status)) return ImportFolder(source, linkBase);
    if (fs::exists(status) && !fs::is_regular_file(status))
        Refuse(source, "it is neither a folder nor a sitemap file");
    return ImportSitemap(source);
}

}  // namespace dendrix
