/*
 * Keeps the application title and adapts the error text function to QString.
 */
#include "prompts.h"

#include "byte_text.h"
#include "errors.h"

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
    // Qualified, because the unqualified name would find this function itself.
    return ToQt(dendrix::ErrorBoxText(FromQt(message)));
}

}  // namespace dendrix::ui
