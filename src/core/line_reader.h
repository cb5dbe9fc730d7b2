#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace dendrix {

/// The first CR or LF in [p, end), or end.
inline const char* FindLineEnd(const char* p, const char* end)
{
#if defined(__SSE2__)
    // Sixteen bytes at a time: project files are large and their lines short, so this loop
    // is most of what reading a line costs.
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    while (end - p >= 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const int mask =
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(chunk, cr), _mm_cmpeq_epi8(chunk, lf)));
        if (mask != 0) return p + __builtin_ctz(static_cast<unsigned>(mask));
        p += 16;
    }
#endif
    while (p != end && *p != '\n' && *p != '\r') ++p;
    return p;
}

/// Walks text line by line without copying: CR LF, a lone LF and a lone CR each end a line;
/// a NUL ends the text. A line end at the very end does not start one more, empty line.
/// Lines are whole, whatever their length. The views point into the scanned text.
class LineScanner {
public:
    explicit LineScanner(std::string_view text) : pos_(text.data()), end_(text.data() + text.size())
    {
        if (const void* nul = std::memchr(pos_, '\0', text.size())) end_ = static_cast<const char*>(nul);
    }

    /// Stores the next line in `line` and returns true, or returns false at the end.
    bool next(std::string_view& line)
    {
        if (pos_ == end_) return false;
        const char* p = FindLineEnd(pos_, end_);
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

/// LineScanner's rules over a file read in chunks, so that a large file is never held whole.
/// A view returned by next() stays valid until the next call to next() or atEnd().
class FileLineScanner {
public:
    /// Reads from `fd`, which stays the caller's; a failing read throws
    /// Error("Cannot open file <path>").
    FileLineScanner(int fd, std::string path, std::size_t chunkSize = std::size_t(1) << 20);

    bool next(std::string_view& line);
    bool atEnd();

private:
    void fill();

    int fd_;
    std::string path_;
    std::vector<char> buffer_;
    std::size_t begin_ = 0;  // the unread bytes are [begin_, end_)
    std::size_t end_ = 0;
    bool eof_ = false;
};

/// Splits text into lines by the rules of LineScanner.
std::vector<std::string> ReadLines(std::string_view text);

}  // namespace dendrix
