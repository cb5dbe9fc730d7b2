#include "field_text.h"

#include "field_rules.h"

namespace dendrix::ui {

namespace {

/// Whether the rule holds for the byte an ASCII character stands for; the rules name ASCII
/// bytes only, so no other character is ever removed.
template <class Rule>
bool Matches(QChar c, Rule rule)
{
    return c.unicode() < 0x80 && rule(static_cast<char>(c.unicode()));
}

}  // namespace

QString CleanFieldText(const QString& text)
{
    QString out = text;
    out.removeIf([](QChar c) { return Matches(c, dendrix::IsLineBreakOrNul); });
    return out;
}

QString CleanCaptionText(const QString& text)
{
    QString out = CleanFieldText(text);
    qsizetype lead = 0;
    while (lead < out.size() && Matches(out[lead], dendrix::IsIndentation)) ++lead;
    out.remove(0, lead);
    return out;
}

}  // namespace dendrix::ui
