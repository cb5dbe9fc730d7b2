#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace dendrix {

/// Finds line ends (CR or LF) and NULs 64 bytes at a time: the compares for one block serve
/// every short line in it, which is most of what reading a large project file costs.
class LineEndFinder {
public:
    /// Forgets the block in hand; needed whenever the bytes under it move or change.
    void reset() { len_ = 0; }

    /// The first CR, LF or NUL in [from, end), or end.
    const char* find(const char* from, const char* end)
    {
        for (;;) {
            if (len_ != 0 && from >= base_ && from < base_ + len_) {
                const std::uint64_t m = mask_ & (~std::uint64_t(0) << (from - base_));
                if (m) return base_ + __builtin_ctzll(m);
                from = base_ + len_;
            }
            if (from >= end) return end;
            base_ = from;
            len_ = static_cast<std::size_t>(std::min<std::ptrdiff_t>(64, end - from));
            mask_ = Mask(from, len_);
        }
    }

private:
    static std::uint64_t Mask(const char* p, std::size_t len)
    {
#if defined(__SSE2__)
        if (len == 64) {
            const __m128i cr = _mm_set1_epi8('\r');
            const __m128i lf = _mm_set1_epi8('\n');
            const __m128i nul = _mm_setzero_si128();
            std::uint64_t mask = 0;
            for (int i = 0; i < 4; ++i) {
                const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
                const __m128i ends = _mm_or_si128(_mm_cmpeq_epi8(chunk, cr), _mm_cmpeq_epi8(chunk, lf));
                const auto bits =
                    static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(ends, _mm_cmpeq_epi8(chunk, nul))));
                mask |= std::uint64_t(bits) << (16 * i);
            }
            return mask;
        }
#endif
        std::uint64_t mask = 0;
        for (std::size_t i = 0; i < len; ++i)
            if (p[i] == '\r' || p[i] == '\n' || p[i] == '\0') mask |= std::uint64_t(1) << i;
        return mask;
    }

    const char* base_ = nullptr;  // the block in hand: [base_, base_ + len_), its line ends in mask_
    std::size_t len_ = 0;
    std::uint64_t mask_ = 0;
};

/// Walks text line by line without copying: CR LF, a lone LF and a lone CR each end a line;
/// a NUL ends the text. A line end at the very end does not start one more, empty line.
/// Lines are whole, whatever their length. The views point into the scanned text.
class LineScanner {
public:
    explicit LineScanner(std::string_view text) : pos_(text.data()), end_(text.data() + text.size()) {}

    /// Stores the next line in `line` and returns true, or returns false at the end.
    bool next(std::string_view& line)
    {
        if (atEnd()) return false;
        const char* p = finder_.find(pos_, end_);
        line = std::string_view(pos_, static_cast<std::size_t>(p - pos_));
        if (p != end_) {
            if (*p == '\0') {
                end_ = p;  // found on the way, like every other line end
            } else {
                if (*p == '\r' && p + 1 != end_ && p[1] == '\n') ++p;
                ++p;
            }
        }
        pos_ = p;
        return true;
    }

    bool atEnd()
    {
        if (pos_ != end_ && *pos_ == '\0') end_ = pos_;
        return pos_ == end_;
    }

private:
    const char* pos_;
    const char* end_;
    LineEndFinder finder_;
};

/// Splits text into lines by the rules of LineScanner.
std::vector<std::string> ReadLines(std::string_view text);

}  // namespace dendrix
