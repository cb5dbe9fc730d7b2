#pragma once

#include <stdexcept>
#include <string>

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

}  // namespace dendrix
