/*
 * Checks that InstallQtTranslation changes the texts Qt supplies for its own dialogs. The helpers
 * build a new dialog at each call and read its labels without showing it, so the result reflects
 * the translation installed at that moment. That translation is shared by the whole process, so
 * cleanup takes it out after each test.
 */
#include "qt_translations.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

using namespace dendrix::ui;

namespace {

// Without the access key's "&", which some platform themes add and others do not.
QString Plain(QString text)
{
    // Works on its own copy: "&Cancel" comes back as "Cancel", so the comparisons hold on either
    // kind of theme.
    return text.remove(QLatin1Char('&'));
}

QString CancelText()
{
    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    return Plain(box.button(QDialogButtonBox::Cancel)->text());
}

QString MessageBoxCancelText()
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("t"), QStringLiteral("q"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    return Plain(box.button(QMessageBox::Cancel)->text());
}

/// The labels of Qt's own file dialog (the one shown where the desktop offers none).
QStringList FileDialogLabels()
{
    QFileDialog dialog;
    // Makes Qt build its own widgets, without which there may be no labels to find.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    QStringList texts;
    for (const char* name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"}) {
        auto* label = dialog.findChild<QLabel*>(QLatin1String(name));
        // A label that is not found leaves a marker such as "(no lookInLabel)", which keeps the
        // list at three entries and names the gap.
        texts << (label ? label->text() : QStringLiteral("(no %1)").arg(QLatin1String(name)));
    }
    return texts;
}

}  // namespace

class QtTranslationsTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // Runs before each test and data row, and skips it when there is no German file to load.
        if (!QFile::exists(QtTranslationsFolder() + QStringLiteral("/qtbase_de.qm")))
            QSKIP(qPrintable(QStringLiteral("Qt's German translation is not installed in %1 "
                                            "(Debian: qt6-translations-l10n)")
                                 .arg(QtTranslationsFolder())));
    }
    void cleanup() { InstallQtTranslation(QString()); }

    void germanDialogs()
    {
        // Read before anything is installed, as the baseline for the German labels.
        const QStringList english = FileDialogLabels();
        QCOMPARE(CancelText(), QStringLiteral("Cancel"));

        QVERIFY(InstallQtTranslation(QStringLiteral("de")));
        QCOMPARE(CancelText(), QStringLiteral("Abbrechen"));
        QCOMPARE(MessageBoxCancelText(), QStringLiteral("Abbrechen"));
        const QStringList german = FileDialogLabels();
        // Has to hold before the loop indexes both lists together.
        QCOMPARE(german.size(), english.size());
        for (int i = 0; i < german.size(); ++i) {
            QVERIFY2(!german[i].startsWith(QStringLiteral("(no ")), qPrintable(german[i]));
            QVERIFY2(german[i] != english[i], qPrintable(german[i]));
        }
        // Differing from English is not enough; one label must contain the German word for file.
        QVERIFY2(german.join(' ').contains(QStringLiteral("Datei")), qPrintable(german.join('|')));
    }

    void localeNames_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("loads");
        QTest::newRow("region falls back to language") << "de_AT" << true;
        QTest::newRow("dash as in BCP 47") << "de-DE" << true;
        QTest::newRow("unknown") << "xx" << false;
        QTest::newRow("empty") << "" << false;
        // Must be refused as a locale name, though it ends in the base name of the German file.
        QTest::newRow("path") << "../translations/qtbase_de" << false;
    }
    void localeNames()
    {
        QFETCH(QString, locale);
        QFETCH(bool, loads);
        // German first, so that a failed load shows whether it went back to English.
        QVERIFY(InstallQtTranslation(QStringLiteral("de")));
        QCOMPARE(InstallQtTranslation(locale), loads);
        // "de-DE" loads and keeps "Abbrechen"; "xx" fails and must give "Cancel", so a failed load
        // also drops the German installed above.
        QCOMPARE(CancelText(), loads ? QStringLiteral("Abbrechen") : QStringLiteral("Cancel"));
    }
};

QTEST_MAIN(QtTranslationsTest)
#include "qt_translations_test.moc"
