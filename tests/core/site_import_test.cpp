#include "site_import.h"
#include "field_rules.h"
#include "html_text.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <random>

namespace dendrix {
namespace {

namespace fs = std::filesystem;
using test::ErrorText;
using test::TempDir;
using test::WriteRaw;

const std::string kData = std::string(DENDRIX_TEST_DATA) + "/import";

/// One line per node: indentation by depth, F or D, the caption and the link.
std::string Outline(const NodeTree& tree)
{
    std::string out;
    for (const TreeNode* n : tree.preOrder()) {
        out += std::string(2 * static_cast<std::size_t>(n->level()), ' ');
        out += n->isDocument() ? "D " : "F ";
        out += n->caption();
        if (!n->link().empty()) out += " -> " + std::string(n->link());
        out += '\n';
    }
    return out;
}

/// Every imported node carries the record the editor gives a new node of its kind.
void ExpectEditorRecords(const NodeTree& tree)
{
    for (const TreeNode* n : tree.preOrder()) {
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
    pthread_attr_setstacksize(&attr, 64 * 1024);
    pthread_t thread;
    auto run = [](void* arg) -> void* {
        (*static_cast<const std::function<void()>*>(arg))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attr, run, const_cast<std::function<void()>*>(&action)), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
}

TEST(HtmlTitle, ReadsTheTitleAsAPageShowsIt)
{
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
    for (const auto& c : cases) {
        const std::optional<std::string> title = HtmlTitle(c.html);
        if (c.title) {
            EXPECT_EQ(title.value_or("(none)"), c.title) << c.html;
        } else {
            EXPECT_FALSE(title) << c.html << " gave " << *title;
        }
    }
    // What follows the title is never looked at.
    EXPECT_EQ(HtmlTitle(std::string("<title>x</title>\0\0", 18)), "x");
}

TEST(HtmlTitle, RefusesWhatIsNotHtmlText)
{
    EXPECT_EQ(ErrorText([] { HtmlTitle("<title>never closed"); }), "its <title> has no </title>");
    EXPECT_EQ(ErrorText([] { HtmlTitle(std::string("\0<\0t\0i\0t\0l\0e\0>", 14)); }),
              "it is not an HTML text file (it holds NUL bytes)");
    EXPECT_EQ(ErrorText([] { HtmlTitle(std::string("<title>a\0b</title>", 18)); }),
              "it is not an HTML text file (it holds NUL bytes)");
    EXPECT_EQ(ErrorText([] { HtmlTitle(std::string("no title, \0 binary", 18)); }),
              "it is not an HTML text file (it holds NUL bytes)");
}

TEST(HtmlTitle, CaptionsNeverRunAsMarkupAndKeepTheFieldRule)
{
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
    EXPECT_EQ(CaptionFromText(std::string("a\0\0b", 4)), "a b");

    // Whatever a title holds, the caption is one a project file keeps.
    std::mt19937 rng(7);
    for (int i = 0; i < 2000; ++i) {
        std::string text(rng() % 12, '\0');
        for (char& c : text) c = "\0\r\n\t <&>'\"a\xE9"[rng() % 12];
        const std::string caption = CaptionFromText(text);
        EXPECT_FALSE(HasLineBreakOrNul(caption));
        EXPECT_FALSE(HasLeadingIndentation(caption));
        EXPECT_EQ(caption.find_first_of("<>\"'"), std::string::npos);
    }
}

TEST(HtmlTitle, PercentEscapes)
{
    EXPECT_EQ(PercentEncodePath("blog/second post & more#1?.html"),
              "blog/second%20post%20%26%20more%231%3F.html");
    EXPECT_EQ(PercentEncodePath("a:b/Caf\xC3\xA9\n~(x)"), "a%3Ab/Caf%C3%A9%0A~(x)");
    EXPECT_EQ(PercentDecode("Caf%C3%A9%20%2fx%zz%4"), "Caf\xC3\xA9 /x%zz%4");
}

TEST(SiteImport, FolderBecomesATreeOfPages)
{
    const NodeTree tree = ImportSite(kData + "/site", kData);
    EXPECT_EQ(Outline(tree),
              "F site -> site/index.html\n"
              "  D Home &amp; Garden -> site/index.html\n"
              "  D Tom &lt;b&gt; said &quot;hi&quot; \xE2\x80\x94 Caf\xC3\xA9 \xC3\xA9t\xC3\xA9 -> "
              "site/about.html\n"
              "  F blog -> site/blog/index.htm\n"
              "    D Blog -> site/blog/index.htm\n"
              "    F 2024\n"
              "      D first-post.html -> site/blog/2024/first-post.html\n"
              "      D Second post -> site/blog/2024/second%20post.html\n"
              "  D Contact.HTM -> site/Contact.HTM\n"
              "  F Products\n"
              "    D Alpha -> site/Products/alpha.html\n"
              "    D Widgets -> site/Products/widgets.html\n");
    ExpectEditorRecords(tree);
    EXPECT_EQ(tree.topLevel().size(), 1u);
}

TEST(SiteImport, LinksAreRelativeToTheProjectFolder)
{
    const struct {
        std::string source;
        std::string base;
        const char* firstLink;
    } cases[] = {
        {kData + "/site", kData + "/site/blog", "../index.html"},
        {kData + "/site/", kData + "/site", "index.html"},
        {kData + "/site/blog/../blog", kData + "/elsewhere/x", "../../site/blog/index.htm"},
    };
    for (const auto& c : cases) {
        const NodeTree tree = ImportSite(c.source, c.base);
        EXPECT_EQ(tree.nodeAt(1)->link(), c.firstLink) << c.source << " from " << c.base;
        EXPECT_EQ(tree.root()->link(), c.firstLink);
    }
    EXPECT_EQ(ImportSite(kData + "/site/", kData).root()->caption(), "site");
}

TEST(SiteImport, FolderErrorsNameTheFileAndImportNothing)
{
    TempDir dir;
    const std::string site = dir.file("site");
    fs::create_directories(site + "/sub");
    EXPECT_EQ(ErrorText([&] { ImportSite(site, dir.path()); }),
              "Cannot import " + site + ": it holds no .html or .htm page");
    WriteRaw(site + "/sub/good.html", "<title>Good</title>");
    WriteRaw(site + "/sub/bad.html", "<html><title>Unclosed");
    EXPECT_EQ(ErrorText([&] { ImportSite(site, dir.path()); }),
              "Cannot import " + site + "/sub/bad.html: its <title> has no </title>");
    WriteRaw(site + "/sub/bad.html", std::string("\xFF\xFE<\0h\0", 6));
    EXPECT_EQ(ErrorText([&] { ImportSite(site, dir.path()); }),
              "Cannot import " + site + "/sub/bad.html: it is not an HTML text file (it holds NUL bytes)");
    fs::remove(site + "/sub/bad.html");
    ASSERT_EQ(::mkfifo((site + "/pipe.html").c_str(), 0600), 0);
    EXPECT_EQ(ErrorText([&] { ImportSite(site, dir.path()); }),
              "Cannot import " + site + "/pipe.html: it is not a regular file");
    EXPECT_EQ(ErrorText([&] { ImportSite(site + "/pipe.html", dir.path()); }),
              "Cannot import " + site + "/pipe.html: it is neither a folder nor a sitemap file");
    fs::remove(site + "/pipe.html");
    fs::create_symlink("gone.html", site + "/dangling.html");
    EXPECT_EQ(ErrorText([&] { ImportSite(site, dir.path()); }),
              "Cannot open file " + site + "/dangling.html: No such file or directory");
    fs::remove(site + "/dangling.html");
    EXPECT_EQ(ErrorText([&] { ImportSite(dir.file("none"), dir.path()); }),
              "Cannot open file " + dir.file("none") + ": No such file or directory");
    EXPECT_EQ(Outline(ImportSite(site, dir.path())), "F site\n  F sub\n    D Good -> site/sub/good.html\n");
}

TEST(SiteImport, SymbolicLinksToFoldersAreNotFollowed)
{
    TempDir dir;
    const std::string site = dir.file("site");
    fs::create_directories(site + "/a");
    WriteRaw(site + "/a/page.html", "<title>Page</title>");
    fs::create_directory_symlink("..", site + "/a/up");      // a loop
    fs::create_directory_symlink(site + "/a", site + "/b");  // a second way in
    fs::create_symlink("a/page.html", site + "/linked.html");
    const NodeTree tree = ImportSite(site, site);
    EXPECT_EQ(Outline(tree), "F site\n  F a\n    D Page -> a/page.html\n  D Page -> linked.html\n");
}

TEST(SiteImport, DeepFoldersNeedNoRecursion)
{
    TempDir dir;
    // Deep enough to overflow the small stack if each level took a frame of a few hundred bytes.
    std::string path = dir.file("site");
    constexpr int depth = 500;
    fs::create_directory(path);
    for (int i = 0; i < depth; ++i) fs::create_directory(path += "/d");
    WriteRaw(path + "/deep.html", "<title>Deep</title>");
    std::string outcome;
    OnSmallStack([&] {
        try {
            const NodeTree tree = ImportSite(dir.file("site"), dir.path());
            const TreeNode* last = tree.nodeAt(tree.count() - 1);
            outcome = std::string(last->caption()) + " at level " + std::to_string(last->level());
        } catch (const Error& e) {
            outcome = e.what();
        }
    });
    EXPECT_EQ(outcome, "Deep at level " + std::to_string(depth + 1));
}

TEST(SiteImport, SitemapUrlsAreGroupedIntoFoldersByPath)
{
    const NodeTree tree = ImportSite(kData + "/sitemap.xml", "/unused");
    EXPECT_EQ(Outline(tree),
              "F example.com -> https://example.com/\n"
              "  D example.com -> https://example.com/\n"
              "  D about.html -> https://example.com/about.html\n"
              "  F docs -> https://example.com/docs/\n"
              "    D docs -> https://example.com/docs/\n"
              "    D index.html -> https://example.com/docs/index.html\n"
              "    D Caf\xC3\xA9 &amp; bar.html -> https://example.com/docs/Caf%C3%A9%20%26%20bar.html\n"
              "    F guide\n"
              "      D install.html -> https://example.com/docs/guide/install.html\n"
              "  D search?q=a&amp;b=1 -> https://example.com/search?q=a&b=1\n");
    ExpectEditorRecords(tree);
}

TEST(SiteImport, SitemapOfSeveralHostsAndOddUrls)
{
    TempDir dir;
    const std::string file = dir.file("map.xml");
    WriteRaw(file,
             "<urlset><url><loc>http://b.example/x/y.html</loc></url>"
             "<url><loc>HTTP://A.example:8080/Caf\xC3\xA9 menu.html#top</loc></url>"
             "<url><loc>http://b.example//x//z.html</loc></url>"
             "<url><loc><![CDATA[http://a.example:8080/index.html?a=<1>]]></loc></url></urlset>");
    EXPECT_EQ(Outline(ImportSite(file, dir.path())),
              "F map.xml\n"
              "  F A.example:8080 -> http://a.example:8080/index.html?a=%3C1%3E\n"
              "    D index.html?a=&lt;1&gt; -> http://a.example:8080/index.html?a=%3C1%3E\n"
              "    D Caf\xC3\xA9 menu.html -> HTTP://A.example:8080/Caf%C3%A9%20menu.html#top\n"
              "  F b.example\n"
              "    F x\n"
              "      D y.html -> http://b.example/x/y.html\n"
              "      D z.html -> http://b.example//x//z.html\n");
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
        {"", "line 1: Document is empty"},
        {"<html><title>x</title></html>", "it is not a sitemap (its root element is <html>, not <urlset>)"},
        {"<sitemapindex><sitemap><loc>http://a/s.xml</loc></sitemap></sitemapindex>",
         "it is a sitemap index; import one of the sitemaps it lists"},
        {"<urlset>\n</urlset>", "it lists no URL"},
        {"<urlset>\n<url>\n<lastmod>2024</lastmod></url></urlset>", "line 2: a <url> without a <loc>"},
        {"<urlset>\n\n<url><loc> </loc></url></urlset>", "line 3: a <url> without a <loc>"},
        {"<urlset><url><loc>/relative/page.html</loc></url></urlset>",
         "line 1: \"/relative/page.html\" is not an absolute URL"},
        {"<urlset><url><loc>mailto:someone@example.com</loc></url></urlset>",
         "line 1: \"mailto:someone@example.com\" is not an absolute URL"},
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
