#include "line_reader.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <random>

namespace dendrix {
namespace {

struct LineCase {
    const char* name;
    std::string text;
    std::vector<std::string> lines;
};

void PrintTo(const LineCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReadLinesTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(ReadLinesTest, SplitsAsSpecified)
{
    EXPECT_EQ(ReadLines(GetParam().text), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadLinesTest,
    ::testing::Values(LineCase{"Empty", "", {}}, LineCase{"NoFinalEnd", "a\r\nb", {"a", "b"}},
                      LineCase{"FinalEndAddsNoLine", "a\r\nb\r\n", {"a", "b"}},
                      LineCase{"OnlyLineEnd", "\r\n", {""}},
                      LineCase{"LoneLfAndCr", "a\nb\rc", {"a", "b", "c"}},
                      LineCase{"CrCrIsTwoEnds", "a\r\r\nb", {"a", "", "b"}},
                      LineCase{"LfCrIsTwoEnds", "a\n\rb", {"a", "", "b"}},
                      LineCase{"EmptyLinesKept", "\n\n\nx", {"", "", "", "x"}},
                      LineCase{"NulEndsText", std::string("a\r\nb\0c\r\nd", 9), {"a", "b"}},
                      LineCase{"NulFirst", std::string("\0abc", 4), {}},
                      LineCase{"HighBytesKept", "\xE9t\xE9\r\n\xC3\xA9", {"\xE9t\xE9", "\xC3\xA9"}}),
    [](const auto& info) { return info.param.name; });

TEST(ReadLines, LongLinesStayWhole)
{
    const std::string longLine(100000, 'x');
    const auto lines = ReadLines(longLine + "\r\n" + longLine + "y");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], longLine);
    EXPECT_EQ(lines[1], longLine + "y");
}

/// The line rules spelt out one byte at a time, to hold the block-wise scanner against.
std::vector<std::string> PlainLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string line;
    bool open = false;  // a line has begun that no line end has closed
    for (std::size_t i = 0; i < text.size() && text[i] != '\0'; ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            lines.push_back(line);
            line.clear();
            open = false;
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            line += text[i];
            open = true;
        }
    }
    if (open) lines.push_back(line);
    return lines;
}

// The scanner compares 64 bytes at a time: wherever a CR LF, a NUL or a long line meets the
// edge of such a block, it must split exactly as the rules say.
TEST(ReadLines, BlockEdgesSplitLikeTheRules)
{
    std::mt19937 rng(7);
    const char alphabet[] = {'a', 'b', '\r', '\n', '\r', '\n', '\0', 'x'};
    for (int round = 0; round < 2000; ++round) {
        std::string text(rng() % 300, 'a');
        for (char& c : text) c = alphabet[rng() % (round % 3 == 0 ? 8 : 7)];
        if (round % 10 == 0) text += std::string(rng() % 100, 'L') + "\r";
        ASSERT_EQ(ReadLines(text), PlainLines(text)) << "round " << round;
    }
}

}  // namespace
}  // namespace dendrix
