/*
 * Copies each view LineScanner yields into an owned string, so the result outlives text.
 */
#include "line_reader.h"

namespace dendrix {

std::vector<std::string> ReadLines(std::string_view text)
{
    std::vector<std::string> lines;
    LineScanner scanner(text);
    std::string_view line;
    while (scanner.next(line)) lines.emplace_back(line);
    return lines;
}

}  // namespace dendrix
