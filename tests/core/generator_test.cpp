/*
 * Checks the generated script, style sheet and site map, first as text in memory and then as files
 * written by BuildOutput. Small projects are written as Item lists and turned into trees by
 * MakeTree; Split cuts a generated script at the fixed runtime chunks, so that tests can compare
 * just the lines made for the project. JsEscape is held against a simple byte-wise twin, which
 * later also supplies the expected output for very long texts. The build tests then provoke
 * missing folders, refused permissions, a full disk and kills, and expect the previous script and
 * style sheet to survive whole.
 */
#include "errors.h"
#include "generator.h"
#include "runtime_chunks.h"
#include "site_map.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <iostream>

namespace dendrix {
namespace {

using Lines = std::vector<std::string>;

/// One node of a test project: depth in the tree, then the fields the generator reads.
struct Item {
    // The defaults describe a closed folder without link or icon, so a table entry spells out just
    // what its case is about.
    Item(int depth, std::string caption, bool document = false, std::string link = "", std::string target = "0",
         std::string state = "0", std::string image = "")
        : depth(depth), caption(std::move(caption)), document(document), link(std::move(link)),
          target(std::move(target)), state(std::move(state)), image(std::move(image))
    {
    }
    int depth;
    std::string caption;
    bool document;
    std::string link, target, state, image;
};

// Expects the items in the order the tree is read from top to bottom, each at most one level
// deeper than the item before it. A larger jump would make resize fill the path with null
// pointers, and the node would end up at the top level.
NodeTree MakeTree(const std::vector<Item>& items)
{
    NodeTree tree;
    std::vector<TreeNode*> path;  // the last node made at each depth
    for (const Item& item : items) {
        // Cuts the path back to the ancestors of this item: at depth 2 the entries for depths 0
        // and 1 remain, and the last of them is the parent. At depth 0 nothing remains and the
        // node gets no parent.
        path.resize(static_cast<std::size_t>(item.depth));
        TreeNode* node = tree.addChild(path.empty() ? nullptr : path.back(), item.caption);
        if (item.document) node->setImageIndex(nkDocument);
        // Aggregate initialisation, so the four values depend on the order of the fields in
        // TMyRec.
        node->setRecord(TMyRec{item.link, item.target, item.state, item.image});
        path.push_back(node);
    }
    return tree;
}

// Takes CR LF alone as a line end. A bare LF stays inside its line, where it makes the comparison
// with the expected line fail.
Lines SplitCrLf(const std::string& text)
{
    Lines lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    // Each step moves start past a line end, so a text that ends with CR LF leaves start at its
    // size: "a\r\nb\r\n" gives two lines and start 6.
    EXPECT_EQ(start, text.size()) << "text after the last CR LF";
    return lines;
}

/// The generated blocks of a script, found between the chunks, each chunk checked whole.
struct Blocks {
    // The four blocks in script order: members follows chunk 1, iconSource chunk 2, clicks chunk 3
    // and tail chunk 4.
    Lines members, iconSource, clicks, tail;
};

Blocks Split(const std::string& script)
{
    const Lines lines = SplitCrLf(script);
    Blocks blocks;
    // Indexed by chunk number, which starts at 1, so slot 0 is a placeholder that the loop does
    // not touch.
    Lines* generated[] = {nullptr, &blocks.members, &blocks.iconSource, &blocks.clicks, &blocks.tail};
    std::size_t at = 0;
    for (int chunk = 1; chunk <= 4; ++chunk) {
        // The empty first line of chunks 2 to 4 is what ends the block before them, so members,
        // iconSource and clicks must not contain empty lines. The tail may, and does, between the
        // options and the tree.
        for (std::string_view line : RuntimeChunkLines(chunk)) {
            if (at >= lines.size() || lines[at] != line) {
                // After a mismatch the position in the script means nothing any more, so the
                // blocks found so far are returned and the caller's comparisons run on those.
                ADD_FAILURE() << "chunk " << chunk << " differs at script line " << at + 1;
                return blocks;
            }
            ++at;
        }
        // A generated block runs up to the empty line that begins the next chunk; the last
        // one to the end.
        while (at < lines.size() && (chunk == 4 || !lines[at].empty())) generated[chunk]->push_back(lines[at++]);
    }
    return blocks;
}

// The spaces at the line ends are part of the expected output. The last element is the empty line
// between options and tree; tests that expect a further option insert it before that one.
const Lines kDefaultOptions = {"USETEXTLINKS = 1 ", "TFRAME=\"main_frame\" ", "DWIN=0 ", "auto_opened_folder=-1;",
                               "bAUTOCLOSE=0;", ""};
// The single line expected when no node names an icon of its own; as soon as one does, a switch
// over the entry numbers takes its place.
const std::string kPlainIcon = "   doc.write(\"src='\"+this.iconSrc+\"' border=0>\")";

// Takes the first list by value, so kDefaultOptions can be passed again and again without being
// changed.
Lines Concat(Lines a, const Lines& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct Case {
    const char* name;
    std::vector<Item> items;
    GlobalOptions options;
    // Expected blocks, with the names and order of those in Blocks.
    Lines members, iconSource, clicks, tail;
};

// The expected numbers count the nodes from the top down, documents included, starting with 0 for
// the root. In the nested case Products is 1, Widget 2 and About 3, hence the variable a1 and the
// switch label "case 2". Documents use up a number but get no variable, which is why variable
// names can skip.
TEST(Generator, ScriptLinesForSmallProjects)
{
    // The script has one root, and documents hold no children there. The first node becomes
    // foldersTree even if it is a document, later top-level nodes are hung below it, and what lies
    // under a document goes to the nearest folder above. In the last case DC therefore lands in a1
    // beside its parent D, and T becomes a7 under foldersTree.
    const Case cases[] = {
        {"root alone",
         {{0, "Root Folder"}},
         {},
         {},
         {kPlainIcon},
         {},
         Concat(kDefaultOptions, {"foldersTree = gFld(\"Root Folder\", \"\")"})},
        {"nested folders, both targets, a custom icon",
         {{0, "Root Folder"},
          {1, "Products", false, "", "0", "1"},
          {2, "Widget", true, "widget.html", "1", "-1", "ftv2doc_1.gif"},
          {1, "About", true, "about.html", "0", "-1"}},
         {},
         {"  this.ic0 = \"ftv2doc_1.gif\" "},
         {"   switch(this.id){", "   case 2: doc.write(\"src='\"+this.ic0+\"' border=0>\"); break;",
          "   default: doc.write(\"src='\"+this.iconSrc+\"' border=0>\");", "   } "},
         {"    clickOnNode(1)"},
         Concat(kDefaultOptions, {"foldersTree = gFld(\"Root Folder\", \"\")",
                                  "a1 = insFld(foldersTree, gFld(\"Products\", \"\"))",
                                  "insDoc(a1, gLnk(1, \"Widget\", \"widget.html\"))",
                                  "insDoc(foldersTree, gLnk(0, \"About\", \"about.html\"))"})},
        {"an opened folder below closed ones opens its ancestors but not the root; documents open nothing",
         {{0, "R", false, "", "0", "1"},
          {1, "A"},
          {2, "B"},
          {3, "C", false, "", "0", "1"},
          {4, "D", true, "", "0", "1"},
          {1, "E"},
          {2, "F", true, "", "0", "1"},
          {1, "G", false, "", "0", "01"}},
         {"main_frame", false, true},
         {},
         {kPlainIcon},
         {"    clickOnNode(1)", "    clickOnNode(2)", "    clickOnNode(3)"},
         {"USETEXTLINKS = 0 ", "TFRAME=\"main_frame\" ", "DWIN=0 ", "auto_opened_folder=-1;", "bAUTOCLOSE=1;", "",
          "foldersTree = gFld(\"R\", \"\")", "a1 = insFld(foldersTree, gFld(\"A\", \"\"))",
          "a2 = insFld(a1, gFld(\"B\", \"\"))", "a3 = insFld(a2, gFld(\"C\", \"\"))",
          "insDoc(a3, gLnk(0, \"D\", \"\"))", "a5 = insFld(foldersTree, gFld(\"E\", \"\"))",
          "insDoc(a5, gLnk(0, \"F\", \"\"))", "a7 = insFld(foldersTree, gFld(\"G\", \"\"))"}},
        {"icons: one member per name (case-sensitive), folders included, names escaped",
         {{0, "R", false, "", "0", "0", "root.gif"},
          {1, "a", true, "", "0", "-1", "ftv2doc_1.gif"},
          {1, "b", true},
          {1, "c", true, "", "0", "-1", "FTV2DOC_1.gif"},
          {1, "d", false, "", "0", "0", "ftv2doc_1.gif"},
          {2, "e", true, "", "0", "-1", "q\"u'o\\te.gif"}},
         {},
         {"  this.ic0 = \"root.gif\" ", "  this.ic1 = \"ftv2doc_1.gif\" ", "  this.ic2 = \"FTV2DOC_1.gif\" ",
          "  this.ic3 = \"q\\\"u%27o\\\\te.gif\" "},
         {"   switch(this.id){", "   case 0: doc.write(\"src='\"+this.ic0+\"' border=0>\"); break;",
          "   case 1: doc.write(\"src='\"+this.ic1+\"' border=0>\"); break;",
          "   case 3: doc.write(\"src='\"+this.ic2+\"' border=0>\"); break;",
          "   case 4: doc.write(\"src='\"+this.ic1+\"' border=0>\"); break;",
          "   case 5: doc.write(\"src='\"+this.ic3+\"' border=0>\"); break;",
          "   default: doc.write(\"src='\"+this.iconSrc+\"' border=0>\");", "   } "},
         {},
         Concat(kDefaultOptions,
                {"foldersTree = gFld(\"R\", \"\")", "insDoc(foldersTree, gLnk(0, \"a\", \"\"))",
                 "insDoc(foldersTree, gLnk(0, \"b\", \"\"))", "insDoc(foldersTree, gLnk(0, \"c\", \"\"))",
                 "a4 = insFld(foldersTree, gFld(\"d\", \"\"))", "insDoc(a4, gLnk(0, \"e\", \"\"))"})},
        {"escaping of captions, links and the frame name; targets that are not decimal integers are quoted",
         {{0, "<b>R</b> \\ \"x\" 'y'", false, "a\\b.html?q=\"1\"&r='2'"},
          {1, "t0", true, "l", "0"},
          {1, "t+5", true, "l", "+5"},
          {1, "t-1", true, "l", "-1"},
          {1, "t007", true, "l", "007"},
          {1, "empty", true, "l", ""},
          {1, "code", true, "l", "0);alert(1);(0"},
          {1, "blank", true, "l", " 1"},
          {1, "sign only", true, "l", "-"},
          {1, "quote", true, "l", "1\"'\\"}},
         {"my \"frame\" \\ 'x'", true, false},
         {},
         {kPlainIcon},
         {},
         {"USETEXTLINKS = 1 ", "TFRAME=\"my \\\"frame\\\" \\\\ \\\"x\\\"\" ", "DWIN=0 ", "auto_opened_folder=-1;",
          "bAUTOCLOSE=0;", "", "foldersTree = gFld(\"<b>R</b> \\\\ \\\"x\\\" &#39;y&#39;\", \"a\\\\b.html?q=\\\"1\\\"&r=%272%27\")",
          "insDoc(foldersTree, gLnk(0, \"t0\", \"l\"))", "insDoc(foldersTree, gLnk(+5, \"t+5\", \"l\"))",
          "insDoc(foldersTree, gLnk(-1, \"t-1\", \"l\"))", "insDoc(foldersTree, gLnk(007, \"t007\", \"l\"))",
          "insDoc(foldersTree, gLnk(\"\", \"empty\", \"l\"))",
          "insDoc(foldersTree, gLnk(\"0);alert(1);(0\", \"code\", \"l\"))",
          "insDoc(foldersTree, gLnk(\" 1\", \"blank\", \"l\"))", "insDoc(foldersTree, gLnk(\"-\", \"sign only\", \"l\"))",
          "insDoc(foldersTree, gLnk(\"1\\\"\\\"\\\\\", \"quote\", \"l\"))"}},
        {"a document with children and several top-level nodes keep entry numbers",
         {{0, "R", true, "", "0", "1"},
          {1, "F", false, "", "0", "0"},
          {2, "D", true},
          {3, "DC", true},
          {3, "DF", false, "", "0", "1"},
          {4, "DFD", true},
          {2, "F2"},
          {0, "T", false, "", "0", "1"},
          {1, "TD", true},
          {1, "TF", false, "", "0", "1"},
          {0, "TDoc", true},
          {1, "TDocChild", true}},
         {},
         {},
         {kPlainIcon},
         {"    clickOnNode(1)", "    clickOnNode(4)", "    clickOnNode(7)", "    clickOnNode(9)"},
         Concat(kDefaultOptions,
                {"foldersTree = gFld(\"R\", \"\")", "a1 = insFld(foldersTree, gFld(\"F\", \"\"))",
                 "insDoc(a1, gLnk(0, \"D\", \"\"))", "insDoc(a1, gLnk(0, \"DC\", \"\"))",
                 "a4 = insFld(a1, gFld(\"DF\", \"\"))", "insDoc(a4, gLnk(0, \"DFD\", \"\"))",
                 "a6 = insFld(a1, gFld(\"F2\", \"\"))", "a7 = insFld(foldersTree, gFld(\"T\", \"\"))",
                 "insDoc(a7, gLnk(0, \"TD\", \"\"))", "a9 = insFld(a7, gFld(\"TF\", \"\"))",
                 "insDoc(foldersTree, gLnk(0, \"TDoc\", \"\"))", "insDoc(foldersTree, gLnk(0, \"TDocChild\", \"\"))"})},
    };
    for (const Case& c : cases) {
        // Adds the case name to failures, including those that Split reports for a chunk.
        SCOPED_TRACE(c.name);
        const Blocks blocks = Split(GenerateScript(MakeTree(c.items), c.options));
        // Icon members are numbered by first appearance. In the icons case five nodes name an icon
        // but four members result, since entries 1 and 4 share ic1.
        EXPECT_EQ(blocks.members, c.members);
        EXPECT_EQ(blocks.iconSource, c.iconSource);
        // A folder with state "1" needs its ancestors opened as well, in order from the outside
        // in. In the third case C is entry 3, so 1 and 2 precede it; the root gets no line, the
        // documents D and F cause none, and the state "01" of G does not count as open.
        EXPECT_EQ(blocks.clicks, c.clicks);
        // Targets such as +5 and 007 appear as bare numbers, while " 1" and "-" are quoted.
        // Quoting keeps a target like 0);alert(1);(0 a string argument instead of a piece of the
        // script.
        EXPECT_EQ(blocks.tail, c.tail);
    }
}

TEST(Generator, JsEscape)
{
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"plain text", "plain text"},
        {"\\", "\\\\"},
        {"\"", "\\\""},
        {"'", "\\\""},
        {"a\\\"b'c", "a\\\\\\\"b\\\"c"},
        {"\\'", "\\\\\\\""},  // the backslash a quote gains is not doubled
        {"\xE4\xF6 \xC3\xA4", "\xE4\xF6 \xC3\xA4"},
        {"two\r\nlines", "two\\r\\nlines"},
        // The line and paragraph separators end a line in an ES5 string: escaped; their
        // neighbours in UTF-8 (E2 80 A7, E2 80 AA) and a cut sequence stay as they are.
        {"a\xE2\x80\xA8" "b\xE2\x80\xA9", "a\\u2028b\\u2029"},
        {"\xE2\x80\xA7\xE2\x80\xAA\xE2\x80", "\xE2\x80\xA7\xE2\x80\xAA\xE2\x80"},
        {"12345678\xE2\x80\xA8", "12345678\\u2028"},
        {"1234567\xE2\x80\xA9" "12345", "1234567\\u2029" "12345"},
    };
    // Without a kind, an apostrophe comes out as an escaped double quote; the two kinds with their
    // own rule follow below.
    for (const auto& [text, expected] : cases) EXPECT_EQ(JsEscape(text), expected) << text;
    // An apostrophe reaches the visitor as one: in a caption (HTML) as a character reference,
    // in a link or an icon name (URLs) percent-encoded.
    EXPECT_EQ(JsEscape("Don't \"x\"", ScriptText::Caption), "Don&#39;t \\\"x\\\"");
    EXPECT_EQ(JsEscape("a'b.gif", ScriptText::Address), "a%27b.gif");
    // Nine apostrophes are one more than a block of eight, and each grows to five bytes, 45 in
    // all.
    EXPECT_EQ(JsEscape(std::string(9, '\''), ScriptText::Caption), "&#39;&#39;&#39;&#39;&#39;&#39;&#39;&#39;&#39;");
}

/// JsEscape's rules one byte at a time, for comparison with its block-wise fast paths.
std::string EscapeByteByByte(const std::string& text, ScriptText kind)
{
    std::string out;
    for (char c : text) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '"': out += "\\\""; break;
            // The one character whose escape depends on where the text goes; the other rules are
            // the same for all kinds.
            case '\'': out += kind == ScriptText::Caption ? "&#39;" : kind == ScriptText::Address ? "%27" : "\\\""; break;
            case '\r': out += "\\r"; break;
            case '\n': out += "\\n"; break;
            default: out += c;
        }
        // Looks at the end of the output after each byte, so a separator is recognised when its
        // third byte arrives. The escapes consist of ASCII alone, so the bytes E2 80 found here
        // come straight from the text.
        if (out.size() >= 3 && out.compare(out.size() - 3, 2, "\xE2\x80") == 0 &&
            (out.back() == '\xA8' || out.back() == '\xA9'))
            out.replace(out.size() - 3, 3, out.back() == '\xA8' ? "\\u2028" : "\\u2029");
    }
    return out;
}

TEST(Generator, JsEscapeMatchesByteAtATimeOnRandomTexts)
{
    // Mostly plain bytes with a special one now and then, at every length around the eight-byte
    // blocks and the overlapping last block, special bytes at every position among them.
    std::mt19937 random(20261216);
    // The last two entries are cut separators. Whether they become complete depends on the bytes
    // that happen to follow, which tests the decision at a block's edge.
    const std::string specials[] = {"\\", "\"", "'", "\r", "\n", "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2", "\xE2\x80"};
    // The generator has a fixed seed and its sequence is laid down by the standard, so the round
    // number in a failure message leads back to the same text.
    for (int round = 0; round < 20000; ++round) {
        // The first half keeps to 0 to 39 bytes, where the block boundaries lie close together;
        // the rest goes up to 299. A special of several bytes may take the text slightly past the
        // chosen length.
        const std::size_t length = round < 10000 ? random() % 40 : random() % 300;
        // Ranges from 1, a text made of specials alone, to 30, where about one step in thirty adds
        // one.
        const unsigned specialOneIn = 1 + random() % 30;
        std::string text;
        while (text.size() < length) {
            if (random() % specialOneIn == 0) text += specials[random() % std::size(specials)];
            else text += static_cast<char>(random() % 256);
        }
        // Runs through the kinds by number, so ScriptText has to keep exactly the values 0 to 2
        // for this to cover them.
        const ScriptText kind = static_cast<ScriptText>(round % 3);
        ASSERT_EQ(JsEscape(text, kind), EscapeByteByByte(text, kind)) << "round " << round << ", length " << length;
    }
}

TEST(Generator, ChunksKeepTheirSeams)
{
    // The first chunk has no empty line in front, as no generated block precedes it.
    const auto& first = RuntimeChunkLines(1);
    ASSERT_GE(first.size(), 2u);
    EXPECT_EQ(first[0], "/*");
    EXPECT_EQ(first[1], "\tGenerated by Dendrix 2.0\t\t");
    for (int chunk = 1; chunk <= 4; ++chunk) {
        const auto& lines = RuntimeChunkLines(chunk);
        if (chunk > 1) {
            EXPECT_EQ(lines.front(), "") << "chunk " << chunk << " begins with an empty line";
        }
        EXPECT_NE(lines.back(), "") << "chunk " << chunk << " gains no empty last line from its file's line end";
        // The chunks are stored with bare LF; the generator supplies the CR LF, so a CR in the
        // stored text would come out twice.
        EXPECT_EQ(RuntimeChunkText(chunk).find('\r'), std::string_view::npos) << "chunk " << chunk;
    }
    // Where the generated lines continue the code.
    EXPECT_EQ(first.back(), "  this.iconSrc = \"ftv2doc.gif\";");
    EXPECT_NE(RuntimeChunkLines(2).back().find("id=itemIcon\" + this.id + \" \""), std::string_view::npos);
    // The generated clickOnNode lines continue directly after these two, so a changed end of chunk
    // 3 would change what runs before them.
    EXPECT_EQ(RuntimeChunkLines(3).back(), "    clickOnNode(0);");
    EXPECT_EQ(RuntimeChunkLines(3)[RuntimeChunkLines(3).size() - 2], "    clickOnNode(0);");
}

// The runtime is kept as one complete script whose blocks between "//#generated" and "//#end"
// show what the build writes there; without its marker lines it is exactly the script built
// for the tree of its example, so the chunks the build cuts from it join up again.
TEST(Generator, RuntimeFileIsTheScriptOfItsExample)
{
    // DENDRIX_RUNTIME_SCRIPT is a path set by the build. Binary mode leaves the line ends as
    // stored, and the loop then accepts both LF and CR LF.
    std::ifstream in(DENDRIX_RUNTIME_SCRIPT, std::ios::binary);
    ASSERT_TRUE(in) << DENDRIX_RUNTIME_SCRIPT;
    std::string file, line;
    int markers = 0;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // rfind with position 0 can match at the start of the line only, which makes it a prefix
        // test.
        if (line.rfind("//#", 0) == 0) {
            ++markers;
            continue;
        }
        file += line + "\r\n";
    }
    // An opening and a closing marker for each of the four generated blocks. A lost or misspelt
    // marker shows up here before the long comparison does.
    EXPECT_EQ(markers, 8);
    // Has to describe the same project as the generated blocks in the runtime script; changing the
    // example in one place means changing it in the other.
    const NodeTree example = MakeTree({{0, "Site"},
                                       {1, "Folder", false, "folder.html", "0", "1"},
                                       {2, "Document", true, "document.html"},
                                       {2, "Icon", true, "icon.html", "1", "0", "ftv2doc_1.gif"},
                                       {1, "Last", true}});
    EXPECT_EQ(GenerateScript(example, {}), file);
}

TEST(Generator, RememberedFoldersAddOneOptionLineOnlyWhenOn)
{
    const NodeTree tree = MakeTree({{0, "R"}});
    GlobalOptions options;
    EXPECT_EQ(Split(GenerateScript(tree, options)).tail, Concat(kDefaultOptions, {"foldersTree = gFld(\"R\", \"\")"}));
    options.RememberFolders = true;
    Lines expected = kDefaultOptions;
    // end() - 1 is the empty line that closes the options, so the new line becomes the last option
    // before it.
    expected.insert(expected.end() - 1, "REMEMBERFOLDERS=1;");
    EXPECT_EQ(Split(GenerateScript(tree, options)).tail, Concat(expected, {"foldersTree = gFld(\"R\", \"\")"}));
}

TEST(Generator, ModernThemeAddsItsLineAfterTheOtherOptions)
{
    const NodeTree tree = MakeTree({{0, "R"}});
    const Lines data = {"foldersTree = gFld(\"R\", \"\")"};
    GlobalOptions options;
    Lines expected = kDefaultOptions;
    expected.insert(expected.end() - 1, "MODERNTHEME=1;");
    EXPECT_EQ(Split(GenerateScript(tree, options, Theme::Modern)).tail, Concat(expected, data));
    // Passing Classic explicitly must give the same options as leaving the theme out, so scripts
    // of existing projects do not change.
    EXPECT_EQ(Split(GenerateScript(tree, options, Theme::Classic)).tail, Concat(kDefaultOptions, data));
    options.RememberFolders = true;
    // The list now ends with MODERNTHEME and the empty line, so end() - 2 puts the new option in
    // front of MODERNTHEME, which has to stay last.
    expected.insert(expected.end() - 2, "REMEMBERFOLDERS=1;");
    EXPECT_EQ(Split(GenerateScript(tree, options, Theme::Modern)).tail, Concat(expected, data));
}

TEST(Generator, EveryLineEndsWithCrLf)
{
    const std::string script = GenerateScript(MakeTree({{0, "R"}, {1, "d", true, "x.html"}}), {});
    EXPECT_EQ(script.substr(script.size() - 2), "\r\n");
    std::size_t lf = 0, crlf = 0;
    for (std::size_t i = 0; i < script.size(); ++i) {
        if (script[i] == '\n') ++lf;
        if (script[i] == '\r') {
            // If the script ended in a CR, i + 1 would equal its size; reading that position of a
            // std::string yields a NUL, so the check fails without reading past the end.
            EXPECT_EQ(script[i + 1], '\n') << "lone CR at " << i;
        }
        if (script[i] == '\n' && i > 0 && script[i - 1] == '\r') ++crlf;
    }
    // Equal counts mean that no LF stands without its CR.
    EXPECT_EQ(lf, crlf);
    EXPECT_EQ(GenerateStyleSheet({}),
              "BODY {background-color: #FFFFFF}\r\nA:link {text-decoration: none; color: #0000FF}\r\n"
              "A:visited {text-decoration: none; color: #0000FF}\r\nA:hover {text-decoration: none; color: #FF0000}\r\n"
              "TD {color: #000000}\r\n");
}

ProjectSettings StyledSettings()
{
    ProjectSettings settings;
    // Three different bytes, so a wrong order shows. The style sheet gives this colour as #302010:
    // the setting holds red in its lowest byte and blue in its highest.
    settings.style.BackColor = 0x102030;
    // The value that yields text-decoration: line-through, which the build tests look for in the
    // sheet.
    settings.style.VisitedLinkStyle = 3;
    return settings;
}

TEST(Generator, BuildWritesTheProjectsTheme)
{
    test::TempDir out;
    const NodeTree tree = MakeTree({{0, "R"}, {1, "d", true, "x.html"}});
    ProjectSettings settings = StyledSettings();
    settings.web.theme = Theme::Modern;
    EXPECT_EQ(BuildOutput(tree, settings, out.path()), BuildStatus::Built);
    // BuildOutput takes the theme from settings.web, whereas GenerateScript gets it as an
    // argument; the comparison shows that the build passes it on.
    EXPECT_EQ(test::ReadRaw(out.file("Ramulet.js")), GenerateScript(tree, settings.options, Theme::Modern));
    EXPECT_EQ(test::ReadRaw(out.file("Ramuletstyle.css")),
              ":root {--ramulet-back: #302010}\r\n.ramulet.modern A:visited {text-decoration: line-through}\r\n"
              ":root {--ramulet-text: #E3E5E8}\r\n:root {--ramulet-band: #3C2D1E}\r\n:root {--ramulet-focus: #493B2D}\r\n"
              ":root {--ramulet-ring: #8AB4F8}\r\n");
}

TEST(Generator, BuildWritesBothFilesAndChangesNothingElse)
{
    test::TempDir out;
    test::WriteRaw(out.file("index.html"), "page");
    // An older, longer script is replaced whole, not just overwritten at its start.
    test::WriteRaw(out.file("Ramulet.js"), std::string(1 << 20, 'x'));
    const NodeTree tree = MakeTree({{0, "R"}, {1, "d", true, "x.html"}});
    const ProjectSettings settings = StyledSettings();
    EXPECT_EQ(BuildOutput(tree, settings, out.path()), BuildStatus::Built);
    EXPECT_EQ(test::ReadRaw(out.file("Ramulet.js")), GenerateScript(tree, settings.options));
    EXPECT_EQ(test::ReadRaw(out.file("Ramuletstyle.css")), GenerateStyleSheet(settings.style));
    EXPECT_NE(test::ReadRaw(out.file("Ramuletstyle.css")).find("A:visited {text-decoration: line-through"),
              std::string::npos);
    EXPECT_EQ(test::ReadRaw(out.file("Ramuletmap.html")), GenerateSiteMap(tree, settings));
    // Names in capitals sort before index.html in byte order, and no temporary may stand among
    // them.
    EXPECT_EQ(out.entries(), (Lines{"Ramulet.js", "Ramuletmap.html", "Ramuletstyle.css", "index.html"}));
    // A trailing slash on the folder makes no difference.
    EXPECT_EQ(BuildOutput(tree, settings, out.path() + "/"), BuildStatus::Built);
    EXPECT_EQ(out.entries(), (Lines{"Ramulet.js", "Ramuletmap.html", "Ramuletstyle.css", "index.html"}));

    // Through a symbolic link the file it points to is rewritten and the link stays.
    test::TempDir site;
    test::WriteRaw(site.file("tree.js"), "old");
    // The built script is removed first, since a symbolic link cannot be created over an existing
    // name.
    std::filesystem::remove(out.file("Ramulet.js"));
    std::filesystem::create_symlink(site.file("tree.js"), out.file("Ramulet.js"));
    EXPECT_EQ(BuildOutput(tree, settings, out.path()), BuildStatus::Built);
    // is_symlink examines the name itself without following it, so a link replaced by a regular
    // file would be noticed.
    EXPECT_TRUE(std::filesystem::is_symlink(out.file("Ramulet.js")));
    EXPECT_EQ(test::ReadRaw(site.file("tree.js")), GenerateScript(tree, settings.options));
}

TEST(Generator, LargeBuildWritesTheScriptInMemoryByteForByte)
{
    // About 3 MB, so the file is written in several buffers' worth, with one caption larger
    // than a whole buffer once escaped.
    std::vector<Item> items{{0, "Root"}};
    for (int i = 1; i < 12000; ++i) {
        const std::string n = std::to_string(i);
        // Every third item, beginning with the first, is at depth 1 and the two after it at depth
        // 2, which keeps to MakeTree's rule about depth. Even numbers are documents, so some
        // documents have children here as well.
        items.push_back({i % 3 == 1 ? 1 : 2, "Caption \"" + n + "\" with \\ 'quotes' and some length", i % 2 == 0,
                         "http://example.com/a/long/path/to/page" + n + ".html", i % 5 == 0 ? "_blank" : "0",
                         i % 7 == 0 ? "1" : "0", i % 11 == 0 ? "icon" + std::to_string(i % 4) + ".gif" : ""});
    }
    // Each backslash is doubled, so this caption alone takes up about 1.4 million bytes in the
    // script.
    items.push_back({1, std::string(700000, '\\') + "end"});
    const NodeTree tree = MakeTree(items);
    const std::string expected = GenerateScript(tree, {});
    // Makes sure the script really is as large as the test needs; should the items ever get
    // shorter, this fails before the comparison loses its point.
    ASSERT_GT(expected.size(), 3000000u);

    test::TempDir out;
    // The old file is longer than the new script, so a rewrite that did not shorten it would leave
    // a tail and fail the size check.
    test::WriteRaw(out.file("Ramulet.js"), std::string(expected.size() + 12345, 'x'));
    ASSERT_EQ(BuildOutput(tree, {}, out.path()), BuildStatus::Built);
    const std::string written = test::ReadRaw(out.file("Ramulet.js"));
    ASSERT_EQ(written.size(), expected.size());
    // Compared inside EXPECT_TRUE so that a difference does not print two strings of several
    // megabytes.
    EXPECT_TRUE(written == expected) << "the written script differs from the one made in memory";
}

// Every kind of text at its widest escape and longer than the writers' buffers: each comes
// out whole, in memory and in the file alike.
TEST(Generator, TextsAtTheirWidestAreWrittenWhole)
{
    // At five bytes each in a caption, these apostrophes grow to 1,500,015 bytes.
    const std::string wide(300003, '\'');
    std::string separators;
    while (separators.size() < 300000) separators += "\xE2\x80\xA8";
    // The leading x shifts the two-byte escapes by one, so they fall across buffer boundaries that
    // pairs starting at 0 would just meet.
    const std::string quotes = "x" + std::string(600005, '"');
    // Spreads the three texts over captions, links, targets and icons, so that each of these
    // fields gets one far longer than usual.
    const NodeTree tree = MakeTree({{0, wide, false, separators},
                                    {1, separators, true, wide, quotes, "0", wide},
                                    {1, quotes, true, quotes, "0", "0", separators}});
    GlobalOptions options;
    options.TargetFrame = wide;
    const std::string script = GenerateScript(tree, options);
    const Blocks blocks = Split(script);
    // The expected text comes from the byte-wise twin, which works without blocks and cannot share
    // a mistake at a block's edge with JsEscape.
    auto q = [](const std::string& text, ScriptText kind) { return "\"" + EscapeByteByByte(text, kind) + "\""; };
    EXPECT_EQ(blocks.members, (Lines{"  this.ic0 = " + q(wide, ScriptText::Address) + " ",
                                     "  this.ic1 = " + q(separators, ScriptText::Address) + " "}));
    const Lines tail{"TFRAME=" + q(wide, ScriptText::Other) + " ",
                     "foldersTree = gFld(" + q(wide, ScriptText::Caption) + ", " + q(separators, ScriptText::Address) + ")",
                     "insDoc(foldersTree, gLnk(" + q(quotes, ScriptText::Other) + ", " + q(separators, ScriptText::Caption) +
                         ", " + q(wide, ScriptText::Address) + "))",
                     "insDoc(foldersTree, gLnk(0, " + q(quotes, ScriptText::Caption) + ", " +
                         q(quotes, ScriptText::Address) + "))"};
    // Six option lines, counting the empty one, and one line for each of the three nodes. The next
    // checks index into the tail and rely on this count.
    ASSERT_EQ(blocks.tail.size(), 9u);
    EXPECT_EQ(blocks.tail[1], tail[0]);
    EXPECT_TRUE(Lines(blocks.tail.end() - 3, blocks.tail.end()) == Lines(tail.begin() + 1, tail.end()));

    test::TempDir out;
    ProjectSettings settings;
    settings.options = options;
    ASSERT_EQ(BuildOutput(tree, settings, out.path()), BuildStatus::Built);
    EXPECT_TRUE(test::ReadRaw(out.file("Ramulet.js")) == script);
    EXPECT_TRUE(test::ReadRaw(out.file("Ramuletmap.html")) == GenerateSiteMap(tree, settings));
}

TEST(Generator, EmptyTreeBuildsNothing)
{
    test::TempDir out;
    // An empty project is reported by the status and not by an exception, and the folder stays as
    // it was.
    EXPECT_EQ(BuildOutput(NodeTree{}, {}, out.path()), BuildStatus::EmptyTree);
    EXPECT_TRUE(out.entries().empty());
}

// Joins the writer's own error text with the sentence that tells the user the earlier output is
// still there. Each failing build below must give exactly this.
std::string Kept(const std::string& path, const std::string& reason)
{
    return "Cannot create file " + path + ": " + reason + ". " + std::string(kPreviousOutputKept);
}

/// A previous pair in `dir`, as a build of another project left it.
void WritePreviousPair(const std::string& dir)
{
    // Contents no generator would produce, so a file that was replaced cannot be taken for the
    // previous one.
    test::WriteRaw(dir + "/Ramulet.js", "previous script\r\n");
    test::WriteRaw(dir + "/Ramuletstyle.css", "previous sheet\r\n");
}

void ExpectPreviousPair(const std::string& dir)
{
    EXPECT_EQ(test::ReadRaw(dir + "/Ramulet.js"), "previous script\r\n");
    EXPECT_EQ(test::ReadRaw(dir + "/Ramuletstyle.css"), "previous sheet\r\n");
}

TEST(Generator, AFailedBuildKeepsThePreviousPair)
{
    const NodeTree tree = MakeTree({{0, "R"}});
    test::TempDir dir;
    const std::string missing = dir.file("out");
    // Script and style sheet would both fail in a missing folder; the expected text names the
    // script, so that is the failure that must be reported.
    EXPECT_EQ(test::ErrorText([&] { BuildOutput(tree, {}, missing); }), Kept(missing + "/Ramulet.js", "No such file or directory"));
    EXPECT_FALSE(std::filesystem::exists(missing)) << "the out folder is never created";

    // The style sheet cannot be replaced: the script, though complete, is not put in place.
    const std::string blocked = dir.file("css-blocked");
    std::filesystem::create_directory(blocked);
    test::WriteRaw(blocked + "/Ramulet.js", "previous script\r\n");
    // A folder under the style sheet's name makes replacing it fail, while the script beside it
    // could be written.
    std::filesystem::create_directory(blocked + "/Ramuletstyle.css");
    EXPECT_EQ(test::ErrorText([&] { BuildOutput(tree, {}, blocked); }), Kept(blocked + "/Ramuletstyle.css", "Is a directory"));
    EXPECT_EQ(test::ReadRaw(blocked + "/Ramulet.js"), "previous script\r\n");
    // Ramuletmap.html is missing from the list on purpose: a site map from the failed build must
    // not appear either.
    EXPECT_EQ(test::Entries(blocked), (Lines{"Ramulet.js", "Ramuletstyle.css"}));

    // A read-only out folder, or a read-only style sheet: nothing changes, nothing is left behind.
    const std::string readonly = dir.file("readonly");
    std::filesystem::create_directory(readonly);
    // The pair has to be in place before the folder becomes read-only, as it could not be created
    // afterwards.
    WritePreviousPair(readonly);
    ::chmod(readonly.c_str(), 0555);
    EXPECT_EQ(test::ErrorText([&] { BuildOutput(tree, {}, readonly); }), Kept(readonly + "/Ramulet.js", "Permission denied"));
    ExpectPreviousPair(readonly);
    EXPECT_EQ(test::Entries(readonly), (Lines{"Ramulet.js", "Ramuletstyle.css"}));
    ::chmod(readonly.c_str(), 0755);
    ::chmod((readonly + "/Ramuletstyle.css").c_str(), 0444);
    // The folder is writable again and just the sheet is refused, so a build that put its script
    // in place before checking the sheet would be caught by ExpectPreviousPair.
    EXPECT_EQ(test::ErrorText([&] { BuildOutput(tree, {}, readonly); }), Kept(readonly + "/Ramuletstyle.css", "Permission denied"));
    ExpectPreviousPair(readonly);
    EXPECT_EQ(test::Entries(readonly), (Lines{"Ramulet.js", "Ramuletstyle.css"}));
}

/// A project whose script is about `bytes` long.
NodeTree TreeOfSize(std::size_t bytes)
{
    std::vector<Item> items{{0, "Root"}};
    // Counts 150 bytes for each item, an estimate of its line in the script, so 300 << 10 gives
    // 2048 items below the root.
    for (std::size_t size = 0; size < bytes; size += 150)
        items.push_back({1, "A caption of some length for " + std::to_string(size), true, "page.html"});
    return MakeTree(items);
}

// A full disk during the build: a small tmpfs, which only the superuser can mount.
TEST(Generator, AFullDiskKeepsThePreviousPair)
{
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
    test::TempDir dir;
    const std::string disk = dir.file("disk");
    std::filesystem::create_directory(disk);
    if (::mount("dendrix-test", disk.c_str(), "tmpfs", 0, "size=1m") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    // Destroyed before dir, being declared later, so the disk is unmounted before the scratch
    // folder is removed.
    struct Unmount {
        std::string path;
        ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
    } unmount{disk};

    WritePreviousPair(disk);
    // A script of about 2 MiB on a disk of 1 MiB cannot be completed.
    EXPECT_EQ(test::ErrorText([&] { BuildOutput(TreeOfSize(2 << 20), {}, disk); }), Kept(disk + "/Ramulet.js", "No space left on device"));
    ExpectPreviousPair(disk);
    EXPECT_EQ(test::Entries(disk), (Lines{"Ramulet.js", "Ramuletstyle.css"}));

    // Room for the script and the site map, written side by side, but not for the style sheet
    // written after them.
    const NodeTree fits = TreeOfSize(300 << 10);
    struct statvfs disk_;
    ASSERT_EQ(::statvfs(disk.c_str(), &disk_), 0);
    const std::size_t page = disk_.f_bsize;
    // Rounds up, because tmpfs gives out whole pages: with pages of 4096 bytes, a file of 4097
    // takes two.
    auto pages = [page](std::size_t bytes) { return (bytes + page - 1) / page; };
    const std::size_t needed = pages(GenerateScript(fits, {}).size()) + pages(GenerateSiteMap(fits, {}).size());
    // Both numbers are unsigned. Without this check a disk too small for the two files would turn
    // the subtraction below into a huge filler size.
    ASSERT_GT(disk_.f_bavail, needed);
    // Leaves just the pages needed for script and site map, so the first page of the style sheet
    // is one too many. The space is measured after the previous pair was written, so that pair is
    // already accounted for.
    test::WriteRaw(disk + "/filler", std::string((disk_.f_bavail - needed) * page, 'x'));
    EXPECT_EQ(test::ErrorText([&] { BuildOutput(fits, {}, disk); }), Kept(disk + "/Ramuletstyle.css", "No space left on device"));
    ExpectPreviousPair(disk);
    EXPECT_EQ(test::Entries(disk), (Lines{"Ramulet.js", "Ramuletstyle.css", "filler"}));
}

// A build killed at any moment leaves each file whole: the previous one or the new one, and
// the new style sheet only beside the new script. The next build removes what the killed
// ones left behind.
TEST(Generator, KilledBuildsLeaveWholeFiles)
{
    test::TempDir dir;
    const std::string out = dir.path();
    WritePreviousPair(out);
    // About 6 MiB, so that a build takes long enough for many of the kills to hit it at work.
    const NodeTree tree = TreeOfSize(6 << 20);
    ProjectSettings settings;
    settings.style.BackColor = 0x123456;
    // Made once in the parent, so that each round compares the files with a complete result that
    // no kill can touch.
    const std::string script = GenerateScript(tree, settings.options);
    const std::string sheet = GenerateStyleSheet(settings.style);
    std::mt19937 random(7);
    int whole = 0;
    for (int round = 0; round < 12; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Builds without pause until it is killed, so the child does not return into the test
            // and run the parent's cleanup.
            for (;;) BuildOutput(tree, settings, out);
        }
        ::usleep(5000 + random() % 60000);
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        // Read after the child was reaped, so both files are at rest.
        const std::string gotScript = test::ReadRaw(out + "/Ramulet.js");
        const std::string gotSheet = test::ReadRaw(out + "/Ramuletstyle.css");
        ASSERT_TRUE(gotScript == "previous script\r\n" || gotScript == script) << "round " << round;
        ASSERT_TRUE(gotSheet == "previous sheet\r\n" || gotSheet == sheet) << "round " << round;
        // The script is put in place before the sheet. A kill between the two leaves the new
        // script with the old sheet, which is allowed; a new sheet beside the old script is not.
        if (gotSheet == sheet) {
            EXPECT_EQ(gotScript, script) << "round " << round;
        }
        // Once a round has put the new script in place the old one does not come back, so this
        // counts the rounds up to the first completed replacement.
        if (gotScript != script) ++whole;
    }
    // Printed and not checked, because where the kills land depends on the speed of the machine
    // even with a fixed seed.
    std::cout << whole << " of 12 kills left the previous script\n";
    BuildOutput(tree, settings, out);
    EXPECT_EQ(test::Entries(out), (Lines{"Ramulet.js", "Ramuletmap.html", "Ramuletstyle.css"})) << "stale temporaries removed";
}

}  // namespace
}  // namespace dendrix
