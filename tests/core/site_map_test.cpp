#include "site_map.h"

#include <gtest/gtest.h>

namespace dendrix {
namespace {

TreeNode* Add(NodeTree& tree, TreeNode* parent, const std::string& caption, TMyRec record, bool document = false)
{
    TreeNode* node = tree.addChild(parent, caption);
    node->setRecord(record);
    if (document) node->setImageIndex(nkDocument);
    return node;
}

std::string Body(const std::string& page)
{
    const auto from = page.find("<nav");
    return page.substr(from, page.find("</nav>") + 6 - from);
}

TEST(SiteMap, EveryEntryInNestedListsWithItsLinkAndTarget)
{
    NodeTree tree;
    TreeNode* root = Add(tree, nullptr, "<b>Site</b>", {"", "0", "0", ""});
    TreeNode* folder = Add(tree, root, "Folder", {"f.html", "0", "1", ""});
    Add(tree, folder, "Frame doc", {"d.html?a=1&b=\"2\"", "0", "-1", ""}, true);
    Add(tree, folder, "New window", {"n.html", "1", "-1", ""}, true);
    Add(tree, folder, "No link", {"", "1", "-1", ""}, true);
    Add(tree, root, "Empty", {"", "0", "0", ""});
    // The site map is a whole page of its own (the page's no-script link opens it in the
    // window): links to a named frame stay in that window instead of opening a new one each,
    // the browser's own target names are kept, and a document meant for a new window gets one.
    const std::pair<std::string, std::string> frames[] = {
        {"main_frame", ""},
        {"", ""},
        {"_top", " target=\"_top\""},
        {"_a\"b&", " target=\"_a&quot;b&amp;\""},
    };
    for (const auto& [frame, target] : frames) {
        SCOPED_TRACE(frame);
        ProjectSettings settings;
        settings.options.TargetFrame = frame;
        settings.style.TextColor = 0x123456;
        const std::string page = GenerateSiteMap(tree, settings);
        EXPECT_EQ(page.rfind("<!DOCTYPE html>\r\n<html lang=\"en\">", 0), 0u);
        EXPECT_NE(page.find("color: #563412;"), std::string::npos);
        EXPECT_EQ(Body(page),
                  "<nav aria-label=\"Site map\">\r\n<ul>\r\n<li>Site\r\n<ul>\r\n"
                  "<li><a href=\"f.html\"" + target + ">Folder</a>\r\n<ul>\r\n"
                  "<li><a href=\"d.html?a=1&amp;b=&quot;2&quot;\"" + target + ">Frame doc</a></li>\r\n"
                  "<li><a href=\"n.html\" target=\"_blank\">New window</a></li>\r\n<li>No link</li>\r\n</ul>\r\n</li>\r\n"
                  "<li>Empty</li>\r\n</ul>\r\n</li>\r\n</ul>\r\n</nav>");
    }
}

TEST(SiteMap, CaptionsShowTheirTextAndKeepThePageValid)
{
    const std::pair<std::string, std::string> cases[] = {
        {"plain", "plain"},
        {"<b>Bold</b> \"q\" &amp; it's", "Bold \"q\" &amp; it's"},
        {"a & b &#39; &x", "a &amp; b &#39; &amp;x"},
        {"1 < 2 > 0", "1 &lt; 2 &gt; 0"},
        {"x <!-- note --> y", "x  y"},
        {"<!--", ""},
        {"cut <i title=\"", "cut "},
    };
    for (const auto& [caption, text] : cases) EXPECT_EQ(CaptionText(caption), text) << caption;

    // Plain bytes are copied in blocks: a special byte is found at every place in and after them.
    for (std::size_t before = 0; before < 40; ++before) {
        const std::string plain(before, 'a'), tail = " " + std::string(40 - before, 'z');
        EXPECT_EQ(CaptionText(plain + "<" + tail), plain + "&lt;" + tail) << before;
        EXPECT_EQ(CaptionText(plain + "&" + tail + ">"), plain + "&amp;" + tail + "&gt;") << before;
    }
}

TEST(SiteMap, DeepChainNeedsNoCallStack)
{
    NodeTree tree;
    TreeNode* node = Add(tree, nullptr, "0", {});
    for (int i = 1; i < 200000; ++i) node = Add(tree, node, "n", {});
    const std::string page = GenerateSiteMap(tree, {});
    std::size_t lists = 0;
    for (auto at = page.find("<ul>"); at != std::string::npos; at = page.find("<ul>", at + 1)) ++lists;
    EXPECT_EQ(lists, 200000u);
}

}  // namespace
}  // namespace dendrix
