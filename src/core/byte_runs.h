#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace dendrix {

/// The bytes a text writer replaces; all others go out as they are, a block at a time, so the
/// blocks are searched for a member of the set before byte by byte.
template <char... Bytes>
struct ByteSet {
    static bool has(char c) { return ((c == Bytes) || ...); }
    /// True when one of the eight bytes at p is in the set.
    static bool in8(const char* p)
    {
        constexpr std::uint64_t ones = 0x0101010101010101u, highs = 0x8080808080808080u;
        auto zeroByte = [](std::uint64_t v) { return (v - ones) & ~v & highs; };
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        return (zeroByte(w ^ (ones * static_cast<unsigned char>(Bytes))) | ...) != 0;
    }
#if defined(__SSE2__)
    /// True when one of the sixteen bytes at p is in the set.
    static bool in16(const char* p)
    {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        return _mm_movemask_epi8((_mm_cmpeq_epi8(v, _mm_set1_epi8(Bytes)) | ...)) != 0;
    }
#endif
};

inline char* PutBytes(char* to, std::string_view bytes)
{
    std::memcpy(to, bytes.data(), bytes.size());
    return to + bytes.size();
}

}  // namespace dendrix
