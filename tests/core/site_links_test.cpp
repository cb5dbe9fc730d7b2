#include "site_links.h"
#include "html_text.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace dendrix {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::WriteRaw;

TEST(LinkToFile, PathsComparedByName)
{
    struct Case {
        const char* file;
        const char* folder;
        const char* link;
        bool outside;
    };
    // None of these paths exist: by name alone every case is decided.
    const Case cases[] = {
        {"/s/site/API.html", "/s/site", "API.html", false},
        {"/s/site/API.html", "/s/site/", "API.html", false},
        {"/s/site/docs/v2/API.html", "/s/site", "docs/v2/API.html", false},
        {"/s/site/./docs/../API.html", "/s/site", "API.html", false},
        {"/s/site/my page.html", "/s/site", "my%20page.html", false},
        {"/s/site/a#b?c.html", "/s/site", "a%23b%3Fc.html", false},
        {"/s/site/50%.html", "/s/site", "50%25.html", false},
        {"/s/site/Gr\xC3\xBC\xC3\x9F"
         "e.html",
         "/s/site", "Gr%C3%BC%C3%9Fe.html", false},
        {"/s/site/mailto:x.html", "/s/site", "mailto%3Ax.html", false},
        {"/s/site-old/a.html", "/s/site", "../site-old/a.html", true},
        {"/s/shared/a b.html", "/s/site", "../shared/a%20b.html", true},
        {"/s/index.html", "/s/site/deep", "../../index.html", true},
        {"/other/x.html", "/s/site", "../../other/x.html", true},
    };
    for (const Case& c : cases) {
        const FileLink link = LinkToFile(c.file, c.folder);
        EXPECT_EQ(link.text, c.link) << c.file << " from " << c.folder;
        EXPECT_EQ(link.outsideSite, c.outside) << c.file << " from " << c.folder;
        // What a browser reads back is the file's own relative name.
        if (!c.outside) {
            EXPECT_EQ(fs::path(c.folder) / PercentDecode(link.text), fs::path(c.file).lexically_normal())
                << c.file;
        }
    }
}

TEST(LinkToFile, SymbolicLinks)
{
    TempDir dir;
    const fs::path real = fs::path(dir.path()) / "real";
    fs::create_directories(real / "site");
    fs::create_directories(real / "elsewhere");
    WriteRaw((real / "site/a.html").string(), "a");
    WriteRaw((real / "elsewhere/b.html").string(), "b");
    // ~/site -> real/site: the author opened the project through the link.
    const fs::path linkedSite = fs::path(dir.path()) / "linked-site";
    fs::create_directory_symlink(real / "site", linkedSite);
    // A folder inside the site that is a link to one outside it.
    fs::create_directory_symlink(real / "elsewhere", real / "site/ext");

    // The file picked by its real path while the site folder is named through the link,
    // and the other way round: both resolve into the site.
    EXPECT_EQ(LinkToFile((real / "site/a.html").string(), linkedSite.string()).text, "a.html");
    EXPECT_EQ(LinkToFile((linkedSite / "a.html").string(), (real / "site").string()).text, "a.html");
    EXPECT_FALSE(LinkToFile((real / "site/a.html").string(), linkedSite.string()).outsideSite);

    // Inside the site by name: the link keeps the name the author sees, as the browser and a
    // web server follow it; resolving would send it out of the site.
    const FileLink throughLink = LinkToFile((real / "site/ext/b.html").string(), (real / "site").string());
    EXPECT_EQ(throughLink.text, "ext/b.html");
    EXPECT_FALSE(throughLink.outsideSite);

    // Outside either way: a relative path from the folder as named.
    const FileLink outside = LinkToFile((real / "elsewhere/b.html").string(), linkedSite.string());
    EXPECT_EQ(outside.text, "../real/elsewhere/b.html");
    EXPECT_TRUE(outside.outsideSite);
}

}  // namespace
}  // namespace dendrix
