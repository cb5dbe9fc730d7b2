#pragma once

#include <QString>

namespace dendrix::ui {

/// The core's field rules (field_rules.h) applied to what is typed or pasted into an edit box:
/// a character is removed exactly when its byte would be. Working on the QString keeps every
/// other character, and the cursor position, as the user has them.
QString CleanFieldText(const QString& text);
QString CleanCaptionText(const QString& text);

}  // namespace dendrix::ui
