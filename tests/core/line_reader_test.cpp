#include "line_reader.h"

#include <gtest/gtest.h>

namespace dendrix {
namespace {

struct LineCase {
    const char* name;
    std::string text;
    std::vector<std::string> lines;
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class ReadLinesTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(ReadLinesTest, SplitsAsSpecified)
{
    EXPECT_EQ(ReadLines(GetParam().text), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadLinesTest,
    ::testing::Values(
        LineCase{"Empty", "", {}},
        LineCase{"NoFinalEnd", "a\r\nb", {"a", "b"}},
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

}  // namespace
}  // namespace dendrix
