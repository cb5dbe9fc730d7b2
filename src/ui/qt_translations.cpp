#include "qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

#include <algorithm>

namespace dendrix::ui {

QString QtTranslationsFolder()
{
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

bool InstallQtTranslation(const QString& locale)
{
    static QPointer<QTranslator> installed;
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
    }
    // The name comes from a text file: it must not reach outside the folder.
    QString name = locale;
    name.replace(QLatin1Char('-'), QLatin1Char('_'));
    const bool plain = std::all_of(name.cbegin(), name.cend(), [](QChar c) {
        return (c.isLetterOrNumber() && c.unicode() < 128) || c == QLatin1Char('_');
    });
    if (name.isEmpty() || !plain) return false;
    auto* translator = new QTranslator(QCoreApplication::instance());
    // load() falls back from "qtbase_de_AT" to "qtbase_de" by itself.
    if (!translator->load(QStringLiteral("qtbase_") + name, QtTranslationsFolder())) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
    return true;
}

}  // namespace dendrix::ui
