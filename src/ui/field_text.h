#pragma once

#include <QString>

#include <optional>
#include <string_view>

namespace dendrix::ui {

/// What a typed or pasted text may carry into a node or a project: the project file is
/// line-based and reads its tree section by indentation, so CR, LF and NUL never survive a
/// save, and a caption's leading blanks and TABs would be read back as depth.
QString CleanFieldText(const QString& text);
QString CleanCaptionText(const QString& text);

/// A decimal integer (optional sign, digits, nothing else) that fits 32 bits; nullopt otherwise.
std::optional<int> ParseDecimal(std::string_view text);

}  // namespace dendrix::ui
