#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dendrix {

/// Splits text into lines: CR LF, a lone LF and a lone CR each end a line; a NUL ends the
/// text. A line end at the very end does not start one more, empty line. Lines are whole,
/// whatever their length.
std::vector<std::string> ReadLines(std::string_view text);

}  // namespace dendrix
