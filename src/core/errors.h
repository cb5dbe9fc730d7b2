#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace dendrix {

/// An unforeseen failure, carrying the exact text the error box shows
/// (e.g. "Cannot create file /home/a/x.dnx").
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message) : std::runtime_error(message) {}
};

/// The text the error box shows for a message: a full stop is appended when the last
/// character sorts after ".".
inline std::string ErrorBoxText(std::string message)
{
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') message += '.';
    return message;
}

/// A text as a message may quote it: at most 60 bytes, cut before a UTF-8 character rather
/// than inside one and marked "..." when cut, line breaks and NULs shown as "?". A whole
/// line of a hostile file would make a message no one can read and a box slow to show.
inline std::string Excerpt(std::string_view text)
{
    constexpr std::size_t kMax = 60;
    std::size_t length = text.size();
    if (length > kMax) {
        length = kMax;
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
    }
    std::string shown(text.substr(0, length));
    for (char& c : shown)
        if (c == '\r' || c == '\n' || c == '\0') c = '?';
    if (length < text.size()) shown += "...";
    return shown;
}

}  // namespace dendrix
