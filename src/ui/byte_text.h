#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace dendrix::ui {

/// The one conversion between the core's byte texts and the widgets' QStrings.
/// Valid UTF-8 decodes as such; every byte that is not part of valid UTF-8 becomes the
/// lone surrogate U+DC00+byte (U+DC80..U+DCFF), which FromQt turns back into the same byte. So
/// FromQt(ToQt(b)) == b for every byte string b.
QString ToQt(std::string_view bytes);
std::string FromQt(const QString& text);

}  // namespace dendrix::ui
