#include "line_reader.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>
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

std::vector<std::string> ScanFile(const std::string& path, std::size_t chunk, bool askAtEnd)
{
    const int fd = ::open(path.c_str(), O_RDONLY);
    FileLineScanner scanner(fd, path, chunk);
    std::vector<std::string> lines;
    std::string_view line;
    while ((!askAtEnd || !scanner.atEnd()) && scanner.next(line)) lines.emplace_back(line);
    EXPECT_TRUE(scanner.atEnd());
    ::close(fd);
    return lines;
}

// Reading a file in small chunks must split exactly as reading it whole, wherever a CR LF,
// a NUL or a long line meets a chunk boundary.
TEST(FileLineScanner, ChunksSplitLikeTheWholeText)
{
    test::TempDir dir;
    const std::string path = dir.file("t");
    std::mt19937 rng(7);
    const char alphabet[] = {'a', 'b', '\r', '\n', '\r', '\n', '\0', 'x'};
    for (int round = 0; round < 300; ++round) {
        std::string text(rng() % 60, 'a');
        for (char& c : text) c = alphabet[rng() % (round % 3 == 0 ? 8 : 7)];
        if (round % 10 == 0) text += std::string(rng() % 100, 'L') + "\r";
        test::WriteRaw(path, text);
        const auto whole = ReadLines(text);
        for (std::size_t chunk : {2u, 3u, 5u, 16u, 64u}) {
            ASSERT_EQ(ScanFile(path, chunk, round % 2 == 0), whole)
                << "round " << round << " chunk " << chunk;
        }
    }
}

}  // namespace
}  // namespace dendrix
