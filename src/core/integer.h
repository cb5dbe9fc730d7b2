#pragma once

#include <cstdint>
#include <string_view>

namespace dendrix {

// The program accepts integer text in three forms, each with its own use:
//  - integer:         TryParseInteger, the numbers of the project file;
//  - decimal:         TryParseDecimal, a list position kept as text in a node's record;
//  - decimal literal: IsDecimalLiteral, a Target the script takes as a number as it stands.

/// Reads an integer: optional leading blanks (not TABs), an optional sign, then either
/// decimal digits whose value fits 32 signed bits, or "$" / "0x" / "0X" and one to eight
/// hexadecimal digits taken as a 32-bit two's complement value. Nothing may follow.
/// Returns false for anything else.
bool TryParseInteger(std::string_view text, std::int32_t& value);

/// TryParseInteger, throwing Error("'<text>' is not a valid integer value") on failure, the
/// text shortened as Excerpt does.
std::int32_t ParseInteger(std::string_view text);

/// Reads a decimal: an optional sign and decimal digits only (no blanks, no hexadecimal),
/// whose value fits 32 signed bits. Returns false for anything else.
bool TryParseDecimal(std::string_view text, std::int32_t& value);

/// True for a decimal literal: an optional sign and one or more decimal digits, of any length.
bool IsDecimalLiteral(std::string_view text);

/// The value of one hexadecimal digit in either case, or -1.
int HexDigitValue(char c);

}  // namespace dendrix
