/*
 * Puts the real Qt dialogs behind QtPrompts on screen and works them from code. Each prompt call
 * blocks until its dialog closes, so a WhenModal callback is armed first; it acts on the dialog
 * while the call waits, and the test then checks the returned answer. Captured locals carry what
 * the dialog showed out to those checks. The last test goes one layer up and types names into the
 * file dialogs that the main window opens.
 */
#include "qt_prompts.h"

#include "main_controls.h"
#include "main_window.h"
#include "window_helpers.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace dendrix::ui;
using test::controls;
using test::WhenModal;

class QtPromptsTest : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the tests; the message box checks below expect this title on their windows.
    void initTestCase() { SetApplicationTitle("Dendrix"); }
    void nameFilters_data();
    void nameFilters();
    void fileDialogs();
    void answersFromTheRealBoxes();
    void cancelledDialogs();
    void namesTypedIntoTheEditorsDialogs();
};

void QtPromptsTest::nameFilters_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("expected");
    // Label and patterns alternate between bars. Semicolons become spaces, and *.* becomes a plain
    // *, since a Qt wildcard with a dot in it passes over names that have none.
    QTest::newRow("link") << "HTML Files|*.html;*.htm|All Files|*.*"
                          << QStringList{"HTML Files (*.html *.htm)", "All Files (*)"};
    // A label that already ends in its patterns must not get them twice: "All Files (*.*)" with
    // *.* comes out as "All Files (*)".
    QTest::newRow("project") << "Dendrix Projects (*.dnx)|*.dnx|All Files (*.*)|*.*"
                             << QStringList{"Dendrix Projects (*.dnx)", "All Files (*)"};
    // Blanks around the label and patterns go, the empty pattern between the two semicolons is
    // dropped, and the bar at the end starts no further filter.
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
    // One request serves all three calls; confirmOverwrite is set again before each.
    FileDialogRequest request{dir.path(), "new_tree.dnx",
                              "Dendrix Projects (*.dnx)|*.dnx|All Files (*.*)|*.*", "dnx", true, false, {}, {}};
    QtPrompts prompts;

    // The open dialog starts in the asked folder with the asked filters, and takes a name that
    // does not exist: reporting it is the caller's business.
    QStringList shown;
    WhenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        QVERIFY(dialog);
        // Only Qt's own dialog is made of widgets that the test can reach and drive.
        QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
        shown << dialog->directory().absolutePath() << dialog->nameFilters();
        dialog->selectFile("missing.dnx");
        // QFileDialog declares accept() protected, while QDialog has it public; the call is
        // virtual, so the file dialog's own checks still run.
        static_cast<QDialog*>(dialog)->accept();
    });
    request.confirmOverwrite = false;
    std::optional<QString> chosen = prompts.openFileName(nullptr, request);
    QCOMPARE(shown,
             (QStringList{QDir(dir.path()).absolutePath(), "Dendrix Projects (*.dnx)", "All Files (*)"}));
    QVERIFY(chosen);
    QCOMPARE(*chosen, QDir(dir.path()).absoluteFilePath("missing.dnx"));

    // The default suffix is on the name before the dialog asks about overwriting, so the
    // question is asked for the file that will really be written.
    QFile existing(dir.path() + "/site.dnx");
    // The file has to exist, or accepting "site" below would raise no overwrite question.
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.close();
    QString asked;
    QString preset;
    WhenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        QVERIFY(dialog);
        // value(0) gives an empty string when nothing is selected, so a missing preset fails the
        // comparison later instead of crashing here.
        preset = dialog->selectedFiles().value(0);
        dialog->selectFile("site");
        // Armed before accept(), because the question opens inside that call and holds it up until
        // Yes is clicked.
        WhenModal([&](QWidget* question) {
            auto* box = qobject_cast<QMessageBox*>(question);
            QVERIFY(box);
            asked = box->text();
            box->button(QMessageBox::Yes)->click();
        });
        static_cast<QDialog*>(dialog)->accept();
    });
    request.confirmOverwrite = true;
    chosen = prompts.saveFileName(nullptr, request);
    QCOMPARE(preset, QDir(dir.path()).absoluteFilePath("new_tree.dnx"));
    QVERIFY(chosen);
    QCOMPARE(*chosen, QDir(dir.path()).absoluteFilePath("site.dnx"));
    QVERIFY(asked.contains("site.dnx"));

    // Without the overwrite question an existing name is taken at once.
    WhenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        dialog->selectFile("site.dnx");
        static_cast<QDialog*>(dialog)->accept();
    });
    // The callback above arms nothing for a second box, so this call relies on no question coming
    // up.
    request.confirmOverwrite = false;
    chosen = prompts.saveFileName(nullptr, request);
    QVERIFY(chosen);
    QCOMPARE(*chosen, QDir(dir.path()).absoluteFilePath("site.dnx"));
}

void QtPromptsTest::answersFromTheRealBoxes()
{
    // Each box as the user meets it: its title, plain text, icon and buttons, and the answer
    // that Esc (or the close box) gives.
    struct Seen {
        QString title, text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QMessageBox::StandardButtons buttons;
        Qt::TextFormat format = Qt::AutoText;
    };
    QtPrompts prompts;
    Seen seen;
    // Arms the answer for the next box. NoButton stands for Esc.
    const auto press = [&seen](QMessageBox::StandardButton button) {
        // The button is captured by value because this callback runs after press has returned;
        // seen lives in the test function and can be held by reference.
        WhenModal([button, &seen](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box);
            // Copied before the click or key press, which closes the box.
            seen = {box->windowTitle(), box->text(), box->icon(), box->standardButtons(), box->textFormat()};
            if (button == QMessageBox::NoButton)
                QTest::keyClick(box, Qt::Key_Escape);
            else
                box->button(button)->click();
        });
    };
    press(QMessageBox::Yes);
    // The tags in the text would be rendered if the box guessed its format; as plain text they are
    // shown as typed.
    QCOMPARE(prompts.askYesNo(nullptr, "Remove root node? <b>all</b>"), Answer::Yes);
    QCOMPARE(seen.title, QString("Dendrix"));
    QCOMPARE(seen.text, QString("Remove root node? <b>all</b>"));
    QCOMPARE(seen.format, Qt::PlainText);
    QCOMPARE(seen.icon, QMessageBox::Question);
    QCOMPARE(seen.buttons, QMessageBox::Yes | QMessageBox::No);
    press(QMessageBox::NoButton);
    // This box has no Cancel button, so Esc counts as No. With a Cancel button, as in the last
    // askYesNoCancel call, Esc gives Cancel.
    QCOMPARE(prompts.askYesNo(nullptr, "q"), Answer::No);
    press(QMessageBox::No);
    QCOMPARE(prompts.askYesNoCancel(nullptr, "q"), Answer::No);
    QCOMPARE(seen.buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    press(QMessageBox::NoButton);
    QCOMPARE(prompts.askYesNoCancel(nullptr, "q"), Answer::Cancel);

    press(QMessageBox::NoButton);
    prompts.message(nullptr, "Nothing selected");
    QCOMPARE(seen.text, QString("Nothing selected"));
    QCOMPARE(seen.icon, QMessageBox::NoIcon);
    // A lone Ok is an enum value, and QCOMPARE needs both sides to be of one type, hence the
    // wrapping.
    QCOMPARE(seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));

    // The error box appends a full stop to a message that ends in a letter, and none to one
    // that already ends in one.
    press(QMessageBox::Ok);
    prompts.error(nullptr, "Cannot create file /x");
    QCOMPARE(seen.title + "|" + seen.text, QString("Dendrix|Cannot create file /x."));
    QCOMPARE(seen.icon, QMessageBox::Critical);
    QCOMPARE(seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(seen.format, Qt::PlainText);
    press(QMessageBox::NoButton);
    prompts.error(nullptr, "Done.");
    QCOMPARE(seen.text, QString("Done."));
}

void QtPromptsTest::cancelledDialogs()
{
    QtPrompts prompts;
    WhenModal([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
    const FileDialogRequest request{QDir::tempPath(), {}, "All Files|*.*", {}, false, false, {}, {}};
    // A rejected dialog gives an empty optional, not an empty name.
    QVERIFY(!prompts.openFileName(nullptr, request));
    WhenModal([](QWidget* modal) {
        auto* dialog = qobject_cast<QColorDialog*>(modal);
        QVERIFY(dialog);
        // The dialog must open on the color passed in.
        QCOMPARE(dialog->currentColor(), QColor(0x12, 0xAB, 0x34));
        dialog->reject();
    });
    QVERIFY(!prompts.pickColor(nullptr, QColor(0x12, 0xAB, 0x34)));
    WhenModal([](QWidget* modal) {
        auto* dialog = qobject_cast<QColorDialog*>(modal);
        dialog->setCurrentColor(Qt::red);
        dialog->accept();
    });
    // Starting from blue and accepting red shows that the answer comes from the dialog and not
    // from the argument.
    QCOMPARE(prompts.pickColor(nullptr, Qt::blue), std::optional<QColor>(QColor(Qt::red)));
}

// The editor's own Open and Save As in Qt's dialog, each name typed without an extension: Save As
// writes NAME.dnx; Open reads a file of exactly the typed name when there is one, else NAME.dnx.
void QtPromptsTest::namesTypedIntoTheEditorsDialogs()
{
    QTemporaryDir dir;
    test::UseDocumentsFolder(dir.path());
    QtPrompts prompts;
    MainWindow form(prompts, dir.path() + "/");
    const auto typeIntoTheDialog = [](const QString& name) {
        WhenModal([name](QWidget* modal) {
            // This is the object name of the name field inside Qt's own file dialog. Typing there
            // and pressing Return takes the same path as a user's input.
            auto* edit = modal->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(edit);
            edit->clear();
            QTest::keyClicks(edit, name);
            QTest::keyClick(edit, Qt::Key_Return);
        });
    };

    controls(&form).addFolder->click();
    typeIntoTheDialog("acme");
    controls(&form).saveAsAction->trigger();
    QCOMPARE(form.document().fileName(), dir.path() + "/acme.dnx");
    // The copy is a readable project whose name has no extension, for the first open below.
    QVERIFY(QFile::copy(dir.path() + "/acme.dnx", dir.path() + "/acme-noext"));

    // Starts a new project so that the file name checked next comes from the open and not from the
    // save.
    form.newProject();
    typeIntoTheDialog("acme-noext");
    controls(&form).open->click();
    QCOMPARE(form.document().fileName(), dir.path() + "/acme-noext");
    form.newProject();
    // No file is called just "acme" here, so the open has to fall back to acme.dnx.
    typeIntoTheDialog("acme");
    controls(&form).open->click();
    QCOMPARE(form.document().fileName(), dir.path() + "/acme.dnx");
}

QTEST_MAIN(QtPromptsTest)
#include "qt_prompts_test.moc"
