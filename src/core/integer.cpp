#include "integer.h"

#include "errors.h"

#include <string>

namespace dendrix {

namespace {

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

bool TryParseInteger(std::string_view text, std::int32_t& value)
{
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && text[i] == ' ') ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';

    const bool hex = (i < n && text[i] == '$') ||
                     (i + 1 < n && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X'));
    if (hex) {
        i += text[i] == '$' ? 1 : 2;
        const std::size_t digits = n - i;
        if (digits < 1 || digits > 8) return false;
        std::uint32_t bits = 0;
        for (; i < n; ++i) {
            const int d = HexDigit(text[i]);
            if (d < 0) return false;
            bits = bits << 4 | static_cast<std::uint32_t>(d);
        }
        // Two's complement in unsigned arithmetic, so that "-$80000000" cannot overflow.
        if (negative) bits = 0u - bits;
        value = static_cast<std::int32_t>(bits);
        return true;
    }

    if (i == n) return false;
    const std::uint64_t limit = negative ? 2147483648u : 2147483647u;
    std::uint64_t magnitude = 0;
    for (; i < n; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return false;
        magnitude = magnitude * 10 + static_cast<std::uint64_t>(c - '0');
        if (magnitude > limit) return false;
    }
    value = static_cast<std::int32_t>(negative ? 0u - static_cast<std::uint32_t>(magnitude)
                                               : static_cast<std::uint32_t>(magnitude));
    return true;
}

std::int32_t ParseInteger(std::string_view text)
{
    std::int32_t value = 0;
    if (!TryParseInteger(text, value))
        throw Error("'" + std::string(text) + "' is not a valid integer value");
    return value;
}

}  // namespace dendrix
