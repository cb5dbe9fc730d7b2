#include "field_text.h"

#include <limits>

namespace dendrix::ui {

QString CleanFieldText(const QString& text)
{
    QString out = text;
    out.removeIf([](QChar c) { return c == u'\r' || c == u'\n' || c == u'\0'; });
    return out;
}

QString CleanCaptionText(const QString& text)
{
    QString out = CleanFieldText(text);
    qsizetype lead = 0;
    while (lead < out.size() && (out[lead] == u' ' || out[lead] == u'\t')) ++lead;
    out.remove(0, lead);
    return out;
}

std::optional<int> ParseDecimal(std::string_view text)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    if (i == text.size()) return std::nullopt;
    long long value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        if (value > static_cast<long long>(std::numeric_limits<int>::max()) + 1) return std::nullopt;
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(value);
}

}  // namespace dendrix::ui
