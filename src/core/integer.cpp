/*
 * Parses signed 32-bit integers from text by hand. ReadSign steps the index past a sign, and
 * ReadDecimalDigits must then consume everything left, so it runs second. The Try functions write
 * value only on success, and ParseInteger turns a false from TryParseInteger into an exception.
 */
#include "integer.h"

#include "errors.h"

#include <string>

namespace dendrix {

namespace {

/// Reads an optional sign at i; true when it is a minus.
bool ReadSign(std::string_view text, std::size_t& i)
{
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) return text[i++] == '-';
    return false;
}

/// Reads the decimal digits from i to the end as a 32-bit signed value of that sign.
bool ReadDecimalDigits(std::string_view text, std::size_t i, bool negative, std::int32_t& value)
{
    const std::size_t n = text.size();
    if (i == n) return false;
    const std::uint64_t limit = negative ? 2147483648u : 2147483647u;
    std::uint64_t magnitude = 0;
    for (; i < n; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return false;
        magnitude = magnitude * 10 + static_cast<std::uint64_t>(c - '0');
        // Tested after each digit, so magnitude stays far below the 64-bit range however long the
        // text is. 2147483648 fails here without a minus and passes with one.
        if (magnitude > limit) return false;
    }
    // Negated as unsigned because 2147483648 has no positive int32_t: 0u - 0x80000000 is
    // 0x80000000 again, which converts to -2147483648.
    value = static_cast<std::int32_t>(negative ? 0u - static_cast<std::uint32_t>(magnitude)
                                               : static_cast<std::uint32_t>(magnitude));
    return true;
}

}  // namespace

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool TryParseInteger(std::string_view text, std::int32_t& value)
{
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && text[i] == ' ') ++i;
    const bool negative = ReadSign(text, i);

    const bool hex = (i < n && text[i] == '$') ||
                     (i + 1 < n && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X'));
    if (!hex) return ReadDecimalDigits(text, i, negative, value);

    // hex is true only when i < n, so text[i] is readable here.
    i += text[i] == '$' ? 1 : 2;
    const std::size_t digits = n - i;
    // Eight digits fill the 32 bits exactly, so the shifts below lose nothing. Leading zeros count
    // too: $000000001 is refused, while $FFFFFFFF gives -1.
    if (digits < 1 || digits > 8) return false;
    std::uint32_t bits = 0;
    for (; i < n; ++i) {
        const int d = HexDigitValue(text[i]);
        if (d < 0) return false;
        bits = bits << 4 | static_cast<std::uint32_t>(d);
    }
    // Two's complement in unsigned arithmetic, so that "-$80000000" cannot overflow.
    if (negative) bits = 0u - bits;
    value = static_cast<std::int32_t>(bits);
    return true;
}

std::int32_t ParseInteger(std::string_view text)
{
    std::int32_t value = 0;
    if (!TryParseInteger(text, value))
        throw Error("'" + Excerpt(text) + "' is not a valid integer value");
    return value;
}

bool TryParseDecimal(std::string_view text, std::int32_t& value)
{
    std::size_t i = 0;
    const bool negative = ReadSign(text, i);
    return ReadDecimalDigits(text, i, negative, value);
}

bool IsDecimalLiteral(std::string_view text)
{
    std::size_t i = 0;
    ReadSign(text, i);
    // Empty text or a lone sign has no digits and would otherwise pass the loop.
    if (i == text.size()) return false;
    for (; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}

}  // namespace dendrix
