#pragma once

#include <string_view>

namespace dendrix {

// What a text field of a project may hold. The project file is line-based and reads its tree
// section by indentation, so the writer refuses what would read back differently and the
// editor's typing filter removes it as it is typed.

/// A byte no field can carry: CR and LF would end its line, NUL would end the text.
constexpr bool IsLineBreakOrNul(char c)
{
    return c == '\r' || c == '\n' || c == '\0';
}

/// A byte that, at the start of a caption, the tree section reads as one level of depth.
constexpr bool IsIndentation(char c)
{
    return c == ' ' || c == '\t';
}

bool HasLineBreakOrNul(std::string_view text);

/// True when the caption begins with a blank or TAB.
bool HasLeadingIndentation(std::string_view caption);

}  // namespace dendrix
