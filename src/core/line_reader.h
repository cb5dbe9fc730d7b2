#pragma once

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace dendrix {

/// Walks text line by line without copying: CR LF, a lone LF and a lone CR each end a line;
/// a NUL ends the text. A line end at the very end does not start one more, empty line.
/// Lines are whole, whatever their length. The views point into the scanned text.
class LineScanner {
public:
    explicit LineScanner(std::string_view text)
        : pos_(text.data()),
          end_(text.data() + text.size())
    {
        if (const void* nul = std::memchr(pos_, '\0', text.size())) end_ = static_cast<const char*>(nul);
    }

    /// Stores the next line in `line` and returns true, or returns false at the end.
    bool next(std::string_view& line)
    {
        if (pos_ == end_) return false;
        const char* p = pos_;
        // Scan for either line-end byte; both are rare, so a plain loop is fast enough and
        // avoids two memchr passes over long lines.
        while (p != end_ && *p != '\n' && *p != '\r') ++p;
        line = std::string_view(pos_, static_cast<std::size_t>(p - pos_));
        if (p != end_) {
            if (*p == '\r' && p + 1 != end_ && p[1] == '\n') ++p;
            ++p;
        }
        pos_ = p;
        return true;
    }

    bool atEnd() const { return pos_ == end_; }

private:
    const char* pos_;
    const char* end_;
};

/// Splits text into lines by the rules of LineScanner.
std::vector<std::string> ReadLines(std::string_view text);

}  // namespace dendrix
