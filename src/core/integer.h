#pragma once

#include <cstdint>
#include <string_view>

namespace dendrix {

/// Reads a 32-bit integer the way the project file and the property panel expect: optional
/// leading blanks (not TABs), an optional sign, then either decimal digits whose value fits
/// 32 signed bits, or "$" / "0x" / "0X" and one to eight hexadecimal digits taken as a 32-bit
/// two's complement value. Nothing may follow. Returns false for anything else.
bool TryParseInteger(std::string_view text, std::int32_t& value);

/// TryParseInteger, throwing Error("'<text>' is not a valid integer value") on failure.
std::int32_t ParseInteger(std::string_view text);

}  // namespace dendrix
