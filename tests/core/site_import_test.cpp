/*
 * Checks how a folder of HTML pages or an XML sitemap is imported into a project's node tree, from
 * reading a single title up to refreshing a tree that an author has edited. Many tests write a
 * small site into a temporary folder, run ImportSite on it and compare the tree rendered as text,
 * so that one string fixes order, depth, kind, caption and link together. ImportSite with two
 * arguments yields the tree alone; with options as a third it yields a result that also carries
 * the report and the settings. Refusals are compared as whole messages, so changing the wording of
 * an error breaks tests here. The second argument is the folder that links are made relative to,
 * and the expected links of a folder import depend on it.
 */
#include "site_import.h"
#include "project_file.h"
#include "field_rules.h"
#include "html_text.h"
#include "ascii.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>

#include <filesystem>
#include <functional>
#include <random>
#include <fstream>
#include <set>
#include <thread>

namespace dendrix {
namespace {

namespace fs = std::filesystem;
using test::ErrorText;
using test::TempDir;
using test::WriteRaw;

// The macro must expand to a string literal. Tests that pass this folder as the base expect links
// that begin with "site/", since the fixture site lies directly below it.
const std::string kData = std::string(DENDRIX_TEST_DATA) + "/import";

/// One line per node: indentation by depth, F or D, the caption and the link.
std::string Outline(const NodeTree& tree)
{
    std::string out;
    // Pre-order puts a parent before its children, so the indentation alone is enough to tell
    // which folder a line belongs to.
    for (const TreeNode* n : tree.preOrder()) {
        out += std::string(2 * static_cast<std::size_t>(n->level()), ' ');
        out += n->isDocument() ? "D " : "F ";
        out += n->caption();
        // A node without a link prints no arrow, which is how the expected texts tell a folder
        // without an index page from one that has it.
        if (!n->link().empty()) out += " -> " + std::string(n->link());
        out += '\n';
    }
    return out;
}

/// Every imported node carries the record the editor gives a new node of its kind.
void ExpectEditorRecords(const NodeTree& tree)
{
    for (const TreeNode* n : tree.preOrder()) {
        // The expected record is chosen by the node's kind alone. A folder that took over an index
        // page and its link must therefore still carry the plain folder record.
        const TMyRec expected = n->isDocument() ? DocumentRecord() : FolderRecord();
        EXPECT_EQ(n->imageIndex(), n->isDocument() ? nkDocument : nkClosedFolder) << n->caption();
        EXPECT_EQ(n->target(), expected.Target) << n->caption();
        EXPECT_EQ(n->openState(), expected.OpenState) << n->caption();
        EXPECT_EQ(n->imageName(), expected.ImageName) << n->caption();
    }
}

/// Runs `action` on a thread with a small stack, so that recursion as deep as the data fails.
void OnSmallStack(const std::function<void()>& action)
{
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    // With 64 KiB in all, 500 nested calls would have about 130 bytes each, less than an ordinary
    // frame with a string or a path in it needs.
    pthread_attr_setstacksize(&attr, 64 * 1024);
    pthread_t thread;
    // The lambda captures nothing, because only then does it convert to the plain function pointer
    // that pthread_create takes; the action travels through the void pointer instead.
    auto run = [](void* arg) -> void* {
        (*static_cast<const std::function<void()>*>(arg))();
        return nullptr;
    };
    // Passing the address of the caller's object is sound only because the thread is joined before
    // this function returns. An exception must not leave the action: nothing on the new thread
    // would catch it and the process would end, so callers catch inside.
    ASSERT_EQ(pthread_create(&thread, &attr, run, const_cast<std::function<void()>*>(&action)), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
}

TEST(HtmlTitle, ReadsTheTitleAsAPageShowsIt)
{
    // The rows fix where a title begins and ends. An end tag may have other case and a space
    // before its bracket, but a longer name such as titlex does not close it, and markup inside
    // stays as text. Titles within comments, scripts, styles, text areas, SVG images and attribute
    // values are passed over. A comment left open swallows the rest of the page, so no title is
    // found.
    const struct {
        const char* html;
        const char* title;  // null: no title
    } cases[] = {
        {"<title>A</title>", "A"},
        {"<html><body>none</body></html>", nullptr},
        {"", nullptr},
        {"<TITLE lang=en>A</Title >", "A"},
        {"<title>a</titlex> <b>bold</b></title>", "a</titlex> <b>bold</b>"},
        {"<!-- <title>old</title> --><title>new</title>", "new"},
        {"<!--> <title>after an empty comment</title>", "after an empty comment"},
        {"<!-- never closed <title>x</title>", nullptr},
        {"<script>var t = '<title>no</title>';</script><title>yes</title>", "yes"},
        {"<style>/* <title> */</style><title>yes</title>", "yes"},
        {"<textarea><title>no</title></textarea>", nullptr},
        {"<svg><title>icon</title></svg><title>page</title>", "page"},
        {"<meta content=\"a>b<title>no</title>\"><title data-x='>'>yes</title>", "yes"},
        {"<!DOCTYPE html><?xml stuff?></p><title>t</title>", "t"},
        {"<title>&amp;&lt;&gt;&quot;&apos;&#65;&#x42&#X43;&nbsp;&eacute;</title>",
         "&<>\"'ABC\xC2\xA0\xC3\xA9"},
        {"<title>&unknown; & &#; &#x; &ampx AT&T</title>", "&unknown; & &#; &#x; &ampx AT&T"},
        {"<title>&#0;&#x80;&#xD800;&#99999999;</title>", "\xEF\xBF\xBD\xE2\x82\xAC\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"<title>raw \xE9t\xE9 \xFF</title>", "raw \xE9t\xE9 \xFF"},
    };
    // The rows with character references show the decoding: &#x42 without its semicolon still
    // gives B, and &#x80; gives the euro sign, as browsers do. Zero, a surrogate and a number
    // beyond Unicode give U+FFFD. Unknown or incomplete references stay as typed, and bytes that
    // are not valid UTF-8 pass through unchanged.
    for (const auto& c : cases) {
        const std::optional<std::string> title = HtmlTitle(c.html);
        // The fallback text turns a missing title into a readable mismatch instead of reading an
        // empty optional.
        if (c.title) {
            EXPECT_EQ(title.value_or("(none)"), c.title) << c.html;
        } else {
            // The message is evaluated only when the expectation fails, that is when there is a
            // title, so reading it here is valid.
            EXPECT_FALSE(title) << c.html << " gave " << *title;
        }
    }
    // What follows the title is never looked at.
    EXPECT_EQ(HtmlTitle(std::string("<title>x</title>\0\0", 18)), "x");
}

TEST(HtmlTitle, RefusesWhatIsNotHtmlText)
{
    EXPECT_EQ(ErrorText([] { HtmlTitle("<title>never closed"); }), "its <title> has no </title>");
    // These 14 bytes are the seven characters of an opening title tag in big-endian UTF-16, a NUL
    // before each. Text in that encoding is refused rather than reported as having no title.
    EXPECT_EQ(ErrorText([] { HtmlTitle(std::string("\0<\0t\0i\0t\0l\0e\0>", 14)); }),
              "it is not an HTML text file (it holds NUL bytes)");
    // NULs count against the page up to the end of its title, or throughout when it has none; the
    // case after this one covers a page without a title. NULs behind a complete title do no harm,
    // as the test before shows.
    EXPECT_EQ(ErrorText([] { HtmlTitle(std::string("<title>a\0b</title>", 18)); }),
              "it is not an HTML text file (it holds NUL bytes)");
    EXPECT_EQ(ErrorText([] { HtmlTitle(std::string("no title, \0 binary", 18)); }),
              "it is not an HTML text file (it holds NUL bytes)");
}

TEST(HtmlTitle, CaptionsNeverRunAsMarkupAndKeepTheFieldRule)
{
    // The input is text whose references are already decoded, so a literal &amp; is escaped again
    // to &amp;amp; and shows as typed. Control characters count as white space, and a run of it
    // shrinks to one space and vanishes at the ends. The third text from the end is written as two
    // literals because the letter b would otherwise be read as part of the hex escape before it.
    const struct {
        const char* text;
        const char* caption;
    } cases[] = {
        {"  Home \t\r\n  page  ", "Home page"},
        {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
        {"Tom & \"Jerry\" 'x'", "Tom &amp; &quot;Jerry&quot; &#39;x&#39;"},
        {"&amp;", "&amp;amp;"},
        {"a\x01\x7f"
         "b\x0b",
         "a b"},
        {"Caf\xC3\xA9 \xE9\xFF", "Caf\xC3\xA9 \xE9\xFF"},
        {" \t ", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(CaptionFromText(c.text), c.caption) << c.text;
    // Two NULs in a row collapse to one space like other control characters; the explicit length
    // of 4 keeps them in the string.
    EXPECT_EQ(CaptionFromText(std::string("a\0\0b", 4)), "a b");

    // Whatever a title holds, the caption is one a project file keeps.
    std::mt19937 rng(7);
    for (int i = 0; i < 2000; ++i) {
        std::string text(rng() % 12, '\0');
        // The literal holds exactly 12 characters, the leading NUL included, so an index from 0 to
        // 11 reaches each of them and never the terminator.
        for (char& c : text) c = "\0\r\n\t <&>'\"a\xE9"[rng() % 12];
        const std::string caption = CaptionFromText(text);
        EXPECT_FALSE(HasLineBreakOrNul(caption));
        EXPECT_FALSE(HasLeadingIndentation(caption));
        // The ampersand is missing from this set on purpose, since the escapes themselves contain
        // it.
        EXPECT_EQ(caption.find_first_of("<>\"'"), std::string::npos);
    }
}

TEST(HtmlTitle, PercentEscapes)
{
    // The slash stays because it separates folders. The characters & # ? and the space are
    // escaped, as an unescaped # or ? would end the path and start a fragment or a query.
    EXPECT_EQ(PercentEncodePath("blog/second post & more#1?.html"),
              "blog/second%20post%20%26%20more%231%3F.html");
    // The colon is escaped because a relative link such as a:b/x would otherwise be read as a URL
    // with the scheme "a".
    EXPECT_EQ(PercentEncodePath("a:b/Caf\xC3\xA9\n~(x)"), "a%3Ab/Caf%C3%A9%0A~(x)");
    // Hex digits of either case are decoded. A percent sign without two hex digits after it, as in
    // %zz or the cut-off %4, is kept literally and is no error.
    EXPECT_EQ(PercentDecode("Caf%C3%A9%20%2fx%zz%4"), "Caf\xC3\xA9 /x%zz%4");
}

TEST(SiteImport, FolderBecomesATreeOfPages)
{
    // In the expected tree the folder 2024 has no index page, so it shows its directory name and
    // has no link, while Blog takes both from its index.htm. The extension is matched without
    // regard to case, hence Contact.HTM.
    const NodeTree tree = ImportSite(kData + "/site", kData);
    // Folders carry their index page's title and link; a page without title takes its file name.
    EXPECT_EQ(Outline(tree),
              "F Home &amp; Garden -> site/index.html\n"
              "  F Blog -> site/blog/index.htm\n"
              "    F 2024\n"
              "      D first post -> site/blog/2024/first-post.html\n"
              "      D Second post -> site/blog/2024/second%20post.html\n"
              "  D Contact -> site/Contact.HTM\n"
              "  F Products\n"
              "    D Alpha -> site/Products/alpha.html\n"
              "    D Widgets -> site/Products/widgets.html\n"
              "  D Tom &lt;b&gt; said &quot;hi&quot; \xE2\x80\x94 Caf\xC3\xA9 \xC3\xA9t\xC3\xA9 -> site/about.html\n");
    // The outline shows neither icon nor record, so these are checked separately.
    ExpectEditorRecords(tree);
    EXPECT_EQ(tree.topLevel().size(), 1u);
    // A new project from a site starts with the modern menu and the build's own output folder.
    const ImportResult result = ImportSite(kData + "/site", kData, {});
    EXPECT_EQ(result.settings.web.theme, Theme::Modern);
    EXPECT_EQ(result.settings.web.OutputFolder, "");
}

TEST(SiteImport, LinksAreRelativeToTheProjectFolder)
{
    // The first row puts the project inside the site, so the link has to climb out with "..". The
    // second shows that a slash at the end of the source changes nothing. In the third,
    // "blog/../blog" is resolved before links are formed, and the path climbs two levels out of
    // elsewhere/x.
    const struct {
        std::string source;
        std::string base;
        const char* topLink;
        const char* firstLink;
    } cases[] = {
        {kData + "/site", kData + "/site/blog", "../index.html", "index.htm"},
        {kData + "/site/", kData + "/site", "index.html", "blog/index.htm"},
        {kData + "/site/blog/../blog", kData + "/elsewhere/x", "../../site/blog/index.htm", ""},
    };
    for (const auto& c : cases) {
        const NodeTree tree = ImportSite(c.source, c.base);
        EXPECT_EQ(tree.root()->link(), c.topLink) << c.source << " from " << c.base;
        // Index 1 is the first node below the root in pre-order. For the blog it is the folder
        // 2024, which has no index page, hence the empty link.
        EXPECT_EQ(tree.nodeAt(1)->link(), c.firstLink) << c.source << " from " << c.base;
    }
    // The source ends in a slash, yet the caption must be the last folder's name and not an empty
    // string.
    EXPECT_EQ(ImportSite(kData + "/site/blog/2024/", kData).root()->caption(), "2024");
}

TEST(SiteImport, FolderErrorsNameTheFileAndImportNothing)
{
    // The steps share one site. Each adds a single obstacle, checks the message and takes it away
    // again before the next, so the order matters: an obstacle left behind could be reported in
    // place of the one under test.
    TempDir dir;
    const std::string site = dir.file("site");
    fs::create_directories(site + "/sub");
    // The folders exist at this point but hold no page, which is refused and does not yield an
    // empty tree.
    EXPECT_EQ(ErrorText([&] { ImportSite(site, dir.path()); }),
              "Cannot import " + site + ": it holds no .html or .htm page");
    WriteRaw(site + "/sub/good.html", "<title>Good</title>");
    WriteRaw(site + "/sub/bad.html", "<html><title>Unclosed");
    EXPECT_EQ(ErrorText([&] { ImportSite(site, dir.path()); }),
              "Cannot import " + site + "/sub/bad.html: its <title> has no </title>");
    // Six bytes: a little-endian UTF-16 byte order mark, then "<" and "h" with a NUL behind each.
    WriteRaw(site + "/sub/bad.html", std::string("\xFF\xFE<\0h\0", 6));
    EXPECT_EQ(ErrorText([&] { ImportSite(site, dir.path()); }),
              "Cannot import " + site + "/sub/bad.html: it is not an HTML text file (it holds NUL bytes)");
    fs::remove(site + "/sub/bad.html");
    // A pipe's name may end in .html like a page's. Opening one for reading normally waits for a
    // writer, so without a check of the file type the import could hang here instead of failing.
    ASSERT_EQ(::mkfifo((site + "/pipe.html").c_str(), 0600), 0);
    EXPECT_EQ(ErrorText([&] { ImportSite(site, dir.path()); }),
              "Cannot import " + site + "/pipe.html: it is not a regular file");
    // The same pipe given as the source itself gets a different message, because a source may be
    // either a folder or a sitemap.
    EXPECT_EQ(ErrorText([&] { ImportSite(site + "/pipe.html", dir.path()); }),
              "Cannot import " + site + "/pipe.html: it is neither a folder nor a sitemap file");
    fs::remove(site + "/pipe.html");
    // The link's own name is listed in the folder but its target is missing, so the error carries
    // the system's text and names the link.
    fs::create_symlink("gone.html", site + "/dangling.html");
    EXPECT_EQ(ErrorText([&] { ImportSite(site, dir.path()); }),
              "Cannot import " + site + "/dangling.html: No such file or directory");
    fs::remove(site + "/dangling.html");
    EXPECT_EQ(ErrorText([&] { ImportSite(dir.file("none"), dir.path()); }),
              "Cannot open file " + dir.file("none") + ": No such file or directory");
    // With the obstacles gone the same folder imports. Neither folder has an index page, so both
    // show their directory names and have no link.
    EXPECT_EQ(Outline(ImportSite(site, dir.path())), "F site\n  F sub\n    D Good -> site/sub/good.html\n");
}

TEST(SiteImport, SymbolicLinksToFoldersAreNotFollowed)
{
    TempDir dir;
    const std::string site = dir.file("site");
    fs::create_directories(site + "/a");
    WriteRaw(site + "/a/page.html", "<title>Page</title>");
    // Following this link would lead from a back to site and into a again without end.
    fs::create_directory_symlink("..", site + "/a/up");      // a loop
    fs::create_directory_symlink(site + "/a", site + "/b");  // a second way in
    fs::create_symlink("a/page.html", site + "/linked.html");
    const NodeTree tree = ImportSite(site, site);
    // Folder b is left out altogether, so its page does not come in twice. The link to a file is
    // followed: it becomes a page under its own path, with the title read from its target.
    EXPECT_EQ(Outline(tree), "F site\n  F a\n    D Page -> a/page.html\n  D Page -> linked.html\n");
}

TEST(SiteImport, DeepFoldersNeedNoRecursion)
{
    TempDir dir;
    // Deep enough to overflow the small stack if each level took a frame of a few hundred bytes.
    std::string path = dir.file("site");
    constexpr int depth = 500;
    fs::create_directory(path);
    // The path grows by "/d" in each round and ends at about 1000 characters. That is below the
    // system's limit on a path, so only the depth is tested here.
    for (int i = 0; i < depth; ++i) fs::create_directory(path += "/d");
    WriteRaw(path + "/deep.html", "<title>Deep</title>");
    std::string outcome;
    OnSmallStack([&] {
        // The error is caught on the small thread itself and handed out as text, since an
        // exception cannot cross to the thread that waits for it.
        try {
            const NodeTree tree = ImportSite(dir.file("site"), dir.path());
            const TreeNode* last = tree.nodeAt(tree.count() - 1);
            outcome = std::string(last->caption()) + " at level " + std::to_string(last->level());
        } catch (const Error& e) {
            outcome = e.what();
        }
    });
    // The root is level 0 and the 500 folders are levels 1 to 500, which puts the page at level
    // 501.
    EXPECT_EQ(outcome, "Deep at level " + std::to_string(depth + 1));
}

TEST(SiteImport, SitemapUrlsAreGroupedIntoFoldersByPath)
{
    // In the sitemap's order; a URL ending in "/" is its folder's link, not an entry of its own.
    const NodeTree tree = ImportSite(kData + "/sitemap.xml", "/unused");
    EXPECT_EQ(Outline(tree),
              "F example.com -> https://example.com/\n"
              "  D about -> https://example.com/about.html\n"
              "  F docs -> https://example.com/docs/\n"
              "    F guide\n"
              "      D install -> https://example.com/docs/guide/install.html\n"
              "    D Caf\xC3\xA9 &amp; bar -> https://example.com/docs/Caf%C3%A9%20%26%20bar.html\n"
              "    D index -> https://example.com/docs/index.html\n"
              "  D search?q=a&amp;b=1 -> https://example.com/search?q=a&b=1\n");
    ExpectEditorRecords(tree);
    ImportOptions byName;
    // Sorting by name changes only the contents of docs here: the page starting with C moves ahead
    // of guide, and index stays last.
    byName.order = ImportOptions::Order::Name;
    EXPECT_EQ(Outline(ImportSite(kData + "/sitemap.xml", "/unused", byName).tree),
              "F example.com -> https://example.com/\n"
              "  D about -> https://example.com/about.html\n"
              "  F docs -> https://example.com/docs/\n"
              "    D Caf\xC3\xA9 &amp; bar -> https://example.com/docs/Caf%C3%A9%20%26%20bar.html\n"
              "    F guide\n"
              "      D install -> https://example.com/docs/guide/install.html\n"
              "    D index -> https://example.com/docs/index.html\n"
              "  D search?q=a&amp;b=1 -> https://example.com/search?q=a&b=1\n");
}

TEST(SiteImport, SitemapOfSeveralHostsAndOddUrls)
{
    TempDir dir;
    const std::string file = dir.file("map.xml");
    // The URLs test grouping against linking. A.example and a.example are one host, shown in the
    // spelling that came first. The doubled slashes make no empty folders but stay in the link.
    // The fragment #top is kept in the link and left out of the caption. Two hosts leave no single
    // one for the root, so the root takes the file's name.
    WriteRaw(file,
             "<urlset><url><loc>http://b.example/x/y.html</loc></url>"
             "<url><loc>HTTP://A.example:8080/Caf\xC3\xA9 menu.html#top</loc></url>"
             "<url><loc>http://b.example//x//z.html</loc></url>"
             "<url><loc><![CDATA[http://a.example:8080/index.html?a=<1>]]></loc></url></urlset>");
    EXPECT_EQ(Outline(ImportSite(file, dir.path())),
              "F map.xml\n"
              "  F b.example\n"
              "    F x\n"
              "      D y -> http://b.example/x/y.html\n"
              "      D z -> http://b.example//x//z.html\n"
              "  F A.example:8080\n"
              "    D Caf\xC3\xA9 menu -> HTTP://A.example:8080/Caf%C3%A9%20menu.html#top\n"
              "    D index?a=&lt;1&gt; -> http://a.example:8080/index.html?a=%3C1%3E\n");
}

TEST(SiteImport, SitemapErrorsNameTheFileAndLine)
{
    TempDir dir;
    const std::string file = dir.file("sitemap.xml");
    const struct {
        const char* xml;
        const char* error;
    } cases[] = {
        {"<urlset>\n<url><loc>http://a/</loc>\n</urlset>",
         "line 3: Opening and ending tag mismatch: url line 2 and urlset"},
        {"", "it is empty"},
        {"<html><title>x</title></html>", "it is not a sitemap (its root element is <html>, not <urlset>)"},
        {"<sitemapindex><sitemap><loc>http://a/s.xml</loc></sitemap></sitemapindex>",
         "it is a sitemap index; import one of the sitemaps it lists"},
        {"<urlset>\n</urlset>", "it lists no URL"},
        {"<urlset>\n<url>\n<lastmod>2024</lastmod></url></urlset>", "line 2: a <url> without a <loc>"},
        {"<urlset>\n\n<url><loc> </loc></url></urlset>", "line 3: a <url> without a <loc>"},
        {"<urlset><url><loc>/relative/page.html</loc></url></urlset>", "it lists no http or https URL"},
        {"<urlset><url><loc>mailto:someone@example.com</loc></url></urlset>", "it lists no http or https URL"},
        {"<!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><urlset><url><loc>&e;</loc></url></urlset>",
         "line 1: a <url> without a <loc>"},
    };
    for (const auto& c : cases) {
        WriteRaw(file, c.xml);
        EXPECT_EQ(ErrorText([&] { ImportSite(file, dir.path()); }), "Cannot import " + file + ": " + c.error)
            << c.xml;
    }
}

}  // namespace
}  // namespace dendrix

namespace dendrix {
namespace {

/// Writes the files of a small site below `root`: each path with its bytes.
void MakeSite(const std::string& root, const std::vector<std::pair<std::string, std::string>>& files)
{
    for (const auto& [path, bytes] : files) {
        // Parent folders that exist already are left as they are, so this can also add pages to a
        // site later. A path without a slash has the root as its parent, which creates the root
        // when it is missing.
        fs::create_directories(fs::path(root + "/" + path).parent_path());
        WriteRaw(root + "/" + path, bytes);
    }
}

bool EndsWith(const std::string& text, const std::string& tail)
{
    // The length is compared first. For a tail longer than the text the subtraction would wrap
    // around to a huge position, and compare would throw out_of_range.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

std::string Titled(const std::string& title, const std::string& body = "")
{
    // The title and the body go in unescaped, so tests can pass markup such as links in the body.
    return "<html><head><title>" + title + "</title></head><body>" + body + "</body></html>";
}

/// The documents' captions, sorted, joined by "|".
std::string Captions(const NodeTree& tree)
{
    std::vector<std::string> captions;
    for (const TreeNode* n : tree.preOrder())
        if (n->isDocument()) captions.emplace_back(n->caption());
    // Sorting makes the result independent of the order of import. It goes by bytes, so captions
    // in lower case come after those in upper case.
    std::sort(captions.begin(), captions.end());
    std::string out;
    for (const std::string& c : captions) out += (out.empty() ? "" : "|") + c;
    return out;
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out;
}

TEST(SiteImportCaptions, ATitlePartMostPagesShareIsDropped)
{
    // In the first row three of four titles end in the shared part. The runs of white space in the
    // third are collapsed before comparing, and the fourth lacks the dash, so it stays whole. "Foo
    // Manual: Foo Manual" loses the part only once. The fifth row takes two rounds: the ending
    // shared by three goes first, then the beginning shared by all four.
    const struct {
        std::vector<std::string> titles;
        const char* captions;
        const char* report;
    } cases[] = {
        {{"Tutorial \xE2\x80\x94 Acme 2.0 documentation", "Library \xE2\x80\x94 Acme 2.0 documentation",
          "Index \xE2\x80\x94  Acme 2.0\tdocumentation", "Acme 2.0 documentation"},
         "Acme 2.0 documentation|Index|Library|Tutorial",
         "dropped ' \xE2\x80\x94 Acme 2.0 documentation' from 3 captions\n"},
        {{"MyCo | Home", "MyCo | About us", "MyCo | Contact"}, "About us|Contact|Home",
         "dropped 'MyCo | ' from 3 captions\n"},
        {{"API Index: Foo Manual", "foo.h: Foo Manual", "Foo Manual: Foo Manual"}, "API Index|Foo Manual|foo.h",
         "dropped ': Foo Manual' from 3 captions\n"},
        {{"Rules (GNU make)", "Top (GNU make)", "Variables (GNU make)"}, "Rules|Top|Variables",
         "dropped ' (GNU make)' from 3 captions\n"},
        {{"Co: A - Docs", "Co: B - Docs", "Co: C - Docs", "Co: D"}, "A|B|C|D",
         "dropped ' - Docs' from 3 captions\ndropped 'Co: ' from 4 captions\n"},
        // Shared by two of five, or only inside words: not the site's.
        {{"A - Site", "B - Site", "C", "D", "E"}, "A - Site|B - Site|C|D|E", ""},
        {{"Low-level API", "High-level API", "Mid-level API"}, "High-level API|Low-level API|Mid-level API", ""},
        // A title that is nothing but the shared part keeps it.
        {{" - Docs", "A - Docs", "B - Docs"}, "- Docs|A|B", "dropped ' - Docs' from 2 captions\n"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        // The pages are named p0.html, p1.html and so on, so none is an index page and every title
        // belongs to a document, the only kind of node that Captions lists.
        for (std::size_t k = 0; k < c.titles.size(); ++k)
            WriteRaw(dir.file("p" + std::to_string(k) + ".html"), Titled(c.titles[k]));
        const ImportResult result = ImportSite(dir.path(), dir.path(), {});
        EXPECT_EQ(Captions(result.tree), c.captions) << c.titles[0];
        EXPECT_EQ(Joined(result.report.cleaned), c.report) << c.titles[0];
        ImportOptions keep;
        keep.keepTitles = true;
        const ImportResult kept = ImportSite(dir.path(), dir.path(), keep);
        EXPECT_TRUE(kept.report.cleaned.empty());
        // The kept tree holds titles with white space collapsed and markup escaped, so the title
        // is converted the same way before it is searched for.
        for (const std::string& t : c.titles)
            EXPECT_NE(Captions(kept.tree).find(CaptionFromText(t)), std::string::npos) << t;
    }
}

TEST(SiteImportCaptions, UntitledPagesTakeTheirHeadingThenTheirFileName)
{
    TempDir dir;
    // A title of one blank counts as none. The headings in the comment and in the script are
    // skipped, and the first real one is used, with its inner tags dropped and its line break
    // turned into a space. A heading that holds only an image has no text, so the file name
    // serves: its extension goes, and underscores and hyphens become spaces.
    MakeSite(dir.path(), {
                             {"heading.html", "<title> </title><!-- <h1>old</h1> --><script>'<h1>no</h1>'</script>"
                                              "<h1 class=x>Getting <em>started</em>\n &amp; more</h1><h1>Second</h1>"},
                             {"release_notes-2.html", "<p>No title, no heading</p>"},
                             {"empty-heading.htm", "<h1> <img src=x.png> </h1>"},
                         });
    EXPECT_EQ(Captions(ImportSite(dir.path(), dir.path())), "Getting started &amp; more|empty heading|release notes 2");
}

TEST(SiteImportFolders, AFolderShowsAndLinksItsIndexPageOnce)
{
    TempDir dir;
    // The folder "both" has two candidates for its index page. INDEX.HTML wins over index.htm
    // whatever its case, and the loser stays in the folder as a page. In "untitled" the index page
    // has neither title nor heading, so the folder keeps its directory name but still links to the
    // page.
    MakeSite(dir.path(), {
                             {"index.html", Titled("Guide \xE2\x80\x94 Acme")},
                             {"start.html", Titled("Start \xE2\x80\x94 Acme")},
                             {"api/index.html", Titled("API \xE2\x80\x94 Acme")},
                             {"api/calls.html", Titled("Calls \xE2\x80\x94 Acme")},
                             {"notes/x.html", Titled("X \xE2\x80\x94 Acme")},
                             {"untitled/index.html", "<p>nothing to name it by</p>"},
                             {"untitled/y.htm", Titled("Y \xE2\x80\x94 Acme")},
                             {"both/index.htm", Titled("Old both")},
                             {"both/INDEX.HTML", Titled("Both")},
                         });
    const ImportResult result = ImportSite(dir.path(), dir.path(), {});
    EXPECT_EQ(Outline(result.tree),
              "F Guide -> index.html\n"
              "  F API -> api/index.html\n"
              "    D Calls -> api/calls.html\n"
              "  F Both -> both/INDEX.HTML\n"
              "    D Old both -> both/index.htm\n"
              "  F notes\n"
              "    D X -> notes/x.html\n"
              "  D Start -> start.html\n"
              "  F untitled -> untitled/index.html\n"
              "    D Y -> untitled/y.htm\n");
    // The six captions include those of two folders, Guide and API, so titles taken over from
    // index pages are counted and cleaned along with the rest.
    EXPECT_EQ(Joined(result.report.cleaned), "dropped ' \xE2\x80\x94 Acme' from 6 captions\n");
    ExpectEditorRecords(result.tree);
}

TEST(SiteImportOrder, AnIndexPageOrdersItsFolderAndTheRestFollowNaturally)
{
    TempDir dir;
    // Only links to pages of the folder's own tree count, in the order they first appear, without
    // query or fragment. Here that is zeta, guide, alpha, mid. The link to guide/deep/x.html
    // places the folder guide, and the encoded dot in mid&#46;html is decoded first. Had the links
    // in the comment or the script counted, Mid would stand ahead of Zeta. The second link to
    // zeta.html moves nothing.
    MakeSite(dir.path(),
             {
                 {"index.html", Titled("Home", "<a href=\"#top\">top</a><a href='https://x.org/zeta.html'>x</a>"
                                               "<!-- <a href=\"mid.html\"> --><script>\"<a href='mid.html'>\"</script>"
                                               "<a class=n href=\"zeta.html#part\">Z</a><a href=guide/deep/x.html>X</a>"
                                               "<a href=\"./alpha.html?x=1\">A</a><a href=\"../outside.html\">o</a>"
                                               "<a href=\"index.html\">self</a><a href=\"mid&#46;html\">after</a>"
                                               "<a href=\"zeta.html\">again</a>")},
                 {"zeta.html", Titled("Zeta")},
                 {"alpha.html", Titled("Alpha")},
                 {"mid.html", Titled("Mid")},
                 {"page10.html", Titled("Page 10")},
                 {"page9.html", Titled("Page 9")},
                 {"_under.html", Titled("_thread")},
                 {"guide/index.html", Titled("Guide", "<nav><a href=\"b.html\">B</a><a href=\"../zeta.html\">up</a></nav>")},
                 {"guide/a.html", Titled("A")},
                 {"guide/b.html", Titled("B")},
                 {"guide/deep/x.html", Titled("X")},
             });
    // Guide is ordered by its own index page: b.html is linked and comes first, while the link up
    // to zeta.html has no effect inside it. Pages that no link mentions follow, with Page 9 before
    // Page 10.
    EXPECT_EQ(Outline(ImportSite(dir.path(), dir.path())),
              "F Home -> index.html\n"
              "  D Zeta -> zeta.html\n"
              "  F Guide -> guide/index.html\n"
              "    D B -> guide/b.html\n"
              "    D A -> guide/a.html\n"
              "    F deep\n"
              "      D X -> guide/deep/x.html\n"
              "  D Alpha -> alpha.html\n"
              "  D Mid -> mid.html\n"
              "  D Page 9 -> page9.html\n"
              "  D Page 10 -> page10.html\n"
              "  D _thread -> _under.html\n");
    ImportOptions byName;
    // Sorting by name ignores the links in the index pages. _thread lands between Page 10 and
    // Zeta, as it would without its underscore.
    byName.order = ImportOptions::Order::Name;
    EXPECT_EQ(Outline(ImportSite(dir.path(), dir.path(), byName).tree),
              "F Home -> index.html\n"
              "  D Alpha -> alpha.html\n"
              "  F Guide -> guide/index.html\n"
              "    D A -> guide/a.html\n"
              "    D B -> guide/b.html\n"
              "    F deep\n"
              "      D X -> guide/deep/x.html\n"
              "  D Mid -> mid.html\n"
              "  D Page 9 -> page9.html\n"
              "  D Page 10 -> page10.html\n"
              "  D _thread -> _under.html\n"
              "  D Zeta -> zeta.html\n");
}

TEST(SiteImportOrder, NaturalOrder)
{
    // In each pair the first text belongs before the second. Digits compare by value, so 2 comes
    // before 10 and 007 before 8. Letters compare without case, and a text that is the beginning
    // of another comes first.
    const std::pair<const char*, const char*> before[] = {
        {"APIchunk2", "APIchunk10"}, {"page 9", "Page 10"}, {"file007", "file8"}, {"abc", "_thread"},
        {"a", "B"},                 {"Zeta", "zeta2"},      {"x 2 b", "x 10 a"}, {"9", "10"},
    };
    for (const auto& [a, b] : before) {
        EXPECT_TRUE(NaturalLess(a, b)) << a << " < " << b;
        // The reverse is checked as well, because sorting needs an order in which two texts are
        // never each less than the other.
        EXPECT_FALSE(NaturalLess(b, a)) << b << " < " << a;
    }
    // Texts that differ only in leading zeros or in case are equivalent, neither being less. This
    // function therefore does not decide which of them comes first.
    EXPECT_FALSE(NaturalLess("x1", "x01"));
    EXPECT_FALSE(NaturalLess("x01", "x1"));
    EXPECT_FALSE(NaturalLess("Same", "same"));
}

TEST(SiteImportCaptions, IdenticalCaptionsInOneFolderAreToldApart)
{
    TempDir dir;
    // Case is ignored when captions are compared, so "index" clashes with "Index". The added text
    // is the file name without its extension, or the folder's name for an index page. same.html
    // and same.htm would still be equal that way, so they keep the extension. The two pages called
    // Page lie in different folders and need nothing.
    MakeSite(dir.path(), {
                             {"a.html", Titled("Index")},
                             {"b.html", Titled("Index")},
                             {"c.htm", Titled("index")},
                             {"sub/index.html", Titled("Index")},
                             {"sub/page.html", Titled("Page")},
                             {"same.html", Titled("Same")},
                             {"same.htm", Titled("Same")},
                             {"other/page.html", Titled("Page")},
                         });
    EXPECT_EQ(Outline(ImportSite(dir.path(), dir.path())),
              "F " + fs::path(dir.path()).filename().string() +
                  "\n"
                  "  D Index (a) -> a.html\n"
                  "  D Index (b) -> b.html\n"
                  "  D index (c) -> c.htm\n"
                  "  F Index (sub) -> sub/index.html\n"
                  "    D Page -> sub/page.html\n"
                  "  F other\n"
                  "    D Page -> other/page.html\n"
                  "  D Same (same.htm) -> same.htm\n"
                  "  D Same (same.html) -> same.html\n");
    // Merged into one folder, pages of the same name are told apart by their paths.
    ImportOptions flat;
    // A depth of 0 leaves no folder below the root. The index page of sub becomes an ordinary
    // page, and the two pages named Page now clash; as both files are called page.html, only their
    // paths tell them apart.
    flat.maxDepth = 0;
    EXPECT_EQ(Captions(ImportSite(dir.path(), dir.path(), flat).tree),
              "Index (a)|Index (b)|Index (sub)|Page (other/page)|Page (sub/page)|Same (same.htm)|"
              "Same (same.html)|index (c)");
}

TEST(SiteImportFolders, FoldersBelowTheDepthAreMergedIntoTheirAncestor)
{
    TempDir dir;
    MakeSite(dir.path(), {
                             {"index.html", Titled("Top")},
                             {"one/index.html", Titled("One")},
                             {"one/p.html", Titled("P")},
                             {"one/two/index.html", Titled("Two")},
                             {"one/two/q.html", Titled("Q")},
                             {"one/two/three/r.html", Titled("R")},
                         });
    // The depth counts the folder levels kept below the root. With 1, One stays a folder, while
    // Two and three dissolve into it: the index page of Two becomes a document followed by what
    // Two held. With 2, only three dissolves, and its page R moves up into Two.
    const struct {
        int depth;
        const char* outline;
    } cases[] = {
        {1,
         "F Top -> index.html\n  F One -> one/index.html\n    D P -> one/p.html\n    D Two -> one/two/index.html\n"
         "    D Q -> one/two/q.html\n    D R -> one/two/three/r.html\n"},
        {0,
         "F Top -> index.html\n  D One -> one/index.html\n  D P -> one/p.html\n  D Two -> one/two/index.html\n"
         "  D Q -> one/two/q.html\n  D R -> one/two/three/r.html\n"},
        {2,
         "F Top -> index.html\n  F One -> one/index.html\n    D P -> one/p.html\n    F Two -> one/two/index.html\n"
         "      D Q -> one/two/q.html\n      D R -> one/two/three/r.html\n"},
    };
    for (const auto& c : cases) {
        ImportOptions options;
        options.maxDepth = c.depth;
        EXPECT_EQ(Outline(ImportSite(dir.path(), dir.path(), options).tree), c.outline) << c.depth;
    }
}

TEST(SiteImportSitemap, UrlsThatAreNotWebPagesAreLeftOutWithAWarning)
{
    TempDir dir;
    const std::string file = dir.file("sitemap.xml");
    // Each address is on a line of its own so that the warnings can be told apart by line number.
    // Two usable URLs are enough for the import to succeed; a sitemap without one is refused
    // instead.
    WriteRaw(file,
             "<urlset>\n<url><loc>https://a.example/x.html</loc></url>\n"
             "<url><loc>javascript:void(0)</loc></url>\n<url><loc>mailto:me@a.example</loc></url>\n"
             "<url><loc>ftp://a.example/f.zip</loc></url>\n<url><loc>/relative.html</loc></url>\n"
             "<url><loc>https://a.example/y.html</loc></url>\n</urlset>\n");
    const ImportResult result = ImportSite(file, dir.path(), {});
    EXPECT_EQ(Outline(result.tree),
              "F a.example\n  D x -> https://a.example/x.html\n  D y -> https://a.example/y.html\n");
    EXPECT_EQ(Joined(result.report.warnings),
              file + ": line 3: left out \"javascript:void(0)\", which is not an http or https URL\n" + file +
                  ": line 4: left out \"mailto:me@a.example\", which is not an http or https URL\n" + file +
                  ": line 5: left out \"ftp://a.example/f.zip\", which is not an http or https URL\n" + file +
                  ": line 6: left out \"/relative.html\", which is not an http or https URL\n");
}

TEST(SiteImport, MoreItemsThanAProjectHoldsAreRefusedBeforeAnythingIsBuilt)
{
    TempDir dir;
    // The folder makes four items: the root, a.html, the folder b and c.html. The sitemap makes
    // five: the host, a, the folder b, c and d. Folders count towards the limit as pages do.
    MakeSite(dir.path() + "/site", {{"a.html", Titled("A")}, {"b/c.html", Titled("C")}});
    WriteRaw(dir.file("map.xml"), "<urlset><url><loc>http://h/a</loc></url><url><loc>http://h/b/c</loc></url>"
                                  "<url><loc>http://h/d</loc></url></urlset>");
    ImportOptions options;
    options.maxItems = 4;
    // The limit itself is allowed: four items pass with a limit of four, and the same site is
    // refused with three.
    EXPECT_EQ(ImportSite(dir.file("site"), dir.path(), options).tree.count(), 4u);
    EXPECT_EQ(ImportSite(dir.file("map.xml"), dir.path(), {}).tree.count(), 5u);
    options.maxItems = 3;
    EXPECT_EQ(ErrorText([&] { ImportSite(dir.file("site"), dir.path(), options); }),
              "Cannot import " + dir.file("site") + ": it would make 4 items, more than the 3 a project may hold");
    // With a limit of 1 the two pages alone are too many, and the message gives no total. With a
    // limit of 3 it names the full count of 4.
    options.maxItems = 1;
    EXPECT_EQ(ErrorText([&] { ImportSite(dir.file("site"), dir.path(), options); }),
              "Cannot import " + dir.file("site") + ": it would make more than the 1 items a project may hold");
    options.maxItems = 4;
    EXPECT_EQ(ErrorText([&] { ImportSite(dir.file("map.xml"), dir.path(), options); }),
              "Cannot import " + dir.file("map.xml") + ": it would make more than the 4 items a project may hold");
    // This puts the default back and checks in the same step that it is the largest number of
    // items a project may hold.
    EXPECT_EQ(options.maxItems = ImportOptions().maxItems, kMaxProjectItems);
}

/// One line per node with what an author may change: caption, link, target and icon.
std::string Edited(const NodeTree& tree)
{
    std::string out;
    for (const TreeNode* n : tree.preOrder()) {
        out += std::string(2 * static_cast<std::size_t>(n->level()), ' ') + (n->isDocument() ? "D " : "F ");
        // The arrow is printed even when the link is empty, unlike in Outline, so a folder without
        // a link shows as "-> " with nothing behind it.
        out += std::string(n->caption()) + " -> " + std::string(n->link());
        if (n->isDocument()) out += " [" + std::string(n->target()) + "," + std::string(n->imageName()) + "]";
        out += '\n';
    }
    return out;
}

TEST(SiteImportUpdate, NewPagesComeInAndTheAuthorsEditsStay)
{
    TempDir dir;
    const std::string site = dir.path();
    MakeSite(site, {{"index.html", Titled("Home")},
                    {"a.html", Titled("A")},
                    {"b.html", Titled("B")},
                    {"c.html", Titled("C")},
                    {"sub/index.html", Titled("Sub")},
                    {"sub/d.html", Titled("D")},
                    {"plain/e.html", Titled("E")}});
    NodeTree project = std::move(ImportSite(site, site, {}).tree);
    // The edits below pick children by position, so a different order here must stop the test
    // before they change the wrong nodes. The positions are 0 for A, 1 for B, 2 for C, 3 for plain
    // and 4 for Sub.
    ASSERT_EQ(Outline(project),
              "F Home -> index.html\n  D A -> a.html\n  D B -> b.html\n  D C -> c.html\n  F plain\n"
              "    D E -> plain/e.html\n  F Sub -> sub/index.html\n    D D -> sub/d.html\n");
    // The author's work: a caption, a target, an icon, an order, a folder renamed, entries of
    // their own (one linking outside the site, one to a part of a page).
    TreeNode* root = project.root();
    root->child(0)->setCaption("Alpha!");
    root->child(1)->setTarget("1");
    root->child(2)->setImageName("ftv2doc_3.gif");
    // C now stands before A. Only the first three positions change, so 3 and 4 still mean plain
    // and Sub in the lines that follow.
    project.moveBefore(root->child(2), root->child(0));
    root->child(3)->setCaption("Plain pages");
    TreeNode* own = project.addChild(root, "Elsewhere");
    // An entry added by hand needs its icon index and its record set to count as a document.
    own->setImageIndex(nkDocument);
    own->setRecord(DocumentRecord());
    own->setLink("https://elsewhere.example/");
    TreeNode* part = project.addChild(root->child(4), "D, part two");
    part->setImageIndex(nkDocument);
    part->setRecord(DocumentRecord());
    // The link names a page of the site plus a part of it. The update must neither take this entry
    // for the page itself nor mark it as removed while the page exists.
    part->setLink("sub/d.html#two");

    // The site changes: a page goes, pages come in, one of them in a folder the author renamed.
    fs::remove(site + "/b.html");
    MakeSite(site, {{"a2.html", Titled("A2")}, {"sub/f.html", Titled("F")}, {"plain/g.html", Titled("G")}});
    // Without pruning, a page that is gone stays in the tree with a mark before its caption. Pages
    // are matched by link, so Alpha! keeps its caption and is not added again, and G finds its
    // folder although that was renamed. A2 is placed behind the entry for a.html, the page it
    // follows in the fresh import.
    UpdateReport report = UpdateImportedTree(project, ImportSite(site, site, {}), false);
    const std::string updated =
        "F Home -> index.html\n"
        "  D C -> c.html [0,ftv2doc_3.gif]\n"
        "  D Alpha! -> a.html [0,]\n"
        "  D A2 -> a2.html [0,]\n"
        "  D [removed] B -> b.html [1,]\n"
        "  F Plain pages -> \n"
        "    D E -> plain/e.html [0,]\n"
        "    D G -> plain/g.html [0,]\n"
        "  F Sub -> sub/index.html\n"
        "    D D -> sub/d.html [0,]\n"
        "    D F -> sub/f.html [0,]\n"
        "    D D, part two -> sub/d.html#two [0,]\n"
        "  D Elsewhere -> https://elsewhere.example/ [0,]\n";
    EXPECT_EQ(Edited(project), updated);
    EXPECT_EQ(report.added, 3u);
    // The report gives the caption without the mark, followed by the link.
    EXPECT_EQ(Joined(report.removed), "B (b.html)\n");
    // Writing the tree and reading it back makes sure that the marked captions are still ones a
    // project file accepts.
    Project reread;
    EXPECT_EQ(ReadProjectText(WriteProjectText(project, {}), reread), ReadStatus::Ok);

    // Nothing new: nothing changes, the mark is not doubled.
    report = UpdateImportedTree(project, ImportSite(site, site, {}), false);
    EXPECT_EQ(Edited(project), updated);
    EXPECT_EQ(report.added, 0u);

    // The page is back: so is its caption.
    MakeSite(site, {{"b.html", Titled("B")}});
    UpdateImportedTree(project, ImportSite(site, site, {}), false);
    // The target 1 set by the author is still there, which shows that the old entry was unmarked
    // and not replaced by a new one.
    EXPECT_NE(Edited(project).find("  D B -> b.html [1,]\n"), std::string::npos) << Edited(project);

    // Pruned: gone pages go, and a folder left with nothing; the author's own entries stay.
    fs::remove(site + "/b.html");
    fs::remove_all(site + "/plain");
    // B goes although the author had set its target, because its page no longer exists. Elsewhere
    // and the part of sub/d.html stay, as the first lies outside the site and the page of the
    // second is still there.
    report = UpdateImportedTree(project, ImportSite(site, site, {}), true);
    EXPECT_EQ(Edited(project),
              "F Home -> index.html\n"
              "  D C -> c.html [0,ftv2doc_3.gif]\n"
              "  D Alpha! -> a.html [0,]\n"
              "  D A2 -> a2.html [0,]\n"
              "  F Sub -> sub/index.html\n"
              "    D D -> sub/d.html [0,]\n"
              "    D F -> sub/f.html [0,]\n"
              "    D D, part two -> sub/d.html#two [0,]\n"
              "  D Elsewhere -> https://elsewhere.example/ [0,]\n");
    // Only pages are listed: the folder Plain pages disappears along with its last page but gets
    // no line of its own.
    EXPECT_EQ(Joined(report.removed), "B (b.html)\nE (plain/e.html)\nG (plain/g.html)\n");
}

TEST(SiteImportUpdate, ASitemapUpdateKeepsLinksOfOtherSitesAlone)
{
    TempDir dir;
    const std::string file = dir.file("map.xml");
    WriteRaw(file, "<urlset><url><loc>https://a.example/</loc></url><url><loc>https://a.example/x.html</loc></url>"
                   "<url><loc>https://a.example/y.html</loc></url></urlset>");
    NodeTree project = std::move(ImportSite(file, dir.path(), {}).tree);
    TreeNode* other = project.addChild(project.root(), "Other");
    other->setImageIndex(nkDocument);
    other->setRecord(DocumentRecord());
    // This host begins with the same letters as the site's own. Comparing URLs as plain text up to
    // the host's end would count the entry as part of the site and mark it as removed.
    other->setLink("https://a.example.org/y.html");
    // The new map drops y, adds z and spells the host of x with a capital. Host names ignore case,
    // so x must be recognised, keep its old link and not count as added.
    WriteRaw(file, "<urlset><url><loc>https://a.example/</loc></url><url><loc>https://a.example/z.html</loc></url>"
                   "<url><loc>https://A.example/x.html</loc></url></urlset>");
    const UpdateReport report = UpdateImportedTree(project, ImportSite(file, dir.path(), {}), false);
    EXPECT_EQ(Outline(project),
              "F a.example -> https://a.example/\n"
              "  D x -> https://a.example/x.html\n"
              "  D [removed] y -> https://a.example/y.html\n"
              "  D Other -> https://a.example.org/y.html\n"
              "  D z -> https://a.example/z.html\n");
    EXPECT_EQ(report.added, 1u);
}

// A real HTML manual as a Debian package installs it (scripts/setup.sh installs the package).
TEST(SiteImportRealManual, GivesAMenuToPublishAsItIs)
{
    const std::string manual = "/usr/share/gtk-doc/html/libtasn1";
    // Stops here when the manual is not installed, since the checks below would then fail without
    // saying why.
    ASSERT_TRUE(fs::exists(manual + "/index.html")) << "install libtasn1-doc (scripts/setup.sh) for " << manual;
    TempDir dir;
    const ImportResult result = ImportSite(manual, dir.path(), {});
    const NodeTree& tree = result.tree;
    ASSERT_EQ(result.report.cleaned.size(), 1u);
    const std::string& cleaned = result.report.cleaned[0];
    // The shared part is cut out of the report line, between its first and its last quotation
    // mark, so an apostrophe within the part would not shorten it.
    const std::size_t quote = cleaned.find('\'');
    const std::string dropped = cleaned.substr(quote + 1, cleaned.rfind('\'') - quote - 1);
    EXPECT_EQ(dropped, ": GNU Libtasn1 Reference Manual");
    std::size_t pages = 0;
    std::set<std::string> links;
    for (const TreeNode* n : tree.preOrder()) {
        EXPECT_FALSE(EndsWith(std::string(n->caption()), dropped)) << n->caption();
        if (!n->link().empty()) {
            ++pages;
            // Inserting into the set fails for a link seen before, so a page that appears twice in
            // the tree is named.
            EXPECT_TRUE(links.insert(std::string(n->link())).second) << "repeated: " << n->link();
        }
        std::set<std::string> captions;
        // Captions are folded to one case before they are compared, so two entries in a folder
        // that differ only in the case of ASCII letters fail as well.
        for (const TreeNode* c : n->children())
            EXPECT_TRUE(captions.insert(AsciiFolded(c->caption())).second) << "twice in one folder: " << c->caption();
    }
    std::size_t files = 0;
    // The comparison adds 0 or 1. Since repeated links are ruled out above, equal totals mean that
    // each HTML file has its node, whether as a page or as a folder's own link.
    for (const auto& entry : fs::recursive_directory_iterator(manual)) files += entry.path().extension() == ".html";
    EXPECT_EQ(pages, files);
    EXPECT_EQ(tree.root()->caption(), "GNU Libtasn1 Reference Manual");
    // The place of the temporary folder varies, so the expected path from there to the manual is
    // computed instead of written out.
    EXPECT_EQ(tree.root()->link(), fs::path(manual + "/index.html").lexically_relative(dir.path()).generic_string());
    // The manual's contents page lists its chapter first.
    EXPECT_EQ(tree.root()->child(0)->caption(), "GNU Libtasn1 API Reference Manual");
}

TEST(SiteImportSitemap, AFileThatGrowsWhileItIsReadIsRefused)
{
    TempDir dir;
    const std::string file = dir.file("sitemap.xml");
    {
        std::ofstream out(file);
        out << "<urlset>\n";
        // About 5 MB of well-formed entries, so that reading takes long enough for the writer to
        // append before it ends. The block around the stream closes it, which puts the whole text
        // into the file before the import starts.
        for (int i = 0; i < 100000; ++i) out << "<url><loc>https://a.example/p" << i << ".html</loc></url>\n";
        out << "</urlset>\n";
    }
    // As soon as the import first reads the file, a writer appends to it.
    const int watch = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    // The watch is set before the import starts, so its first read cannot be missed. It reacts to
    // reading only, and the writer's own appending does not trigger it.
    ASSERT_GE(::inotify_add_watch(watch, file.c_str(), IN_ACCESS), 0);
    std::thread writer([&] {
        // Room for one event with the longest possible file name; a smaller buffer could make the
        // read fail.
        char event[sizeof(inotify_event) + NAME_MAX + 1];
        if (::read(watch, event, sizeof event) <= 0) return;
        // The 65536 blanks behind the root element leave the file well-formed XML, so only its
        // growth can be the reason for the refusal.
        std::ofstream(file, std::ios::app) << std::string(1 << 16, ' ');
    });
    const std::string error = ErrorText([&] { ImportSite(file, dir.path()); });
    // The thread uses the watch and the path by reference, so it has to end before the watch is
    // closed. It ends only after the file has been read once, or when its own read fails.
    writer.join();
    ::close(watch);
    EXPECT_EQ(error, "Cannot import " + file + ": it grew while it was read");
}

/// Runs `action` as a user without the root's right to enter any folder: in a child process
/// that gives up root when the test runs as root. Returns the error text, or a skip reason
/// starting with "skip:".
std::string AsUnprivilegedUser(const std::function<void()>& action)
{
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return "skip: no pipe";
    const pid_t child = ::fork();
    // The child hands back its text through the pipe and leaves with _exit, so it does not run the
    // destructors or exit handlers it shares with the parent. Among them is the one that would
    // delete the temporary folder while the parent still uses it.
    if (child == 0) {
        ::close(pipeEnds[0]);
        std::string text;
        // The group is given up before the user, because a process that is no longer root may not
        // change its group.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
            text = "skip: running as root, and the unprivileged user 65534 could not be taken";
        } else {
            text = ErrorText(action);
        }
        (void)!::write(pipeEnds[1], text.data(), text.size());
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    std::string text;
    char buffer[4096];
    // The loop ends at end of file, which comes only because the parent has closed its own writing
    // end. Reading before waiting also keeps a child with a long text from blocking on a full
    // pipe.
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return text;
}

TEST(SiteImport, AFolderThatCannotBeEnteredOrListedFailsTheImport)
{
    TempDir dir;
    // Opens the temporary folder to everybody, because the child may run as a user who does not
    // own it.
    fs::permissions(dir.path(), fs::perms::all);
    // Reading a folder without the right to enter it yields the names inside but gives no access
    // to the files behind them. The next set is the reverse: what is inside can be reached by name
    // but not listed. Owner and others both get the rights, as the child is the owner in a normal
    // run and another user when the tests start as root.
    const fs::perms readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    const fs::perms noListing = fs::perms::owner_write | fs::perms::owner_exec | fs::perms::others_exec;
    const struct {
        const char* closed;  // the folder without its rights
        fs::perms rights;
        const char* error;   // after the site's path
    } cases[] = {
        {"closed", readOnly, "/closed/b.html: Permission denied"},      // listed, not entered
        {"shut", readOnly, "/shut/sub: Permission denied"},             // its subfolder cannot be listed
        {"locked", noListing, "/locked: Permission denied"},            // entered, not listed
    };
    int n = 0;
    for (const auto& c : cases) {
        // Each row gets a site of its own, since the folder closed in the row before stays closed.
        const std::string site = dir.file("site" + std::to_string(++n));
        MakeSite(site, {{"a.html", Titled("A")}, {"closed/b.html", Titled("B")}, {"shut/sub/c.html", Titled("C")},
                        {"locked/d.html", Titled("D")}});
        fs::permissions(site + "/" + c.closed, c.rights);
        const std::string outcome = AsUnprivilegedUser([&] { ImportSite(site, dir.path()); });
        // Skipping ends the whole test, because the reason, no way to drop root or no pipe, would
        // hold for the other rows too.
        if (outcome.rfind("skip:", 0) == 0) GTEST_SKIP() << outcome;
        EXPECT_EQ(outcome, "Cannot import " + site + c.error);
    }
}

TEST(SiteImport, AFolderChainLongerThanAPathCanBeFailsTheImport)
{
    TempDir dir;
    // A name of 200 characters is within the usual limit of 255 for one name, so only the length
    // of the whole chain is at fault.
    const std::string name(200, 'd');
    fs::create_directory(dir.file("site"));
    WriteRaw(dir.file("site/top.html"), Titled("Top"));
    // Made one level at a time relative to the last: no path this long can be named at once.
    int fd = ::open(dir.file("site").c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    // With a PATH_MAX of 4096 this gives 20 + 2 = 22 levels. At 201 characters each, the slash
    // included, that is 4422, beyond the limit even without the path of the site itself.
    const int levels = PATH_MAX / 200 + 2;
    for (int i = 0; i < levels; ++i) {
        ASSERT_EQ(::mkdirat(fd, name.c_str(), 0755), 0);
        const int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
        ::close(fd);
        // Moving on to the new folder keeps a single descriptor open at a time. If opening it
        // failed, creating the next level would fail too and stop the test.
        fd = next;
    }
    const int page = ::openat(fd, "deep.html", O_WRONLY | O_CREAT, 0644);
    ASSERT_EQ(::write(page, "<title>Deep</title>", 19), 19);
    ::close(page);
    ::close(fd);
    const std::string error = ErrorText([&] { ImportSite(dir.file("site"), dir.path()); });
    // Only the beginning is compared here, since the rest of the path is shortened in the message.
    EXPECT_EQ(error.rfind("Cannot import " + dir.file("site") + "/ddd", 0), 0u) << error;
    // Named by its two ends: the whole chain would fill a screen.
    EXPECT_TRUE(EndsWith(error, "ddd: File name too long")) << error;
    EXPECT_NE(error.find("ddd...ddd"), std::string::npos) << error;
    EXPECT_LT(error.size(), 300u);
    // Taken down the same way, deepest first.
    std::vector<int> fds{::open(dir.file("site").c_str(), O_RDONLY | O_DIRECTORY)};
    for (int i = 0; i < levels; ++i) fds.push_back(::openat(fds.back(), name.c_str(), O_RDONLY | O_DIRECTORY));
    ::unlinkat(fds.back(), "deep.html", 0);
    // A folder can be removed only when it is empty, so the loop starts at the last level and
    // takes each name out of the folder above it. Entry 0 is closed after the loop, as the site
    // folder itself is not removed here.
    for (int i = levels; i > 0; --i) {
        ::close(fds[static_cast<std::size_t>(i)]);
        ::unlinkat(fds[static_cast<std::size_t>(i) - 1], name.c_str(), AT_REMOVEDIR);
    }
    ::close(fds[0]);
}

}  // namespace
}  // namespace dendrix
