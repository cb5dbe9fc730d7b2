#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace dendrix {

/// The line-indexed language file, read byte for byte with the shared line rules.
class LanguageFile {
public:
    /// More than any language file holds (some 80 short lines), so that a file linked to
    /// a device or grown by mistake is refused rather than read whole.
    static constexpr std::size_t kMaxSize = std::size_t(1) << 20;

    /// Throws Error("Cannot open file <path>") when the file cannot be read, is not a
    /// regular file or is larger than kMaxSize.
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
