#pragma once

#include <string>
#include <string_view>

namespace dendrix {

// Byte tests and case folding for the ASCII letters only: texts are byte strings in any
// encoding, and the C library's versions follow the locale.

constexpr bool IsAsciiAlpha(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

constexpr bool IsAsciiAlnum(char c)
{
    return IsAsciiAlpha(c) || (c >= '0' && c <= '9');
}

constexpr char AsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

/// `text` with its ASCII letters in lower case, every other byte as it is.
inline std::string AsciiFolded(std::string_view text)
{
    std::string out(text);
    for (char& c : out) c = AsciiLower(c);
    return out;
}

}  // namespace dendrix
