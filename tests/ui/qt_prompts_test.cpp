#include "qt_prompts.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>

using namespace dendrix::ui;

namespace {

// Runs `inspect` on the modal box or dialog that the next call opens, then lets it answer.
void WhenModal(std::function<void(QWidget*)> inspect)
{
    QTimer::singleShot(0, [inspect] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) {
            WhenModal(inspect);
            return;
        }
        inspect(modal);
    });
}

}  // namespace

class QtPromptsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { SetApplicationTitle("Dendrix"); }
    void nameFilters_data();
    void nameFilters();
    void fileDialogs();
    void messageBoxes();
    void answersFromTheRealBoxes();
    void cancelledDialogs();
};

void QtPromptsTest::nameFilters_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("link") << "HTML Files|*.html;*.htm|All Files|*.*"
                          << QStringList{"HTML Files (*.html *.htm)", "All Files (*)"};
    QTest::newRow("project") << "Dendrix Projects (*.dnx)|*.dnx|All Files (*.*)|*.*"
                             << QStringList{"Dendrix Projects (*.dnx)", "All Files (*)"};
    QTest::newRow("odd spacing") << " Pages | *.htm ; ;*.*|" << QStringList{"Pages (*.htm *)"};
    QTest::newRow("empty") << "" << QStringList{};
}

void QtPromptsTest::nameFilters()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, expected);
    QCOMPARE(NameFilters(filter), expected);
}

void QtPromptsTest::fileDialogs()
{
    QTemporaryDir dir;
    FileDialogRequest request{dir.path(), "new_tree.dnx",
                              "Dendrix Projects (*.dnx)|*.dnx|All Files (*.*)|*.*", "dnx", true};
    QFileDialog save;
    ConfigureFileDialog(save, request, true);
    QVERIFY(save.testOption(QFileDialog::DontUseNativeDialog));
    QCOMPARE(save.acceptMode(), QFileDialog::AcceptSave);
    QVERIFY(!save.testOption(QFileDialog::DontConfirmOverwrite));
    QCOMPARE(save.defaultSuffix(), QString("dnx"));
    QCOMPARE(save.nameFilters(), (QStringList{"Dendrix Projects (*.dnx)", "All Files (*)"}));
    QCOMPARE(save.directory().absolutePath(), QDir(dir.path()).absolutePath());

    QFileDialog open;
    request.confirmOverwrite = false;
    ConfigureFileDialog(open, request, false);
    QCOMPARE(open.acceptMode(), QFileDialog::AcceptOpen);
    QCOMPARE(open.fileMode(), QFileDialog::AnyFile);  // a name that does not exist is the caller's to report
    QVERIFY(open.testOption(QFileDialog::DontConfirmOverwrite));

    // The default suffix is on the name before the dialog asks about overwriting, so the
    // question is asked for the file that will really be written.
    QFile existing(dir.path() + "/site.dnx");
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.close();
    QtPrompts prompts;
    QString asked;
    WhenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        QVERIFY(dialog);
        dialog->selectFile("site");
        WhenModal([&](QWidget* question) {
            auto* box = qobject_cast<QMessageBox*>(question);
            QVERIFY(box);
            asked = box->text();
            box->button(QMessageBox::Yes)->click();
        });
        static_cast<QDialog*>(dialog)->accept();
    });
    request.confirmOverwrite = true;
    const std::optional<QString> chosen = prompts.saveFileName(nullptr, request);
    QVERIFY(chosen);
    QCOMPARE(*chosen, QDir(dir.path()).absoluteFilePath("site.dnx"));
    QVERIFY(asked.contains("site.dnx"));
}

void QtPromptsTest::messageBoxes()
{
    QMessageBox error;
    ConfigureMessageBox(error, BoxKind::Error, "Cannot open file /x/y.dnx");
    QCOMPARE(error.icon(), QMessageBox::Critical);
    QCOMPARE(error.windowTitle(), QString("Dendrix"));
    QCOMPARE(error.text(), QString("Cannot open file /x/y.dnx."));
    QCOMPARE(error.standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(error.textFormat(), Qt::PlainText);

    QMessageBox plain;
    ConfigureMessageBox(plain, BoxKind::Message, "Nothing selected");
    QCOMPARE(plain.icon(), QMessageBox::NoIcon);
    QCOMPARE(plain.text(), QString("Nothing selected"));
    QCOMPARE(plain.standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));

    QMessageBox yesNo;
    ConfigureMessageBox(yesNo, BoxKind::YesNo, "Remove root node? (all tree will be deleted)");
    QCOMPARE(yesNo.standardButtons(), QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(yesNo.escapeButton(), yesNo.button(QMessageBox::No));
    QMessageBox three;
    ConfigureMessageBox(three, BoxKind::YesNoCancel, "Save changes to  project?");
    QCOMPARE(three.standardButtons(), QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    QCOMPARE(three.escapeButton(), three.button(QMessageBox::Cancel));
}

void QtPromptsTest::answersFromTheRealBoxes()
{
    QtPrompts prompts;
    const auto press = [](QMessageBox::StandardButton button) {
        WhenModal([button](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box);
            if (button == QMessageBox::NoButton)
                QTest::keyClick(box, Qt::Key_Escape);
            else
                box->button(button)->click();
        });
    };
    press(QMessageBox::Yes);
    QCOMPARE(prompts.askYesNo(nullptr, "q"), Answer::Yes);
    press(QMessageBox::NoButton);
    QCOMPARE(prompts.askYesNo(nullptr, "q"), Answer::No);
    press(QMessageBox::No);
    QCOMPARE(prompts.askYesNoCancel(nullptr, "q"), Answer::No);
    press(QMessageBox::NoButton);
    QCOMPARE(prompts.askYesNoCancel(nullptr, "q"), Answer::Cancel);
    QString shown;
    WhenModal([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        QVERIFY(box);
        shown = box->windowTitle() + "|" + box->text();
        box->button(QMessageBox::Ok)->click();
    });
    prompts.error(nullptr, "Cannot create file /x");
    QCOMPARE(shown, QString("Dendrix|Cannot create file /x."));
}

void QtPromptsTest::cancelledDialogs()
{
    QtPrompts prompts;
    WhenModal([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
    QVERIFY(
        !prompts.openFileName(nullptr, FileDialogRequest{QDir::tempPath(), {}, "All Files|*.*", {}, false}));
    WhenModal([](QWidget* modal) {
        auto* dialog = qobject_cast<QColorDialog*>(modal);
        QVERIFY(dialog);
        QCOMPARE(dialog->currentColor(), QColor(0x12, 0xAB, 0x34));
        dialog->reject();
    });
    QVERIFY(!prompts.pickColor(nullptr, QColor(0x12, 0xAB, 0x34)));
    WhenModal([](QWidget* modal) {
        auto* dialog = qobject_cast<QColorDialog*>(modal);
        dialog->setCurrentColor(Qt::red);
        dialog->accept();
    });
    QCOMPARE(prompts.pickColor(nullptr, Qt::blue), std::optional<QColor>(QColor(Qt::red)));
}

QTEST_MAIN(QtPromptsTest)
#include "qt_prompts_test.moc"
