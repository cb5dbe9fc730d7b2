#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dendrix {

/// The line-indexed language file, read byte for byte with the shared line rules.
class LanguageFile {
public:
    /// Throws Error("Cannot open file <path>") when the file cannot be read.
    static LanguageFile Load(const std::string& path);
    static LanguageFile FromText(std::string_view text);

    /// Line i (from 0). A line past the end is an error, never an empty text:
    /// throws Error("List index out of bounds (<i>)").
    const std::string& line(int i) const;
    int count() const { return static_cast<int>(lines_.size()); }

private:
    std::vector<std::string> lines_;
};

}  // namespace dendrix
