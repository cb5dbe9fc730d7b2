#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dendrix {

/// The text of template chunk 1..4 of the tree script runtime, lines separated by LF, with
/// no line end after the last line (empty for any other number). Cut by the build from
/// resources/runtime/Ramulet.js at its four "//#generated" blocks and compiled in.
std::string_view RuntimeChunkText(int chunk);

/// The lines of template chunk 1..4, in order. A chunk beginning with an empty line has an
/// empty first entry.
const std::vector<std::string_view>& RuntimeChunkLines(int chunk);

}  // namespace dendrix
