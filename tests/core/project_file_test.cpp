/*
 * Checks that a project survives the trip through its text form, that damaged or unfit input is
 * refused with an exact message, and that a save does not overwrite another program's work.
 * Projects are built in memory, written, read back and compared, through Describe for a readable
 * difference and through a second write for the bytes. Failures are exceptions, which ErrorText
 * turns into their message, or into "(no error)" when nothing was thrown. Tables of small
 * variations on one valid file cover the edge cases, and a refused read must leave the caller's
 * project as it was.
 */
#include "project_file.h"
#include "errors.h"
#include "file_io.h"
#include "line_reader.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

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
    // Depth and order together fix the shape of a tree, so two equal descriptions mean equal
    // parents as well as equal texts. This holds while no text contains a line feed, which would
    // split a node's line; the format refuses such texts anyway.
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

// The kind is set through setImageIndex alone, yet Describe prints selectedIndex too and the round
// trips compare it with a tree that was read. The tests therefore rely on the selected index
// following the image index. The node is returned so that children can be hung below it.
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
    // Later tests address these nodes by their place in pre-order: 0 is Root Folder, 1 Products, 2
    // Widget and 3 About. Adding or moving a node here shifts those numbers, the line numbers in
    // expected errors and the match with example.dnx in the test data. The settings stay at their
    // defaults, so no web options are written.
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
    // The stored file is the fixed point of the format: a change that the writer and the reader
    // make together would still pass the round trips, but not this comparison. Its CR LF line ends
    // are part of what is compared.
    const std::string expected = ReadRaw(DENDRIX_TEST_DATA "/example.dnx");
    EXPECT_EQ(WriteProjectText(p.tree, p.settings), expected);
    p.tree.nodeAt(1)->setImageIndex(nkOpenFolder);  // expanded in the editor: still written as a folder
    EXPECT_EQ(WriteProjectText(p.tree, p.settings), expected);
}

/// The example's text followed by a web options section of these lines.
std::string WithWebSection(const std::vector<std::string>& lines)
{
    // Appending works because default settings leave the end marker as the last line of the
    // project text, which the next test asserts. The lines go in unchecked, so a caller can build
    // sections that the writer itself would not produce.
    const Project example = Example();
    std::string text = WriteProjectText(example.tree, example.settings) + std::string(kWebMarker) + "\r\n";
    for (const std::string& line : lines) text += line + "\r\n";
    return text + std::string(kWebEndMarker) + "\r\n";
}

TEST(ProjectFile, WebOptionsAreKeyValueLinesAfterTheEndMarkerOnlyWhenSet)
{
    const Project example = Example();
    const std::string plain = WriteProjectText(example.tree, example.settings);
    const std::string end = std::string(kEndMarker) + "\r\n";
    // With no web option set the text must stop at the end marker, with not even an empty section
    // behind it. WithWebSection also depends on this, since it puts its section directly after
    // that line.
    ASSERT_EQ(plain.substr(plain.size() - end.size()), end);
    struct Case {
        const char* name;
        // Each case changes a fresh copy of the example's settings, so a case sees nothing of the
        // ones before it. The colours show the byte order: red sits in the lowest byte of a
        // TColor, so 0x0080FF is written as #FF8000 and 0x123456 as #563412. Black is a case of
        // its own because a highlight of 0 is a set colour and must not be taken for no highlight.
        std::function<void(ProjectSettings&)> set;
        std::vector<std::string> lines;
    } cases[] = {
        {"remember", [](ProjectSettings& s) { s.options.RememberFolders = true; }, {"remember-folders=yes"}},
        {"highlight", [](ProjectSettings& s) { s.style.HighlightColor = 0x0080FF; }, {"highlight=#FF8000"}},
        {"black highlight", [](ProjectSettings& s) { s.style.HighlightColor = 0; }, {"highlight=#000000"}},
        {"theme", [](ProjectSettings& s) { s.web.theme = Theme::Modern; }, {"theme=modern"}},
        {"output", [](ProjectSettings& s) { s.web.OutputFolder = "../public menu/=x"; }, {"output=../public menu/=x"}},
        {"kept lines only", [](ProjectSettings& s) { s.web.unknownLines = {"future=1", "", "theme=dark"}; },
         {"future=1", "", "theme=dark"}},
        {"all, known keys first",
         [](ProjectSettings& s) {
             // The options are set here in the reverse of the order in which they are expected, so
             // the order in the file has to come from the writer. A kept line such as
             // "remember-folders=maybe" stays in the kept lines although its key is known, and
             // does not disturb the real option above it.
             s.web.unknownLines = {"zz", "remember-folders=maybe"};
             s.web.OutputFolder = "/srv/www";
             s.web.theme = Theme::Modern;
             s.style.HighlightColor = 0x123456;
             s.options.RememberFolders = true;
         },
         {"remember-folders=yes", "highlight=#563412", "theme=modern", "output=/srv/www", "zz",
          "remember-folders=maybe"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectSettings settings = example.settings;
        c.set(settings);
        const std::string text = WriteProjectText(example.tree, settings);
        EXPECT_EQ(text, WithWebSection(c.lines));
        // Reading starts from an empty project, so a value that matches can only have come from
        // the text or be a default. The last comparison writes the result again, which also
        // catches a kept line that moved or was taken for an option.
        Project back;
        ASSERT_EQ(ReadProjectText(text, back), ReadStatus::Ok);
        EXPECT_EQ(back.settings.options.RememberFolders, settings.options.RememberFolders);
        EXPECT_EQ(back.settings.style.HighlightColor, settings.style.HighlightColor);
        EXPECT_EQ(back.settings.web.theme, settings.web.theme);
        EXPECT_EQ(back.settings.web.OutputFolder, settings.web.OutputFolder);
        EXPECT_EQ(back.settings.web.unknownLines, settings.web.unknownLines);
        EXPECT_EQ(WriteProjectText(back.tree, back.settings), text);
    }
}

TEST(ProjectFile, WebOptionsReadInAnyOrderKeepingWhatThisVersionDoesNotKnow)
{
    Project p;
    // A known key with an unusable value counts as a line to keep, not as an error: theme=fancy,
    // highlight=#GG0000 and the empty output= are all carried along. They also leave the good
    // value under the same key alone, whichever of the two comes first: theme=modern follows
    // theme=fancy, while output=site comes before output=.
    ASSERT_EQ(ReadProjectText(WithWebSection({"future-option=on", "output=site", "theme=fancy", "highlight=#00ff80",
                                              "no equals sign", "remember-folders=yes", "highlight=#GG0000",
                                              "theme=modern", "output="}),
                              p),
              ReadStatus::Ok);
    EXPECT_TRUE(p.settings.options.RememberFolders);
    // The digits of #00ff80 are red 00, green FF and blue 80, which gives 0x80FF00 with red
    // lowest. Lower case is accepted here, and the rewrite below expects upper case.
    EXPECT_EQ(p.settings.style.HighlightColor, std::optional<TColor>(0x80FF00));
    EXPECT_EQ(p.settings.web.theme, Theme::Modern);
    EXPECT_EQ(p.settings.web.OutputFolder, "site");
    const std::vector<std::string> kept{"future-option=on", "theme=fancy", "no equals sign", "highlight=#GG0000",
                                        "output="};
    EXPECT_EQ(p.settings.web.unknownLines, kept);
    // Written back in the order of the keys, the kept lines after them byte for byte.
    std::vector<std::string> written{"remember-folders=yes", "highlight=#00FF80", "theme=modern", "output=site"};
    // The two lists joined make the whole expected section: options that were understood come
    // first in the writer's order, although output=site was read before the highlight. The kept
    // lines follow in the order in which they were read.
    written.insert(written.end(), kept.begin(), kept.end());
    EXPECT_EQ(WriteProjectText(p.tree, p.settings), WithWebSection(written));

    // The first form's words are understood anywhere, so no kept line can make a section
    // that reads back as the first form.
    Project first;
    // Three lines cannot be the first form, which has two, and still the old word sets the option.
    // theme=classic is understood as well but is the default, so it is neither kept nor written
    // again, and zz is left as the one kept line.
    ASSERT_EQ(ReadProjectText(WithWebSection({"REMEMBER_FOLDERS_YES", "theme=classic", "zz"}), first), ReadStatus::Ok);
    EXPECT_TRUE(first.settings.options.RememberFolders);
    EXPECT_EQ(first.settings.web.unknownLines, std::vector<std::string>{"zz"});
    EXPECT_EQ(WriteProjectText(first.tree, first.settings), WithWebSection({"remember-folders=yes", "zz"}));

    // Set here, an option replaces what a newer program kept under its key.
    DropKeptWebLines(p.settings, kThemeKey);
    // Dropping goes by key: theme=fancy and output= disappear, while highlight=#GG0000 stays
    // because its key was not named. Without this step a newly set option would be saved next to
    // an older line with the same key.
    DropKeptWebLines(p.settings, kOutputKey);
    EXPECT_EQ(p.settings.web.unknownLines, (std::vector<std::string>{"future-option=on", "no equals sign", "highlight=#GG0000"}));
}

TEST(ProjectFile, TheFirstTwoLineWebSectionStillOpensAndIsRewrittenInTheNewForm)
{
    struct Case {
        // In the first form the position gives the meaning: line one is the word for remembered
        // folders, line two the highlight or an empty line for none. A NO is the default and
        // leaves no line in the new form, so the second case is rewritten as the highlight alone.
        std::vector<std::string> lines;
        bool remember;
        std::optional<TColor> highlight;
        std::vector<std::string> rewritten;
    } cases[] = {
        {{"REMEMBER_FOLDERS_YES", ""}, true, std::nullopt, {"remember-folders=yes"}},
        {{"REMEMBER_FOLDERS_NO", "#FF8000"}, false, 0x0080FF, {"highlight=#FF8000"}},
        {{"REMEMBER_FOLDERS_YES", "#000000"}, true, 0x000000, {"remember-folders=yes", "highlight=#000000"}},
    };
    for (const Case& c : cases) {
        Project p;
        ASSERT_EQ(ReadProjectText(WithWebSection(c.lines), p), ReadStatus::Ok);
        EXPECT_EQ(p.settings.options.RememberFolders, c.remember);
        EXPECT_EQ(p.settings.style.HighlightColor, c.highlight);
        EXPECT_TRUE(p.settings.web.unknownLines.empty());
        EXPECT_EQ(WriteProjectText(p.tree, p.settings), WithWebSection(c.rewritten));
    }
    // A bad section hands nothing over.
    const Project example = Example();
    const std::string plain = WriteProjectText(example.tree, example.settings);
    const std::pair<std::string, std::string> bad[] = {
        {WithWebSection({"REMEMBER_FOLDERS_YES", "#12AB3G"}), "'$003GAB12' is not a valid integer value"},
        {plain + std::string(kWebMarker) + "\r\nREMEMBER_FOLDERS_YES\r\n\r\n",
         "Incomplete project file: it ends at line 47, without the line \"/---- *END WEB* ----/\" that ends the "
         "web options"},
    };
    for (const auto& [text, error] : bad) {
        // Both texts hold a correct tree and a readable YES before the point of failure. If the
        // reader filled the caller's project as it went, the option would already be true here.
        Project out = Example();
        EXPECT_EQ(ErrorText([&] { ReadProjectText(text, out); }), error);
        EXPECT_EQ(out.tree.count(), 4u);
        EXPECT_FALSE(out.settings.options.RememberFolders);
    }
}

// Where a cut file is refused, the line reported is its last line.
TEST(ProjectFile, ACutFileReportsItsLastLine)
{
    // Two separate examples are built, one for the tree and one for the settings; both live until
    // the end of this statement, which is long enough for the writer. The result must outlive the
    // loop below, whose parts are views into it.
    const std::string text = WriteProjectText(Example().tree, Example().settings);
    // The four cuts stop at different places: before the final CR LF, inside a link, inside a
    // colour and after the first character of a marker. Each leaves a last line without a line
    // end, and that unfinished line still counts in the number reported.
    for (const std::size_t cut : {text.size() - 2, text.find("widget.html") + 3, text.find("#0000FF") + 2,
                                  text.find(std::string(kStateMarker)) + 1}) {
        const std::string_view part = std::string_view(text).substr(0, cut);
        std::size_t reached = 0;
        Project p;
        EXPECT_EQ(ErrorText([&] { ReadProjectText(part, p, &reached); }).rfind("Incomplete project file: ", 0), 0u);
        EXPECT_EQ(reached, ReadLines(part).size()) << cut;
        EXPECT_NE(ErrorText([&] { ReadProjectText(part, p); }).find(" " + std::to_string(reached) + ","),
                  std::string::npos);
    }
}

// A file cut anywhere is refused, or reads as the whole: never as a project that lost its end.
// The one cut that cannot be told is right before the web options, which older files lack.
TEST(ProjectFile, CutsAtEveryOffsetAreRefused)
{
    Project p = Example();
    p.settings.options.RememberFolders = true;
    p.settings.web.OutputFolder = "public";
    p.settings.web.unknownLines = {"future=1"};
    const std::string whole = WriteProjectText(p.tree, p.settings);
    // This is the same project without its three web settings, so its text is exactly the
    // beginning of the whole. Its length marks the cut at which a shortened file is itself a
    // complete, valid one.
    const std::string withoutWeb = WriteProjectText(Example().tree, Example().settings);
    for (std::size_t cut = 0; cut < whole.size(); ++cut) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        Project read;
        // When the read throws, ErrorText swallows the exception and the status keeps this
        // starting value. NotAProject can therefore only come from the reader, and the error text
        // is what tells a failure from success.
        ReadStatus status = ReadStatus::Ok;
        const std::string error = ErrorText([&] { status = ReadProjectText(whole.substr(0, cut), read); });
        // A cut inside the header leaves a first line that is not the header, which is a status
        // and not an exception. At exactly the header's length the line is right but has no end,
        // so from there on the incomplete error is expected.
        if (cut < kProjectHeader.size()) {
            EXPECT_EQ(status, ReadStatus::NotAProject);
        } else if (cut == whole.size() - 1) {
            ASSERT_EQ(error, "(no error)");  // only the last LF is missing: the CR ends the line
            EXPECT_EQ(WriteProjectText(read.tree, read.settings), whole);
        } else if (cut == withoutWeb.size() - 1 || cut == withoutWeb.size()) {
            // Two cuts count as whole files here: right after the end marker's CR, which ends the
            // line by itself, and after its LF. The project read must then equal the one without
            // web options, not one with some of them.
            ASSERT_EQ(error, "(no error)");
            EXPECT_EQ(WriteProjectText(read.tree, read.settings), withoutWeb);
        } else {
            EXPECT_EQ(error.rfind("Incomplete project file: ", 0), 0u) << error;
        }
    }
}

TEST(ProjectFile, ReadsTheExampleBack)
{
    Project p;
    // The stored file is read without the writer taking part, so an error that writer and reader
    // share cannot hide here. Its colours and decorations are the defaults, which is why a fresh
    // StyleSettings serves as the expected value.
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
    // Lengths from 0 to maxLen can occur, so empty texts are covered. Bytes run from 1 to 255 and
    // CR and LF are drawn again, because NUL and line breaks are what the writer refuses. Bytes
    // above 127 come in any order, so most of these texts are not valid UTF-8.
    std::uniform_int_distribution<int> len(0, static_cast<int>(maxLen));
    std::uniform_int_distribution<int> byte(1, 255);
    std::string s(static_cast<std::size_t>(len(rng)), 'x');
    for (char& c : s) {
        do c = static_cast<char>(byte(rng));
        while (c == '\r' || c == '\n');
    }
    // A caption that begins with a blank or TAB is refused on writing, since it would be read back
    // as indentation. Replacing the first byte is enough, as blanks further in are harmless.
    if (caption && !s.empty() && (s[0] == ' ' || s[0] == '\t')) s[0] = 'a';
    return s;
}

Project RandomProject(unsigned seed)
{
    // The engine gives the same numbers for a seed everywhere, but the standard leaves the
    // distributions to the library, and the order in which the arguments of Add below are
    // evaluated to the compiler. A failing seed is thus repeatable with the same build tools, and
    // may stand for another tree with different ones.
    std::mt19937 rng(seed);
    Project p;
    std::uniform_int_distribution<int> count(1, 300);
    const int n = count(rng);
    // The pointers are used as parents long after more nodes have been added, so the tree has to
    // leave its nodes at their addresses while it grows.
    std::vector<TreeNode*> nodes;
    for (int i = 0; i < n; ++i) {
        // Mostly under a recent node for depth, sometimes a new top-level node.
        TreeNode* parent = nullptr;
        if (!nodes.empty() && rng() % 20 != 0) {
            // The parent is one of the last eight nodes, limited to those that exist: with three
            // nodes and a draw of 6, back becomes 3 and the parent is nodes[0]. Without the limit
            // the subtraction would wrap round below zero.
            const std::size_t back = std::min<std::size_t>(nodes.size(), 1 + rng() % 8);
            parent = nodes[nodes.size() - back];
        }
        // Braces fix the order of these four calls from left to right, so a link is drawn before a
        // target. None of the texts is limited to sensible values, because the format does not
        // check them either.
        TMyRec rec{RandomText(rng, 40, false), RandomText(rng, 3, false), RandomText(rng, 3, false),
                   RandomText(rng, 20, false)};
        nodes.push_back(
            Add(p.tree, parent, RandomText(rng, 30, true), std::move(rec), rng() % 2 ? nkDocument : 0));
    }
    ProjectSettings& s = p.settings;
    s.options.TargetFrame = RandomText(rng, 12, false);
    // The flags come from the lowest bit of a draw. Kinds are limited to document and 0 for a
    // similar reason as the colours below are masked: other values are not written back as they
    // are, and the comparison would fail on a correct reader.
    s.options.UseTextLinks = rng() % 2;
    s.options.AutoClose = rng() % 2;
    for (TColor* c : {&s.style.BackColor, &s.style.TextColor, &s.style.LinkColor, &s.style.VisitedLinkColor,
                      &s.style.ActivatedLinkColor})
        *c = rng() & 0xFFFFFF;
    // The remainder 0 to 4 is shifted to -1 to 3, the decoration values that come through
    // unchanged. A larger one such as 7 is read as -1, which a separate test covers.
    for (int32_t* d : {&s.style.LinkStyle, &s.style.VisitedLinkStyle, &s.style.ActivatedLinkStyle})
        *d = static_cast<int32_t>(rng() % 5) - 1;
    return p;
}

TEST(ProjectFile, RandomTreesRoundTripByteForByte)
{
    for (unsigned seed = 1; seed <= 300; ++seed) {
        // The trace names the seed in a failure, and RandomProject with that seed builds the
        // failing tree again.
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
        // This last comparison covers the settings that are not named above, such as the link
        // colour and the text links flag. The ones named are there to make a failure easier to
        // read.
        EXPECT_EQ(WriteProjectText(read.tree, read.settings), text);
    }
}

TEST(ProjectFile, DeepChainAndLongTextsRoundTrip)
{
    Project p;
    TreeNode* node = nullptr;
    // Each node is the child of the one before, so line i carries i bytes of indentation, about
    // 4.5 million in total (2999 * 3000 / 2). Code that handles a tree by recursion would go 3000
    // calls deep here, and a fixed line buffer would not hold the deeper lines.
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
    // The buffer is overwritten before it is given up. A tree that still pointed into it would
    // then show # characters, instead of passing by luck because the old bytes were still lying
    // there.
    std::fill(text.begin(), text.end(), '#');
    text = std::string();
    EXPECT_EQ(Describe(read.tree), described);
}

// Texts are kept at 32-bit offsets: a larger file is refused before a byte of it is read.
TEST(ProjectFile, FileBeyondFourGiBIsRefusedUnread)
{
    TempDir dir;
    const std::string path = dir.file("huge.dnx");
    // A correct header makes the size the sole reason for refusal; otherwise the answer could be
    // that this is no project at all.
    WriteRaw(path, "Dendrix Project File\r\n");
    std::error_code ec;
    // The size is one byte beyond 2^32, that is 4294967297, the smallest one above the limit in
    // the message. The cast comes before the shift because shifting a 32-bit int by 32 is
    // undefined.
    std::filesystem::resize_file(path, (std::uintmax_t(1) << 32) + 1, ec);  // sparse: costs no disk
    if (ec) GTEST_SKIP() << "no sparse file here: " << ec.message();
    Project p = Example();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ErrorText([&] { LoadProjectFile(path, p); }),
              "The project file is larger than 4 GiB, more than the editor can hold");
    // The time limit stands in for "unread": working through more than four billion bytes would
    // normally take longer than two seconds. The line after it checks that the project held before
    // the attempt is still intact.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(WriteProjectText(p.tree, p.settings), WriteProjectText(Example().tree, Example().settings));
}

// ---------------------------------------------------------------------------------------
// Reading edge cases

/// A complete file around the given sections; options as in the example unless replaced.
struct FileParts {
    // The defaults make a file of 32 lines: two of heading, two of tree, three for each of the
    // four sections from kinds to states, twelve of options, three of images and the end marker.
    // Several expected errors quote numbers from this count, so another default line would shift
    // them.
    std::string version = "2000";
    std::vector<std::string> tree{"Root", "\tDoc"};
    std::vector<std::string> kinds{"0", "2"};
    std::vector<std::string> links{"r.html", "d.html"};
    std::vector<std::string> targets{"0", "1"};
    std::vector<std::string> states{"1", "-1"};
    // The place decides the meaning: the frame name, the text links word, the colours of
    // background, text, link, visited and activated link, the decorations of the last three, and
    // the auto-close word. Cases change single entries by index, so options[4] is the link colour
    // and options[8] the visited decoration.
    std::vector<std::string> options{"main_frame",    "Use_TextLinks", "#FFFFFF", "#000000", "#0000FF",
                                     "#0000FF",       "#FF0000",       "0",       "0",       "0",
                                     "AUTO_CLOSE_YES"};
    std::vector<std::string> images{"", "ftv2doc_2.gif"};
    bool endMarker = true;

    // The line end is a parameter so that the same file can be tried with CR LF, LF and CR. It
    // follows the last line too, because a last line without one counts as cut off.
    std::string text(const char* end = "\r\n") const
    {
        std::vector<std::string> all{"Dendrix Project File", version};
        // A marker opens its own section and at the same time closes the one before, which is why
        // the tree needs no marker of its own in front. Emptying a list leaves its marker in
        // place.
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

// One row of the table. A non-empty error means the read has to throw exactly that text, and the
// status is then not compared. The check runs only after a successful read, and may be empty.
struct ReadCase {
    const char* name;
    std::string text;
    // Expected outcome: a status, or an error text when not empty.
    ReadStatus status = ReadStatus::Ok;
    std::string error;
    std::function<void(const Project&)> check;
};

// Google Test finds this overload by the type of its argument and uses it to name the case.
// Otherwise a failure could dump the raw bytes of the struct, and some of the texts are a megabyte
// or more.
void PrintTo(const ReadCase& c, std::ostream* os)
{
    *os << c.name;
}

// For files that are turned down by status without an exception, such as a foreign header or a
// newer version.
ReadCase Refused(const char* name, std::string text, ReadStatus s)
{
    return {name, std::move(text), s, "", {}};
}
// The status Ok is a filler here: a read that throws returns none, and the error text decides.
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
    // Starts from a complete valid file, so what the change touches is the one possible cause of
    // the outcome.
    FileParts parts;
    change(parts);
    return parts.text();
}

std::vector<ReadCase> ReadCases()
{
    // The tree that the default parts describe. The checks capture it by value because they run
    // long after this function has returned.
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
                  // Before version 2000 the options have ten lines. The auto-close line has to go
                  // along with the version number, or the reader would meet it where the image
                  // marker belongs; the option then stays false.
                  f.version = "1999";
                  f.options.pop_back();
              }),
              [=](const Project& p) {
                  EXPECT_FALSE(p.settings.options.AutoClose);
                  EXPECT_EQ(Describe(p.tree), tree2);
              }),
        Fails("VersionWithTab", With([](FileParts& f) { f.version = "\t2000"; }),
              "'\t2000' is not a valid integer value"),
        Fails("VersionMissing", "Dendrix Project File\r\n",
              "Incomplete project file: it ends at line 1, before its version line"),
        Fails("VersionEmpty", "Dendrix Project File\r\n\r\n", "'' is not a valid integer value"),
        Fails("NoTreeMarker", "Dendrix Project File\r\n2000\r\nRoot\r\n\tDoc\r\n",
              "Incomplete project file: it ends at line 4, without the line \"/---- * DNXP IMGs * ----/\" that "
              "ends the tree"),
        Fails("MissingMarkerReportedBeforeBadLevel", "Dendrix Project File\r\n2000\r\nRoot\r\n\t\tDeep\r\n",
              "Incomplete project file: it ends at line 4, without the line \"/---- * DNXP IMGs * ----/\" that "
              "ends the tree"),
        // Errors quote a line of the file by its first 60 bytes only, never cutting a character.
        Fails("HugeLineAtWrongLevelQuotedShort", With([](FileParts& f) {
                  // The item is at level 2 below a root at level 0, where 1 is the deepest
                  // allowed. The 60th byte of its caption would be the first half of a two-byte
                  // character, so the quotation stops after 59 bytes and not between the halves.
                  f.tree = {"Root", "\t\t" + std::string(59, 'b') + "\xC3\xA9" + std::string(1 << 20, 'c')};
              }),
              "Invalid level (2) for item \"" + std::string(59, 'b') + "...\""),
        Fails("HugeVersionQuotedShort", With([](FileParts& f) { f.version = std::string(1 << 20, '9'); }),
              "'" + std::string(60, '9') + "...' is not a valid integer value"),
        Fails("HugeKindQuotedShort", With([](FileParts& f) { f.kinds[1] = "2" + std::string(1 << 20, ' '); }),
              "'2" + std::string(59, ' ') + "...' is not a valid integer value"),
        // A flood of line ends is refused before it becomes nodes.
        Fails("FloodOfLineEndsWithoutMarker", "Dendrix Project File\r\n2000\r\n" + std::string(3 << 20, '\r'),
              "Incomplete project file: it ends at line 3145730, without the line \"/---- * DNXP IMGs * ----/\" "
              "that ends the tree"),
        Fails("MoreItemsThanTheEditorShows",
              "Dendrix Project File\r\n2000\r\n" + std::string(kMaxProjectItems + 1, '\n') +
                  "/---- * DNXP IMGs * ----/\r\n",
              "The project has more than 4194304 items, more than the editor can show"),
        Fails("LevelJump", With([](FileParts& f) {
                  // Two TABs and a blank make level 3, so the blank belongs to the indentation and
                  // not to the caption. The blank at the end stays in the caption, as the
                  // quotation shows.
                  f.tree = {"Root", "\t\t Deep one "};
              }),
              "Invalid level (3) for item \"Deep one \""),
        Fails("LevelAgainstNodeDepthNotIndentation", With([](FileParts& f) {
                  // The root has three TABs but is the first line and therefore becomes depth 0.
                  // Its child is measured against that depth, not against the three TABs, so level
                  // 2 is too deep although it is indented less than its parent.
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
                  // A blank counts as much as a TAB and the order is free: " \tC" and "\t D" are
                  // both level 2, so C and D are siblings under B, and " E" is back at level 1.
                  // The empty sections leave kind 0 and empty records.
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
                  // An assertion, because the description below is of little use when the number
                  // of top-level nodes is already wrong. D leaves C's level and goes back under A,
                  // and E at level 0 starts the second tree.
                  ASSERT_EQ(p.tree.topLevel().size(), 2u);
                  EXPECT_EQ(Describe(p.tree),
                            "0|A|0|0||||\n1|B|0|0||||\n2|C|2|2||||\n1|D|2|2||||\n"
                            "0|E|0|0||||\n1|F|2|2||||\n");
              }),
        Reads("OnlyZeroLengthLineIsEmpty", With([](FileParts& f) {
                  // An empty line is a real item, not a separator: the third line is a top-level
                  // node with an empty caption, and X becomes its child. Lines of indentation only
                  // have a level too, so the TAB is an empty child of A and the two blanks an
                  // empty child of X.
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
                      // The indentation repeats as TAB, blank, TAB, so both bytes turn up at every
                      // kind of position. Since line n has n of them, one byte missed or counted
                      // twice puts a node at a wrong level or makes its level invalid.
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
                  // Kind 258 on the other node is there because its lowest byte is 2, the kind of
                  // a document: a reader that kept one byte would turn a folder into a document.
                  // Kind 1 checks that not every non-zero kind is a document.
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
                  // Three kinds for two nodes: surplus lines are an error, while missing ones
                  // leave the remaining nodes at their defaults.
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
              "Incomplete project file: it ends at line 5, without the line \"/---- * DNXP URLs * ----/\" that "
              "ends the kinds"),
        Fails("CutInLinkSection",
              "Dendrix Project File\r\n2000\r\nRoot\r\n/---- * DNXP IMGs * ----/\r\n0\r\n"
              "/---- * DNXP URLs * ----/\r\n",
              "Incomplete project file: it ends at line 6, without the line \"/---- * DNXP Trgts * ----/\" that "
              "ends the links"),
        Fails("CutInsideALine", FileParts().text().substr(0, FileParts().text().size() - 7),
              "Incomplete project file: its last line, 32, has no line end"),
        Fails("LastLineWithoutLineEnd", FileParts().text().substr(0, FileParts().text().size() - 2),
              "Incomplete project file: its last line, 32, has no line end"),
        Reads("LastLineEndedByCrAlone", FileParts().text().substr(0, FileParts().text().size() - 1),
              [=](const Project& p) { EXPECT_EQ(Describe(p.tree), tree2); }),
        Fails("BadColour", With([](FileParts& f) { f.options[4] = "#12AB3G"; }),
              "'$003GAB12' is not a valid integer value"),
        Fails("ShortColour", With([](FileParts& f) { f.options[2] = "#FFF"; }),
              "'$00FFF' is not a valid integer value"),
        Fails("BadDecoration", With([](FileParts& f) { f.options[8] = "1.0"; }),
              "'1.0' is not a valid integer value"),
        Reads("OptionsAsRead", With([](FileParts& f) {
                  // Values at the edge of what is accepted. The two words differ from the right
                  // ones in case alone and so count as not set. The first character of a colour is
                  // not checked and characters after the sixth digit are ignored, so X12ab34 and
                  // #000001zz are read. The decorations take a leading blank and a $ for
                  // hexadecimal.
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
                  // X12ab34 has red 12, green AB and blue 34, so the stored number is 0x34AB12.
                  // The next two colours swap the ends: #000001 is blue 1 and becomes 0x010000,
                  // while #010000 is red 1 and becomes 0x000001.
                  EXPECT_EQ(s.TextColor, 0x34AB12u);
                  EXPECT_EQ(s.LinkColor, 0x010000u);
                  EXPECT_EQ(s.VisitedLinkColor, 0x000001u);
                  EXPECT_EQ(s.ActivatedLinkColor, 0x000100u);
                  EXPECT_EQ(s.LinkStyle, -1);
                  EXPECT_EQ(s.VisitedLinkStyle, -1);
                  EXPECT_EQ(s.ActivatedLinkStyle, 3);
              }),
        // The writer of 2000 always ends with the auto-close line, the images and the end marker.
        Fails("EndsAfterDecorations",
              [] {
                  std::string t = FileParts().text();
                  return t.substr(0, t.find("AUTO_CLOSE_YES"));
              }(),
              "Incomplete project file: it ends at line 27, without the line \"/---- * DNXP Cust IMG * ----/\" "
              "that ends the options"),
        Fails("NoEndMarker", With([](FileParts& f) { f.endMarker = false; }),
              "Incomplete project file: it ends at line 31, without the line \"/---- *END IMG* ----/\" that ends "
              "the image names"),
        // Before 2000 the programs ended a file after its options.
        Reads("Version1999EndsAfterDecorations",
              [] {
                  std::string t = With([](FileParts& f) {
                      f.version = "1999";
                      f.options.pop_back();
                  });
                  // The text stops just before the image marker, where a file from before 2000 may
                  // end. Links and the other sections must have arrived, and the image names stay
                  // empty.
                  return t.substr(0, t.find(std::string(kImageMarker)));
              }(),
              [](const Project& p) {
                  EXPECT_FALSE(p.settings.options.AutoClose);
                  EXPECT_EQ(p.tree.nodeAt(1)->link(), "d.html");
                  EXPECT_EQ(p.tree.nodeAt(1)->imageName(), "");
              }),
        Fails("Version1999WithImagesNeedsTheEndMarker", With([](FileParts& f) {
                  // The older version may leave out the images altogether, but once their marker
                  // is there the section needs its end like in a newer file. With ten options
                  // instead of eleven and no end marker the last line is number 30.
                  f.version = "1999";
                  f.options.pop_back();
                  f.endMarker = false;
              }),
              "Incomplete project file: it ends at line 30, without the line \"/---- *END IMG* ----/\" that ends "
              "the image names"),
        Reads("LinesAfterEndMarkerIgnored", FileParts().text() + "anything\r\nmore\r\n",
              [=](const Project& p) { EXPECT_EQ(Describe(p.tree), tree2); }),
        Reads("NulEndsTheText", FileParts().text() + std::string("\0", 1) + std::string(kWebMarker) + "\r\nbroken",
              [](const Project& p) {
                  // The text counts as finished at the NUL, so the broken web section behind it
                  // causes neither an error nor a kept line. Without the NUL the same bytes would
                  // be refused, as the section has no end.
                  EXPECT_FALSE(p.settings.options.RememberFolders);
                  EXPECT_TRUE(p.settings.web.unknownLines.empty());
              }),
        Fails("NulInsideALineCutsTheText", With([](FileParts& f) {
                  f.images = {"a.gif", std::string("b.gif\0c.gif", 11), "x"};
              }),
              "Incomplete project file: its last line, 31, has no line end"),
        Reads("AllSectionsEmpty", With([](FileParts& f) {
                  // A project without items is valid: the markers follow each other directly and
                  // the options are still read.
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
                  // Neither encoding nor meaning is checked: a lone \xE9 and \xFF pass next to
                  // proper UTF-8, blanks at the end stay, and "open" is accepted as a state. Bytes
                  // the editor cannot interpret therefore survive a load and a save.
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

// Runs one row of the table twice, from memory and from a file. The row states the expected result
// for the first run, and the second is compared with the first, so a fault in loading shows up
// separately from one in reading.
TEST_P(ReadProjectCase, Outcome)
{
    const ReadCase& c = GetParam();
    // The caller's project must be untouched unless the read succeeds.
    Project out = Example();
    // A frame name that no case uses, so that a partly transferred project would differ from the
    // text stored next. That text stands for the whole project in the comparison after a failed
    // read.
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
    // After an exception and after a refusal by status the project has to be the old one, byte for
    // byte. The case's own check would make no sense there, since it describes the project that
    // was in the text.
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
    // After an exception both statuses still hold their starting value, so this comparison only
    // says something when the reads returned normally.
    EXPECT_EQ(fileStatus, status);
    if (error == "(no error)" && status == ReadStatus::Ok) {
        EXPECT_EQ(Describe(fromFile.tree), Describe(out.tree));
        EXPECT_EQ(WriteProjectText(fromFile.tree, fromFile.settings),
                  WriteProjectText(out.tree, out.settings));
    }
}

// The names become part of the test names, so they have to be unique and made of letters, digits
// or underscores; a name with a blank or a dash would be rejected by Google Test.
INSTANTIATE_TEST_SUITE_P(Cases, ReadProjectCase, ::testing::ValuesIn(ReadCases()),
                         [](const auto& info) { return info.param.name; });

TEST(ProjectFile, OddValuesAreNormalisedOnTheNextSave)
{
    Project p;
    ASSERT_EQ(ReadProjectText(With([](FileParts& f) {
                                  // Both kinds are kept on reading, as KindKeptWhole shows, but
                                  // neither is a document, so the writer puts 0 for both. The
                                  // decoration 7 is changed earlier, on reading, and comes out as
                                  // -1.
                                  f.kinds = {"258", "1"};
                                  f.options[8] = "7";
                              }),
                              p),
              ReadStatus::Ok);
    const std::string text = WriteProjectText(p.tree, p.settings);
    EXPECT_NE(text.find(std::string(kKindMarker) + "\r\n0\r\n0\r\n"), std::string::npos);
    // The search text starts with the activated link colour so that the three decorations are
    // found in their place: 0, then the changed -1, then 0.
    EXPECT_NE(text.find("#FF0000\r\n0\r\n-1\r\n0\r\nAUTO_CLOSE_YES\r\n"), std::string::npos);
}

// ---------------------------------------------------------------------------------------
// Texts the format cannot carry back

struct RefusedWrite {
    // One edit of the example that makes it impossible to save, with the message it must cause.
    // The edit may touch a node or the settings.
    const char* name;
    std::function<void(Project&)> change;
    std::string error;
};

void PrintTo(const RefusedWrite& c, std::ostream* os)
{
    *os << c.name;
}

class WriteRefusal : public ::testing::TestWithParam<RefusedWrite> {};

// The check of the texts has to come before the file is touched. The old content shows that
// nothing was overwritten, and the list of entries that no temporary file was left beside it.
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

// Item numbers count from 0 in pre-order, so the extra top-level node is item 4. Line breaks and
// NUL appear as ? in the message, while a TAB stays. A text may not equal the marker that ends its
// own section, which is the opening marker of the next: a link is checked against the target
// marker. For captions this matters at top level alone, where no indentation goes before the text.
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
                     "Cannot save the target frame name: it contains a line break or NUL character"},
        RefusedWrite{"OutputFolderWithCr", [](Project& p) { p.settings.web.OutputFolder = "out\rx"; },
                     "Cannot save the web option \"output=out?x\": it contains a line break or NUL character"},
        RefusedWrite{"KeptWebLineIsItsEndMarker",
                     [](Project& p) { p.settings.web.unknownLines = {"a=b", std::string(kWebEndMarker)}; },
                     "Cannot save the web option \"/---- *END WEB* ----/\": it equals the line that ends its "
                     "section"},
        RefusedWrite{"KeptWebLinesReadAsTheFirstForm",
                     [](Project& p) { p.settings.web.unknownLines = {"REMEMBER_FOLDERS_NO", "x"}; },
                     "Cannot save the web options: their two kept lines would read as the first form of the "
                     "section"}),
    [](const auto& info) { return info.param.name; });

TEST(ProjectFile, MarkersWhereTheyEndNothingRoundTrip)
{
    // The counterpart to the refusals above: a marker is harmless where the reader does not look
    // for it. A writer that refused all markers everywhere would pass those tests and fail this
    // one.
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
    // The file exists beforehand with shorter content, so this is a replacement and not a first
    // save.
    WriteRaw(path, "old");
    const Project p = Example();
    SaveProjectFile(path, p.tree, p.settings);
    EXPECT_EQ(ReadRaw(path), ReadRaw(DENDRIX_TEST_DATA "/example.dnx"));
    Project read;
    EXPECT_EQ(LoadProjectFile(path, read), ReadStatus::Ok);
    EXPECT_EQ(Describe(read.tree), Describe(p.tree));
    // The project still holds what was read a moment ago; the failed load must not empty it, which
    // the last line checks.
    EXPECT_EQ(ErrorText([&] { LoadProjectFile(dir.file("none.dnx"), read); }),
              "Cannot open file " + dir.file("none.dnx") + ": No such file or directory");
    EXPECT_EQ(Describe(read.tree), Describe(p.tree));
}

// ---------------------------------------------------------------------------------------
// Saving over a file that was read

// A save over the file that was read finds out whether another program has written it since;
// a refused save writes nothing.
TEST(ProjectFile, SaveOverAChangedFileIsRefused)
{
    const Project example = Example();
    const std::string original = WriteProjectText(example.tree, example.settings);
    struct Case {
        const char* name;
        // Stands for the other program, and runs between the load and the save. It gets the folder
        // as well because one case has to create a second file there.
        std::function<void(const std::string& path, TempDir& dir)> meanwhile;
        bool refused;
    } cases[] = {
        {"nothing", [](const std::string&, TempDir&) {}, false},
        {"the same bytes written again",
         [&](const std::string& path, TempDir& dir) {
             // The rename puts a different file with equal content under the old name. The save
             // must go through, so what counts is the content and not which file on disk carries
             // it.
             WriteRaw(dir.file("copy"), original);
             std::filesystem::rename(dir.file("copy"), path);
         },
         false},
        {"one byte changed in place",
         [&](const std::string& path, TempDir&) {
             std::string changed = original;
             changed[30] = 'X';
             WriteRaw(path, changed);
         },
         true},
        {"two far bytes changed, same size",
         [&](const std::string& path, TempDir&) {
             // The same bit is flipped at offsets 3 and 67, exactly 64 bytes apart. The size stays
             // the same, and so would an XOR over blocks of 64 bytes, because the two changes
             // cancel out; the stamp has to notice them nevertheless.
             std::string changed = original;
             changed[3] ^= 0x80;
             changed[3 + 64] ^= 0x80;
             WriteRaw(path, changed);
         },
         true},
        {"grown", [&](const std::string& path, TempDir&) { WriteRaw(path, original + "\r\n"); }, true},
        {"removed", [](const std::string& path, TempDir&) { std::filesystem::remove(path); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.file("site.dnx");
        WriteRaw(path, original);
        Project p;
        FileStamp stamp;
        // The stamp is taken by the load itself and describes the bytes that this project came
        // from. Taking it later, after the other program has written, would make the change
        // invisible.
        ASSERT_EQ(LoadProjectFile(path, p, nullptr, &stamp), ReadStatus::Ok);
        p.tree.nodeAt(0)->setCaption("Edited");
        c.meanwhile(path, dir);
        // Recorded after the other program has acted, because a refused save has to leave that
        // state and not the one that was loaded. A removed file has no content to read, hence the
        // empty string.
        const bool existed = std::filesystem::exists(path);
        const std::string before = existed ? ReadRaw(path) : "";
        bool refused = false;
        try {
            const FileStamp written = SaveProjectFile(path, p.tree, p.settings, stamp);
            EXPECT_EQ(written, StampOfFile(path));
            // The stamp a save returns is the one the next save must find.
            p.tree.nodeAt(0)->setCaption("Again");
            // The first save changed the file, so the stamp from the load no longer fits. Passing
            // on the returned one lets an editor save repeatedly without mistaking its own writing
            // for another program's.
            SaveProjectFile(path, p.tree, p.settings, written);
        } catch (const FileChangedError& e) {
            refused = true;
            EXPECT_EQ(std::string(e.what()), "The file " + path +
                                                 " was changed by another program after it was read; it was not saved");
        }
        EXPECT_EQ(refused, c.refused);
        if (refused) {
            // A file that was removed must not come back through a refused save, and one that was
            // changed keeps the other program's bytes.
            EXPECT_EQ(std::filesystem::exists(path), existed);
            if (existed) {
                EXPECT_EQ(ReadRaw(path), before);
            }
        } else {
            Project back;
            ASSERT_EQ(LoadProjectFile(path, back), ReadStatus::Ok);
            // "Again" comes from the second save, so finding it shows that both went through.
            EXPECT_EQ(back.tree.nodeAt(0)->caption(), "Again");
        }
        // No temporary file may remain in either outcome. The copy made by one case is gone too,
        // since it was renamed over the project file.
        EXPECT_EQ(dir.entries(), existed ? std::vector<std::string>{"site.dnx"} : std::vector<std::string>{});
    }
}

// The writers' lock is the folder lock of the file a save replaces, links followed; nested in
// one thread it is taken once, where a second flock would wait for ever on its own holder.
TEST(ProjectFile, WritersLockTheFolderOfTheFileReplaced)
{
    // The link and its target lie in different folders, so the test can tell which of the two gets
    // locked.
    TempDir links, files;
    const std::string target = files.file("site.dnx");
    const std::string link = links.file("site.dnx");
    WriteRaw(target, "old");
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    // A flock belongs to the open file description, so a second open in the same process meets the
    // lock just as another process would. LOCK_NB makes the attempt return at once instead of
    // waiting. If it succeeds, closing the descriptor gives the lock up again. The folder has to
    // exist and be readable, because a failed open would also count as locked.
    auto lockedByOthers = [](const std::string& folder) {
        const int probe = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
        const bool locked = ::flock(probe, LOCK_EX | LOCK_NB) != 0;
        ::close(probe);
        return locked;
    };
    {
        const ProjectLock outer(link);
        EXPECT_TRUE(lockedByOthers(files.path()));
        EXPECT_FALSE(lockedByOthers(links.path()));
        const Project p = Example();
        SaveProjectFile(link, p.tree, p.settings);  // nested: must not wait for the outer lock
        // The nested save has finished by now, and its end must not release the lock that the
        // outer object still holds.
        EXPECT_TRUE(lockedByOthers(files.path()));
    }
    // The lock goes with the outermost object at the end of its block; after that other writers
    // can get in.
    EXPECT_FALSE(lockedByOthers(files.path()));
    EXPECT_EQ(ReadRaw(target), ReadRaw(DENDRIX_TEST_DATA "/example.dnx"));
    // A missing folder cannot be locked, and it is reported when the lock is constructed, with the
    // name of the project file and not that of the folder.
    EXPECT_EQ(ErrorText([&] { ProjectLock lock(files.file("none/site.dnx")); }),
              "Cannot create file " + files.file("none/site.dnx") + ": No such file or directory");
}

}  // namespace
}  // namespace dendrix
