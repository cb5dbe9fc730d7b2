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

/// How much of a text the editor shows: Qt lays a text out whole before it draws any of it,
/// and megabytes of one line keep it busy for seconds. A few thousand characters fill any
/// screen; the document and the file keep the whole text.
inline constexpr qsizetype kShownTextLimit = 4000;
/// How much of a text an edit field takes: enough for any link or caption a person types,
/// and still laid out in a few milliseconds. Past it a field shows the text cut, read-only.
inline constexpr qsizetype kEditableTextLimit = qsizetype(1) << 16;

/// ToQt for showing: a text longer than `limit` UTF-16 units is cut there (never inside a
/// surrogate pair) and ends in "…", and only the bytes that the cut text needs are decoded.
/// `cut`, when given, tells whether the text was cut.
QString ToQtShown(std::string_view bytes, qsizetype limit = kShownTextLimit, bool* cut = nullptr);
/// The same cut for a text that is a QString already.
QString ShownText(QString text, qsizetype limit = kShownTextLimit, bool* cut = nullptr);
/// The number of characters (code points, each byte of invalid UTF-8 counted as one) of a text.
std::size_t CharacterCount(std::string_view bytes);

}  // namespace dendrix::ui
