#include "prompts.h"

namespace dendrix::ui {

namespace {
QString& TitleStorage()
{
    static QString title = QStringLiteral("Dendrix");
    return title;
}
}  // namespace

void SetApplicationTitle(const QString& title) { TitleStorage() = title; }
QString ApplicationTitle() { return TitleStorage(); }

QString ErrorBoxText(const QString& message)
{
    if (!message.isEmpty() && message.back() > QLatin1Char('.')) return message + QLatin1Char('.');
    return message;
}

}  // namespace dendrix::ui
