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

}  // namespace dendrix
