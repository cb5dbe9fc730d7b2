#include "project_file.h"
#include "errors.h"
#include "file_io.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <random>

namespace dendrix {
namespace {

using test::ReadRaw;
using test::TempDir;
using test::WriteRaw;

/// One line per node in pre-order: depth, caption, image index and the four record texts.
std::string Describe(const NodeTree& tree)
{
    std::string out;
    tree.forEach([&](const TreeNode* n) {
        const TMyRec r = n->recordValue();
        out += std::to_string(n->level()) + "|" + std::string(n->caption()) + "|" + std::to_string(n->imageIndex()) + "|" +
               std::to_string(n->selectedIndex()) + "|" + r.Link + "|" + r.Target + "|" + r.OpenState + "|" +
               r.ImageName + "\n";
    });
    return out;
}

using test::ErrorText;

TreeNode* Add(NodeTree& tree, TreeNode* parent, const std::string& caption, TMyRec rec, int32_t kind)
{
    TreeNode* node = tree.addChild(parent, caption);
    node->setRecord(std::move(rec));
    node->setImageIndex(kind);
    return node;
}

/// The example project: a root with an opened folder holding a document, and a second document.
Project Example()
{
    Project p;
    TreeNode* root = Add(p.tree, nullptr, "Root Folder", FolderRecord(), nkClosedFolder);
    TreeNode* products = Add(p.tree, root, "Products", {"", "0", "1", ""}, nkClosedFolder);
    Add(p.tree, products, "Widget", {"widget.html", "1", "-1", "ftv2doc_1.gif"}, nkDocument);
    Add(p.tree, root, "About", {"about.html", "0", "-1", ""}, nkDocument);
    return p;
}

TEST(ProjectFile, WritesTheExampleByteForByte)
{
    Project p = Example();
    const std::string expected = ReadRaw(DENDRIX_TEST_DATA "/example.dnx");
    EXPECT_EQ(WriteProjectText(p.tree, p.settings), expected);
    p.tree.nodeAt(1)->setImageIndex(nkOpenFolder);  // expanded in the editor: still written as a folder
    EXPECT_EQ(WriteProjectText(p.tree, p.settings), expected);
}

TEST(ProjectFile, WebOptionsFollowTheEndMarkerOnlyWhenSetAndRoundTrip)
{
    const Project example = Example();
    const std::string plain = WriteProjectText(example.tree, example.settings);
    const std::string end = std::string(kEndMarker) + "\r\n";
    ASSERT_EQ(plain.substr(plain.size() - end.size()), end);
    struct Case {
        bool remember;
        std::optional<TColor> highlight;
        std::string section;
    } cases[] = {
        {true, std::nullopt, "REMEMBER_FOLDERS_YES\r\n\r\n"},
        {false, 0x0080FF, "REMEMBER_FOLDERS_NO\r\n#FF8000\r\n"},
        {true, 0x000000, "REMEMBER_FOLDERS_YES\r\n#000000\r\n"},
    };
    for (const Case& c : cases) {
        ProjectSettings settings = example.settings;
        settings.options.RememberFolders = c.remember;
        settings.style.HighlightColor = c.highlight;
        const std::string text = WriteProjectText(example.tree, settings);
        EXPECT_EQ(text, plain + std::string(kWebMarker) + "\r\n" + c.section + std::string(kWebEndMarker) + "\r\n");
        Project back;
        ASSERT_EQ(ReadProjectText(text, back), ReadStatus::Ok);
        EXPECT_EQ(back.settings.options.RememberFolders, c.remember);
        EXPECT_EQ(back.settings.style.HighlightColor, c.highlight);
        EXPECT_EQ(WriteProjectText(back.tree, back.settings), text);
    }
    // A bad section hands nothing over.
    const std::pair<std::string, std::string> bad[] = {
        {"MAYBE\r\n\r\n" + std::string(kWebEndMarker), "Invalid web option line \"MAYBE\""},
        {"REMEMBER_FOLDERS_YES\r\n#12AB3G\r\n" + std::string(kWebEndMarker), "'$003GAB12' is not a valid integer value"},
        {"REMEMBER_FOLDERS_YES\r\n", "Incomplete project file: the line \"/---- *END WEB* ----/\" that ends the web options is missing"},
    };
    for (const auto& [section, error] : bad) {
        Project out = Example();
        const std::string text = plain + std::string(kWebMarker) + "\r\n" + section + "\r\n";
        EXPECT_EQ(ErrorText([&] { ReadProjectText(text, out); }), error);
        EXPECT_EQ(out.tree.count(), 4u);
        EXPECT_FALSE(out.settings.options.RememberFolders);
    }
}

TEST(ProjectFile, ReadsTheExampleBack)
{
    Project p;
    ASSERT_EQ(LoadProjectFile(DENDRIX_TEST_DATA "/example.dnx", p), ReadStatus::Ok);
    EXPECT_EQ(Describe(p.tree),
              "0|Root Folder|0|0||0|0|\n"
              "1|Products|0|0||0|1|\n"
              "2|Widget|2|2|widget.html|1|-1|ftv2doc_1.gif\n"
              "1|About|2|2|about.html|0|-1|\n");
    EXPECT_EQ(p.settings.options.TargetFrame, "main_frame");
    EXPECT_TRUE(p.settings.options.UseTextLinks);
    EXPECT_FALSE(p.settings.options.AutoClose);
    const StyleSettings defaults;
    EXPECT_EQ(p.settings.style.BackColor, defaults.BackColor);
    EXPECT_EQ(p.settings.style.ActivatedLinkColor, defaults.ActivatedLinkColor);
    EXPECT_EQ(p.settings.style.VisitedLinkStyle, 0);
}

// ---------------------------------------------------------------------------------------
// Round trips over generated trees

std::string RandomText(std::mt19937& rng, std::size_t maxLen, bool caption)
{
    std::uniform_int_distribution<int> len(0, static_cast<int>(maxLen));
    std::uniform_int_distribution<int> byte(1, 255);
    std::string s(static_cast<std::size_t>(len(rng)), 'x');
    for (char& c : s) {
        do c = static_cast<char>(byte(rng));
        while (c == '\r' || c == '\n');
    }
    if (caption && !s.empty() && (s[0] == ' ' || s[0] == '\t')) s[0] = 'a';
    return s;
}

Project RandomProject(unsigned seed)
{
    std::mt19937 rng(seed);
    Project p;
    std::uniform_int_distribution<int> count(1, 300);
    const int n = count(rng);
    std::vector<TreeNode*> nodes;
    for (int i = 0; i < n; ++i) {
        // Mostly under a recent node for depth, sometimes a new top-level node.
        TreeNode* parent = nullptr;
        if (!nodes.empty() && rng() % 20 != 0) {
            const std::size_t back = std::min<std::size_t>(nodes.size(), 1 + rng() % 8);
            parent = nodes[nodes.size() - back];
        }
        TMyRec rec{RandomText(rng, 40, false), RandomText(rng, 3, false), RandomText(rng, 3, false),
                   RandomText(rng, 20, false)};
        nodes.push_back(
            Add(p.tree, parent, RandomText(rng, 30, true), std::move(rec), rng() % 2 ? nkDocument : 0));
    }
    ProjectSettings& s = p.settings;
    s.options.TargetFrame = RandomText(rng, 12, false);
    s.options.UseTextLinks = rng() % 2;
    s.options.AutoClose = rng() % 2;
    for (TColor* c : {&s.style.BackColor, &s.style.TextColor, &s.style.LinkColor, &s.style.VisitedLinkColor,
                      &s.style.ActivatedLinkColor})
        *c = rng() & 0xFFFFFF;
    for (int32_t* d : {&s.style.LinkStyle, &s.style.VisitedLinkStyle, &s.style.ActivatedLinkStyle})
        *d = static_cast<int32_t>(rng() % 5) - 1;
    return p;
}

TEST(ProjectFile, RandomTreesRoundTripByteForByte)
{
    for (unsigned seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE(seed);
        const Project original = RandomProject(seed);
        const std::string text = WriteProjectText(original.tree, original.settings);
        Project read;
        ASSERT_EQ(ReadProjectText(text, read), ReadStatus::Ok);
        EXPECT_EQ(Describe(read.tree), Describe(original.tree));
        EXPECT_EQ(read.settings.options.TargetFrame, original.settings.options.TargetFrame);
        EXPECT_EQ(read.settings.options.AutoClose, original.settings.options.AutoClose);
        EXPECT_EQ(read.settings.style.TextColor, original.settings.style.TextColor);
        EXPECT_EQ(read.settings.style.ActivatedLinkStyle, original.settings.style.ActivatedLinkStyle);
        EXPECT_EQ(WriteProjectText(read.tree, read.settings), text);
    }
}

TEST(ProjectFile, DeepChainAndLongTextsRoundTrip)
{
    Project p;
    TreeNode* node = nullptr;
    for (int i = 0; i < 3000; ++i) node = Add(p.tree, node, "level " + std::to_string(i), FolderRecord(), 0);
    node->setLink(std::string(5000, 'L') + "/end.html");
    const std::string text = WriteProjectText(p.tree, p.settings);
    Project read;
    ASSERT_EQ(ReadProjectText(text, read), ReadStatus::Ok);
    EXPECT_EQ(read.tree.nodeAt(2999)->level(), 2999);
    EXPECT_EQ(read.tree.nodeAt(2999)->link(), node->link());
    EXPECT_EQ(WriteProjectText(read.tree, read.settings), text);
}

// The tree keeps its texts in bytes of its own: what the caller read it from may go.
TEST(ProjectFile, ReadTreeOwnsItsTexts)
{
    std::string text = WriteProjectText(Example().tree, Example().settings);
    Project read;
    ASSERT_EQ(ReadProjectText(text, read), ReadStatus::Ok);
    const std::string described = Describe(read.tree);
    std::fill(text.begin(), text.end(), '#');
    text = std::string();
    EXPECT_EQ(Describe(read.tree), described);
}

// Texts are kept at 32-bit offsets: a larger file is refused before a byte of it is read.
TEST(ProjectFile, FileBeyondFourGiBIsRefusedUnread)
{
    TempDir dir;
    const std::string path = dir.file("huge.dnx");
    WriteRaw(path, "Dendrix Project File\r\n");
    std::error_code ec;
    std::filesystem::resize_file(path, (std::uintmax_t(1) << 32) + 1, ec);  // sparse: costs no disk
    if (ec) GTEST_SKIP() << "no sparse file here: " << ec.message();
    Project p = Example();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ErrorText([&] { LoadProjectFile(path, p); }),
              "The project file is larger than 4 GiB, more than the editor can hold");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(WriteProjectText(p.tree, p.settings), WriteProjectText(Example().tree, Example().settings));
}

// ---------------------------------------------------------------------------------------
// Reading edge cases

/// A complete file around the given sections; options as in the example unless replaced.
struct FileParts {
    std::string version = "2000";
    std::vector<std::string> tree{"Root", "\tDoc"};
    std::vector<std::string> kinds{"0", "2"};
    std::vector<std::string> links{"r.html", "d.html"};
    std::vector<std::string> targets{"0", "1"};
    std::vector<std::string> states{"1", "-1"};
    std::vector<std::string> options{"main_frame",    "Use_TextLinks", "#FFFFFF", "#000000", "#0000FF",
                                     "#0000FF",       "#FF0000",       "0",       "0",       "0",
                                     "AUTO_CLOSE_YES"};
    std::vector<std::string> images{"", "ftv2doc_2.gif"};
    bool endMarker = true;

    std::string text(const char* end = "\r\n") const
    {
        std::vector<std::string> all{"Dendrix Project File", version};
        auto section = [&](std::string_view marker, const std::vector<std::string>& lines) {
            all.emplace_back(marker);
            all.insert(all.end(), lines.begin(), lines.end());
        };
        all.insert(all.end(), tree.begin(), tree.end());
        section(kKindMarker, kinds);
        section(kLinkMarker, links);
        section(kTargetMarker, targets);
        section(kStateMarker, states);
        section(kOptionMarker, options);
        section(kImageMarker, images);
        if (endMarker) all.emplace_back(kEndMarker);
        std::string t;
        for (const auto& l : all) t += l + end;
        return t;
    }
};

struct ReadCase {
    const char* name;
    std::string text;
    // Expected outcome: a status, or an error text when not empty.
    ReadStatus status = ReadStatus::Ok;
    std::string error;
    std::function<void(const Project&)> check;
};

void PrintTo(const ReadCase& c, std::ostream* os)
{
    *os << c.name;
}

ReadCase Refused(const char* name, std::string text, ReadStatus s)
{
    return {name, std::move(text), s, "", {}};
}
ReadCase Fails(const char* name, std::string text, std::string error)
{
    return {name, std::move(text), ReadStatus::Ok, std::move(error), {}};
}
ReadCase Reads(const char* name, std::string text, std::function<void(const Project&)> check)
{
    return {name, std::move(text), ReadStatus::Ok, "", std::move(check)};
}

template <class F>
std::string With(F change)
{
    FileParts parts;
    change(parts);
    return parts.text();
}

std::vector<ReadCase> ReadCases()
{
    const std::string tree2 = "0|Root|0|0|r.html|0|1|\n1|Doc|2|2|d.html|1|-1|ftv2doc_2.gif\n";
    return {
        Reads("Plain", FileParts().text(),
              [=](const Project& p) {
                  EXPECT_EQ(Describe(p.tree), tree2);
                  EXPECT_TRUE(p.settings.options.AutoClose);
              }),
        Reads("LoneLfLineEnds", FileParts().text("\n"),
              [=](const Project& p) { EXPECT_EQ(Describe(p.tree), tree2); }),
        Reads("LoneCrLineEnds", FileParts().text("\r"),
              [=](const Project& p) { EXPECT_EQ(Describe(p.tree), tree2); }),
        Refused("EmptyFile", "", ReadStatus::NotAProject),
        Refused("ByteOrderMark", "\xEF\xBB\xBF" + FileParts().text(), ReadStatus::NotAProject),
        Refused("HeaderOtherCase", "dendrix project file\r\n2000\r\n", ReadStatus::NotAProject),
        Refused("HeaderTrailingBlank", "Dendrix Project File \r\n2000\r\n", ReadStatus::NotAProject),
        Refused("Version2100", With([](FileParts& f) { f.version = "2100"; }), ReadStatus::NewerVersion),
        Refused("VersionHex2100", With([](FileParts& f) { f.version = "0x834"; }), ReadStatus::NewerVersion),
        Refused("NewerVersionRefusedBeforeBadTree", "Dendrix Project File\r\n9999\r\n\t\t\tbad\r\n",
                ReadStatus::NewerVersion),
        Reads("Version2099ReadsElevenOptionLines", With([](FileParts& f) { f.version = "2099"; }),
              [](const Project& p) { EXPECT_TRUE(p.settings.options.AutoClose); }),
        Reads("VersionWithLeadingBlank", With([](FileParts& f) { f.version = " 2000"; }),
              [](const Project& p) { EXPECT_TRUE(p.settings.options.AutoClose); }),
        Reads("Version1999ReadsTenOptionLines", With([](FileParts& f) {
                  f.version = "1999";
                  f.options.pop_back();
              }),
              [=](const Project& p) {
                  EXPECT_FALSE(p.settings.options.AutoClose);
                  EXPECT_EQ(Describe(p.tree), tree2);
              }),
        Fails("VersionWithTab", With([](FileParts& f) { f.version = "\t2000"; }),
              "'\t2000' is not a valid integer value"),
        Fails("VersionMissing", "Dendrix Project File\r\n", "'' is not a valid integer value"),
        Fails(
            "NoTreeMarker", "Dendrix Project File\r\n2000\r\nRoot\r\n\tDoc\r\n",
            "Incomplete project file: the line \"/---- * DNXP IMGs * ----/\" that ends the tree is missing"),
        Fails(
            "MissingMarkerReportedBeforeBadLevel", "Dendrix Project File\r\n2000\r\nRoot\r\n\t\tDeep\r\n",
            "Incomplete project file: the line \"/---- * DNXP IMGs * ----/\" that ends the tree is missing"),
        // Errors quote a line of the file by its first 60 bytes only, never cutting a character.
        Fails("HugeLineAtWrongLevelQuotedShort", With([](FileParts& f) {
                  f.tree = {"Root", "\t\t" + std::string(59, 'b') + "\xC3\xA9" + std::string(1 << 20, 'c')};
              }),
              "Invalid level (2) for item \"" + std::string(59, 'b') + "...\""),
        Fails("HugeVersionQuotedShort", With([](FileParts& f) { f.version = std::string(1 << 20, '9'); }),
              "'" + std::string(60, '9') + "...' is not a valid integer value"),
        Fails("HugeKindQuotedShort", With([](FileParts& f) { f.kinds[1] = "2" + std::string(1 << 20, ' '); }),
              "'2" + std::string(59, ' ') + "...' is not a valid integer value"),
        // A flood of line ends is refused before it becomes nodes.
        Fails("FloodOfLineEndsWithoutMarker", "Dendrix Project File\r\n2000\r\n" + std::string(3 << 20, '\r'),
              "Incomplete project file: the line \"/---- * DNXP IMGs * ----/\" that ends the tree is missing"),
        Fails("MoreItemsThanTheEditorShows",
              "Dendrix Project File\r\n2000\r\n" + std::string(kMaxProjectItems + 1, '\n') +
                  "/---- * DNXP IMGs * ----/\r\n",
              "The project has more than 4194304 items, more than the editor can show"),
        Fails("LevelJump", With([](FileParts& f) {
                  f.tree = {"Root", "\t\t Deep one "};
              }),
              "Invalid level (3) for item \"Deep one \""),
        Fails("LevelAgainstNodeDepthNotIndentation", With([](FileParts& f) {
                  f.tree = {"\t\t\tRoot", "\t\tChild"};
              }),
              "Invalid level (2) for item \"Child\""),
        Reads("IndentedFirstLineIsTopLevel", With([](FileParts& f) {
                  f.tree = {"\t\t\tRoot", "\tChild"};
              }),
              [](const Project& p) {
                  EXPECT_EQ(p.tree.topLevel().size(), 1u);
                  EXPECT_EQ(p.tree.nodeAt(0)->caption(), "Root");
                  EXPECT_EQ(p.tree.nodeAt(1)->parent(), p.tree.nodeAt(0));
              }),
        Reads("BlanksAndTabsMixCountOneEach", With([](FileParts& f) {
                  f.tree = {"A", "\tB", " \tC", "\t D", " E"};
                  f.kinds = f.links = f.targets = f.states = f.images = {};
              }),
              [](const Project& p) {
                  EXPECT_EQ(Describe(p.tree),
                            "0|A|0|0||||\n1|B|0|0||||\n2|C|0|0||||\n2|D|0|0||||\n1|E|0|0||||\n");
              }),
        Reads("ShallowerLineClimbsAndSeveralTopLevelNodes", With([](FileParts& f) {
                  f.tree = {"A", "\tB", "\t\tC", "\tD", "E", "\tF"};
                  f.kinds = {"0", "0", "2", "2", "0", "2"};
                  f.links = f.targets = f.states = f.images = {};
              }),
              [](const Project& p) {
                  ASSERT_EQ(p.tree.topLevel().size(), 2u);
                  EXPECT_EQ(Describe(p.tree),
                            "0|A|0|0||||\n1|B|0|0||||\n2|C|2|2||||\n1|D|2|2||||\n"
                            "0|E|0|0||||\n1|F|2|2||||\n");
              }),
        Reads("OnlyZeroLengthLineIsEmpty", With([](FileParts& f) {
                  f.tree = {"A", "\t", "", "\tX", "  "};
                  f.kinds = f.links = f.targets = f.states = f.images = {};
              }),
              [](const Project& p) {
                  EXPECT_EQ(Describe(p.tree),
                            "0|A|0|0||||\n1||0|0||||\n0||0|0||||\n1|X|0|0||||\n"
                            "2||0|0||||\n");
              }),
        // Long indentation is counted in blocks: every length across their edges, blanks
        // and TABs mixed, a caption right after a block and a line of indentation only.
        Reads("LongIndentationCountsEveryByte", With([](FileParts& f) {
                  f.tree.clear();
                  for (std::size_t level = 0; level <= 40; ++level) {
                      std::string indent;
                      for (std::size_t i = 0; i < level; ++i) indent += i % 3 == 1 ? ' ' : '\t';
                      f.tree.push_back(indent + (level == 40 ? "" : "n" + std::to_string(level)));
                  }
                  f.kinds = f.links = f.targets = f.states = f.images = {};
              }),
              [](const Project& p) {
                  ASSERT_EQ(p.tree.count(), 41u);
                  for (std::size_t level = 0; level <= 40; ++level) {
                      const TreeNode* n = p.tree.nodeAt(level);
                      EXPECT_EQ(n->level(), static_cast<int>(level));
                      EXPECT_EQ(n->caption(), level == 40 ? "" : "n" + std::to_string(level));
                  }
              }),
        Reads("KindKeptWhole", With([](FileParts& f) {
                  f.kinds = {"258", "1"};
              }),
              [](const Project& p) {
                  EXPECT_EQ(p.tree.nodeAt(0)->imageIndex(), 258);
                  EXPECT_EQ(p.tree.nodeAt(1)->imageIndex(), 1);
                  EXPECT_FALSE(p.tree.nodeAt(1)->isDocument());
              }),
        Reads("ShortSectionsLeaveEmptyRecords",
              With([](FileParts& f) { f.kinds = f.links = f.targets = f.states = f.images = {"2"}; }),
              [](const Project& p) { EXPECT_EQ(Describe(p.tree), "0|Root|2|2|2|2|2|2\n1|Doc|0|0||||\n"); }),
        Fails("KindNotInteger", With([](FileParts& f) {
                  f.kinds = {"0", "folder"};
              }),
              "'folder' is not a valid integer value"),
        Fails("KindSectionTooLong", With([](FileParts& f) {
                  f.kinds = {"0", "2", "2"};
              }),
              "Invalid index"),
        Fails("LinkSectionTooLong", With([](FileParts& f) { f.links.push_back("x"); }), "Invalid index"),
        Fails("TargetSectionTooLong", With([](FileParts& f) { f.targets.push_back("0"); }), "Invalid index"),
        Fails("StateSectionTooLong", With([](FileParts& f) { f.states.push_back("0"); }), "Invalid index"),
        Fails("ImageSectionTooLong", With([](FileParts& f) { f.images.push_back("x.gif"); }),
              "Invalid index"),
        Fails("CutInKindSection",
              "Dendrix Project File\r\n2000\r\nRoot\r\n/---- * DNXP IMGs * ----/\r\n0\r\n",
              "'' is not a valid integer value"),
        Fails("CutInLinkSection",
              "Dendrix Project File\r\n2000\r\nRoot\r\n/---- * DNXP IMGs * ----/\r\n0\r\n"
              "/---- * DNXP URLs * ----/\r\n",
              "Invalid index"),
        Fails("BadColour", With([](FileParts& f) { f.options[4] = "#12AB3G"; }),
              "'$003GAB12' is not a valid integer value"),
        Fails("ShortColour", With([](FileParts& f) { f.options[2] = "#FFF"; }),
              "'$00FFF' is not a valid integer value"),
        Fails("BadDecoration", With([](FileParts& f) { f.options[8] = "1.0"; }),
              "'1.0' is not a valid integer value"),
        Reads("OptionsAsRead", With([](FileParts& f) {
                  f.options = {"",          "use_textlinks", "#ff8000",       "X12ab34",
                               "#000001zz", "#010000",       "#000100",       "7",
                               "-1",        " $3",           "AUTO_CLOSE_yes"};
              }),
              [](const Project& p) {
                  const auto& o = p.settings.options;
                  const auto& s = p.settings.style;
                  EXPECT_EQ(o.TargetFrame, "");
                  EXPECT_FALSE(o.UseTextLinks);
                  EXPECT_FALSE(o.AutoClose);
                  EXPECT_EQ(s.BackColor, 0x0080FFu);
                  EXPECT_EQ(s.TextColor, 0x34AB12u);
                  EXPECT_EQ(s.LinkColor, 0x010000u);
                  EXPECT_EQ(s.VisitedLinkColor, 0x000001u);
                  EXPECT_EQ(s.ActivatedLinkColor, 0x000100u);
                  EXPECT_EQ(s.LinkStyle, -1);
                  EXPECT_EQ(s.VisitedLinkStyle, -1);
                  EXPECT_EQ(s.ActivatedLinkStyle, 3);
              }),
        Reads(
            "EndsAfterDecorations",
            [] {
                std::string t = FileParts().text();
                return t.substr(0, t.find("AUTO_CLOSE_YES"));
            }(),
            [](const Project& p) {
                EXPECT_FALSE(p.settings.options.AutoClose);
                EXPECT_EQ(p.tree.nodeAt(1)->imageName(), "");
            }),
        Reads("NoEndMarkerReadsImagesToLastLine", With([](FileParts& f) { f.endMarker = false; }),
              [](const Project& p) { EXPECT_EQ(p.tree.nodeAt(1)->imageName(), "ftv2doc_2.gif"); }),
        Reads("LinesAfterEndMarkerIgnored", FileParts().text() + "anything\r\nmore\r\n",
              [=](const Project& p) { EXPECT_EQ(Describe(p.tree), tree2); }),
        Reads("NulEndsTheText", With([](FileParts& f) {
                  f.images = {"a.gif", std::string("b.gif\0c.gif", 11), "x"};
              }),
              [](const Project& p) { EXPECT_EQ(p.tree.nodeAt(1)->imageName(), "b.gif"); }),
        Reads("AllSectionsEmpty", With([](FileParts& f) {
                  f.tree = f.kinds = f.links = f.targets = f.states = f.images = {};
                  f.options[0] = "content";
              }),
              [](const Project& p) {
                  EXPECT_TRUE(p.tree.empty());
                  EXPECT_EQ(p.settings.options.TargetFrame, "content");
                  EXPECT_TRUE(p.settings.options.AutoClose);
              }),
        Reads("LongLinkReadWhole", With([](FileParts& f) { f.links[1] = std::string(5000, 'q'); }),
              [](const Project& p) { EXPECT_EQ(p.tree.nodeAt(1)->link(), std::string(5000, 'q')); }),
        Reads("TextsUncheckedAndBytesKept", With([](FileParts& f) {
                  f.tree = {"Caf\xE9 \xFF ", "\t\xC3\xA9t\xC3\xA9 "};
                  f.targets = {"x", ""};
                  f.states = {"$1", "open"};
              }),
              [](const Project& p) {
                  EXPECT_EQ(Describe(p.tree),
                            "0|Caf\xE9 \xFF |0|0|r.html|x|$1|\n"
                            "1|\xC3\xA9t\xC3\xA9 |2|2|d.html||open|ftv2doc_2.gif\n");
              }),
    };
}

class ReadProjectCase : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadProjectCase, Outcome)
{
    const ReadCase& c = GetParam();
    // The caller's project must be untouched unless the read succeeds.
    Project out = Example();
    out.settings.options.TargetFrame = "before";
    const std::string before = WriteProjectText(out.tree, out.settings);

    ReadStatus status = ReadStatus::Ok;
    const std::string error = ErrorText([&] { status = ReadProjectText(c.text, out); });
    if (!c.error.empty()) {
        EXPECT_EQ(error, c.error);
    } else {
        EXPECT_EQ(error, "(no error)");
        EXPECT_EQ(status, c.status);
    }
    if (!c.error.empty() || c.status != ReadStatus::Ok) {
        EXPECT_EQ(WriteProjectText(out.tree, out.settings), before);
    } else if (c.check) {
        c.check(out);
    }

    // Reading the same bytes from a file gives the same outcome.
    TempDir dir;
    WriteRaw(dir.file("p.dnx"), c.text);
    Project fromFile = Example();
    ReadStatus fileStatus = ReadStatus::Ok;
    EXPECT_EQ(ErrorText([&] { fileStatus = LoadProjectFile(dir.file("p.dnx"), fromFile); }), error);
    EXPECT_EQ(fileStatus, status);
    if (error == "(no error)" && status == ReadStatus::Ok) {
        EXPECT_EQ(Describe(fromFile.tree), Describe(out.tree));
        EXPECT_EQ(WriteProjectText(fromFile.tree, fromFile.settings),
                  WriteProjectText(out.tree, out.settings));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadProjectCase, ::testing::ValuesIn(ReadCases()),
                         [](const auto& info) { return info.param.name; });

TEST(ProjectFile, OddValuesAreNormalisedOnTheNextSave)
{
    Project p;
    ASSERT_EQ(ReadProjectText(With([](FileParts& f) {
                                  f.kinds = {"258", "1"};
                                  f.options[8] = "7";
                              }),
                              p),
              ReadStatus::Ok);
    const std::string text = WriteProjectText(p.tree, p.settings);
    EXPECT_NE(text.find(std::string(kKindMarker) + "\r\n0\r\n0\r\n"), std::string::npos);
    EXPECT_NE(text.find("#FF0000\r\n0\r\n-1\r\n0\r\nAUTO_CLOSE_YES\r\n"), std::string::npos);
}

// ---------------------------------------------------------------------------------------
// Texts the format cannot carry back

struct RefusedWrite {
    const char* name;
    std::function<void(Project&)> change;
    std::string error;
};

void PrintTo(const RefusedWrite& c, std::ostream* os)
{
    *os << c.name;
}

class WriteRefusal : public ::testing::TestWithParam<RefusedWrite> {};

TEST_P(WriteRefusal, NamesItemAndFieldAndWritesNothing)
{
    TempDir dir;
    const std::string path = dir.file("p.dnx");
    WriteRaw(path, "previous");
    Project p = Example();
    GetParam().change(p);
    EXPECT_EQ(ErrorText([&] { SaveProjectFile(path, p.tree, p.settings); }), GetParam().error);
    EXPECT_EQ(ReadRaw(path), "previous");
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"p.dnx"});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WriteRefusal,
    ::testing::Values(
        RefusedWrite{"CaptionWithLf", [](Project& p) { p.tree.nodeAt(2)->setCaption("Wid\nget"); },
                     "Cannot save item 2 \"Wid?get\": its caption contains a line break or NUL character"},
        RefusedWrite{"CaptionWithCr", [](Project& p) { p.tree.nodeAt(0)->setCaption("a\rb"); },
                     "Cannot save item 0 \"a?b\": its caption contains a line break or NUL character"},
        RefusedWrite{"CaptionWithNul",
                     [](Project& p) { p.tree.nodeAt(3)->setCaption(std::string("x\0y", 3)); },
                     "Cannot save item 3 \"x?y\": its caption contains a line break or NUL character"},
        RefusedWrite{
            "CaptionLeadingBlank", [](Project& p) { p.tree.nodeAt(1)->setCaption(" Products"); },
            "Cannot save item 1 \" Products\": its caption begins with a blank or TAB, which would be "
            "read as indentation"},
        RefusedWrite{"CaptionLeadingTab", [](Project& p) { p.tree.nodeAt(0)->setCaption("\tRoot"); },
                     "Cannot save item 0 \"\tRoot\": its caption begins with a blank or TAB, which would be "
                     "read as indentation"},
        RefusedWrite{"TopLevelCaptionIsTreeMarker",
                     [](Project& p) { p.tree.addChild(nullptr, std::string(kKindMarker)); },
                     "Cannot save item 4 \"/---- * DNXP IMGs * ----/\": its caption equals the line "
                     "\"/---- * DNXP IMGs * ----/\" that ends the tree"},
        RefusedWrite{"LinkIsItsEndMarker",
                     [](Project& p) { p.tree.nodeAt(3)->setLink(std::string(kTargetMarker)); },
                     "Cannot save item 3 \"About\": its Link equals the line \"/---- * DNXP Trgts * ----/\" "
                     "that ends its section"},
        RefusedWrite{"LinkWithCrLf", [](Project& p) { p.tree.nodeAt(3)->setLink("a\r\nb"); },
                     "Cannot save item 3 \"About\": its Link contains a line break or NUL character"},
        RefusedWrite{"TargetIsItsEndMarker",
                     [](Project& p) { p.tree.nodeAt(1)->setTarget(std::string(kStateMarker)); },
                     "Cannot save item 1 \"Products\": its Target equals the line "
                     "\"/---- * DNXP OpenFolders * ----/\" that ends its section"},
        RefusedWrite{"StateIsItsEndMarker",
                     [](Project& p) { p.tree.nodeAt(1)->setOpenState(std::string(kOptionMarker)); },
                     "Cannot save item 1 \"Products\": its OpenState equals the line "
                     "\"/---- * DNXP Opt * ----/\" that ends its section"},
        RefusedWrite{"ImageWithNul",
                     [](Project& p) { p.tree.nodeAt(2)->setImageName(std::string("a\0", 2)); },
                     "Cannot save item 2 \"Widget\": its ImageName contains a line break or NUL character"},
        RefusedWrite{"ImageIsEndMarker",
                     [](Project& p) { p.tree.nodeAt(2)->setImageName(std::string(kEndMarker)); },
                     "Cannot save item 2 \"Widget\": its ImageName equals the line \"/---- *END IMG* ----/\" "
                     "that ends its section"},
        RefusedWrite{"FrameNameWithLf", [](Project& p) { p.settings.options.TargetFrame = "main\n"; },
                     "Cannot save the target frame name: it contains a line break or NUL character"}),
    [](const auto& info) { return info.param.name; });

TEST(ProjectFile, MarkersWhereTheyEndNothingRoundTrip)
{
    Project p = Example();
    p.tree.nodeAt(1)->setCaption(std::string(kKindMarker));      // not top-level: written after a TAB
    p.tree.nodeAt(2)->setLink(std::string(kLinkMarker));  // another section's marker
    p.tree.nodeAt(3)->setImageName(std::string(kImageMarker));
    p.tree.nodeAt(3)->setCaption("Trailing blanks  ");
    const std::string text = WriteProjectText(p.tree, p.settings);
    Project read;
    ASSERT_EQ(ReadProjectText(text, read), ReadStatus::Ok);
    EXPECT_EQ(Describe(read.tree), Describe(p.tree));
}

TEST(ProjectFile, SaveReplacesTheFileAndLoadReadsIt)
{
    TempDir dir;
    const std::string path = dir.file("site.dnx");
    WriteRaw(path, "old");
    const Project p = Example();
    SaveProjectFile(path, p.tree, p.settings);
    EXPECT_EQ(ReadRaw(path), ReadRaw(DENDRIX_TEST_DATA "/example.dnx"));
    Project read;
    EXPECT_EQ(LoadProjectFile(path, read), ReadStatus::Ok);
    EXPECT_EQ(Describe(read.tree), Describe(p.tree));
    EXPECT_EQ(ErrorText([&] { LoadProjectFile(dir.file("none.dnx"), read); }),
              "Cannot open file " + dir.file("none.dnx"));
    EXPECT_EQ(Describe(read.tree), Describe(p.tree));
}

}  // namespace
}  // namespace dendrix
