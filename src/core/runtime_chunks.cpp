/*
 * Splits the runtime chunks into lines on first use and returns references to the cached lists.
 */
#include "runtime_chunks.h"

#include <array>

namespace dendrix {

namespace {

std::vector<std::string_view> SplitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    for (;;) {
        const auto end = text.find('\n');
        // The rest after the last line feed counts too: "a\n" gives "a" and "".
        lines.push_back(text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

}  // namespace

const std::vector<std::string_view>& RuntimeChunkLines(int chunk)
{
    static const std::array<std::vector<std::string_view>, 5> chunks = {
        std::vector<std::string_view>{}, SplitLines(RuntimeChunkText(1)), SplitLines(RuntimeChunkText(2)),
        SplitLines(RuntimeChunkText(3)), SplitLines(RuntimeChunkText(4))};
    // Slot 0 stays empty and answers any number outside 1 to 4.
    return chunks[chunk >= 1 && chunk <= 4 ? chunk : 0];
}

}  // namespace dendrix
