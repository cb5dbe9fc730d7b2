/*
 * Applies the header's one-byte tests to a whole text or to its first byte.
 */
#include "field_rules.h"

#include <algorithm>

namespace dendrix {

bool HasLineBreakOrNul(std::string_view text)
{
    return std::any_of(text.begin(), text.end(), IsLineBreakOrNul);
}

bool HasLeadingIndentation(std::string_view caption)
{
    // front() of an empty view is undefined, so emptiness is tested first.
    return !caption.empty() && IsIndentation(caption.front());
}

}  // namespace dendrix
