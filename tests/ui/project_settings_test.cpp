// The Project Settings dialog (a copy of the web options, handed over as one step at OK), the
// colors dialog's theme and contrast warning kept in step with it through the document, and
// the colors dialog's keyboard.

#include "color_swatch.h"
#include "colors_dialog.h"
#include "editor_fixture.h"
#include "main_controls.h"
#include "main_window.h"
#include "project_document.h"
#include "project_settings_dialog.h"
#include "scripted_prompts.h"
#include "window_helpers.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QtTest>

#include <memory>

using namespace dendrix;
using namespace dendrix::ui;
using test::controls;
using test::ScriptedPrompts;

namespace {

// Drives the main window and its dialogs the way a user would: a test queues answers in prompts,
// finds widgets by object name, sends clicks and keys, then reads the outcome from the document,
// its undo stack or the other dialog. An answer has to be queued before the click or key that asks
// for it. The two dialogs are compared only through the document they share. The language test
// builds a MainWindow of its own instead, because it needs a language file in the folder first.
struct Editor : test::EditorFixture {
    Editor()
    {
        // A new project, as the author starts one: the modern theme.
        form->newProject();
        controls(form.get()).addFolder->click();
    }
    ProjectDocument& document() { return form->document(); }
    // Saves the project as site.dnx in a folder of its own; the first save names its site folder.
    QString saveProject()
    {
        // The result is ignored on purpose: mkdir also returns false when the folder exists, and a
        // real failure shows up in the save below.
        QDir(dir.path()).mkdir(QStringLiteral("project"));
        const QString file = dir.path() + QStringLiteral("/project/site.dnx");
        // QVERIFY and QCOMPARE leave through a plain return, which a function with a result cannot
        // use, so the helpers stop the whole run with qFatal.
        if (form->saveProject(file) != MainWindow::SaveResult::Saved) qFatal("cannot save");
        return file;
    }
    // Comes back while the dialog is still open, so the test can go on to fill it in. The window
    // keeps ownership, and calling this again after OK or Cancel shows the dialog anew.
    ProjectSettingsDialog* settings()
    {
        form->showSettings();
        return &form->settingsDialog();
    }
    // Searches the whole widget tree below the window for both type and object name. It never
    // returns null, so callers use the result directly.
    template <class T>
    T* in(QWidget* window, const char* name)
    {
        auto* w = window->findChild<T*>(QLatin1String(name));
        if (!w) qFatal("no child %s", name);
        return w;
    }
    void ok(QWidget* dialog) { in<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Ok)->click(); }
    // Showing comes first so that there is a dialog for the accessor to return.
    ColorsDialog* colors()
    {
        form->showColors();
        return form->colorsDialogIfCreated();
    }
};

}  // namespace

// Qt Test runs the private slots in the order declared and pairs a _data slot with the test of the
// same name. Each test makes its own window, so none depends on what another left behind.
class ProjectSettingsTest : public QObject {
    Q_OBJECT
private slots:
    void okHandsTheCopyOverAsOneStep();
    void cancelAndUnchangedOkLeaveTheDocument();
    void browseNamesTheFolderRelativeToTheProject();
    void buildWritesTheChosenFolder();
    void themeStaysInStepAcrossBothDialogs();
    void contrastWarningNamesTheFaintPairs();
    void contrastWarningSpeaksTheLanguage();
    void swatchesAnswerEnterAndSpace_data();
    void swatchesAnswerEnterAndSpace();
    void escapeClosesTheColorsDialog();
};

void ProjectSettingsTest::okHandsTheCopyOverAsOneStep()
{
    Editor e;
    e.saveProject();
    // The name comes from the saved file: site.dnx gives site plus "-site".
    QCOMPARE(e.document().settings().web.OutputFolder, std::string("site-site"));
    // Counted after the save, so only what OK adds is measured.
    const int steps = e.document().undoStack().count();
    ProjectSettingsDialog* d = e.settings();
    QVERIFY(d->isVisible());
    QCOMPARE(e.in<QLineEdit>(d, "txtSiteFolder")->text(), QStringLiteral("site-site"));
    QCOMPARE(e.in<QComboBox>(d, "boxTheme")->currentText(), QStringLiteral("Modern"));

    e.in<QLineEdit>(d, "txtSiteFolder")->selectAll();
    QTest::keyClicks(e.in<QLineEdit>(d, "txtSiteFolder"), "public");
    // Index 0 is Classic and index 1 is Modern, throughout these tests.
    e.in<QComboBox>(d, "boxTheme")->setCurrentIndex(0);
    e.in<QCheckBox>(d, "chkRememberFolders")->click();
    e.in<QCheckBox>(d, "chkHighlight")->click();
    e.prompts.colors.push_back(QColor(0x11, 0x22, 0x33));
    e.in<ColorSwatch>(d, "panHighlightColor")->setFocus();
    QTest::keyClick(e.in<ColorSwatch>(d, "panHighlightColor"), Qt::Key_Space);
    // Nothing reaches the document before OK.
    QCOMPARE(e.document().settings().web.OutputFolder, std::string("site-site"));
    QVERIFY(e.document().saved());

    e.ok(d);
    QVERIFY(!d->isVisible());
    const ProjectSettings& now = e.document().settings();
    QCOMPARE(now.web.OutputFolder, std::string("public"));
    QVERIFY(now.web.theme == Theme::Classic);
    QVERIFY(now.options.RememberFolders);
    // TColor keeps red in the lowest byte, so RGB 11 22 33 reads as 0x332211. The optional is
    // empty while there is no highlight, as the check after undo shows.
    QCOMPARE(now.style.HighlightColor, std::optional<TColor>(0x332211));
    // Folder, theme, remembered folders and highlight all changed, yet the stack grew by one; a
    // single undo must therefore bring all of them back.
    QCOMPARE(e.document().undoStack().count(), steps + 1);
    QVERIFY(!e.document().saved());

    e.document().undo();
    QCOMPARE(e.document().settings().web.OutputFolder, std::string("site-site"));
    QVERIFY(e.document().settings().web.theme == Theme::Modern);
    QVERIFY(!e.document().settings().options.RememberFolders);
    QVERIFY(!e.document().settings().style.HighlightColor);
    // Undo returns to the state that was saved, so the document counts as saved again.
    QVERIFY(e.document().saved());
}

void ProjectSettingsTest::cancelAndUnchangedOkLeaveTheDocument()
{
    Editor e;
    // Unsaved, the field is empty and shows the folder the first save will name.
    ProjectSettingsDialog* d = e.settings();
    QVERIFY(e.in<QLineEdit>(d, "txtSiteFolder")->text().isEmpty());
    QCOMPARE(e.in<QLineEdit>(d, "txtSiteFolder")->placeholderText(), QStringLiteral("new_tree-site"));
    QVERIFY(e.in<QLabel>(d, "lblSiteNote")->text().contains(QStringLiteral("new_tree-site")));
    const int steps = e.document().undoStack().count();
    // The choice has to differ from the document's Modern, or a cancel that leaked through would
    // go unnoticed.
    e.in<QComboBox>(d, "boxTheme")->setCurrentIndex(0);
    d->reject();
    QVERIFY(e.document().settings().web.theme == Theme::Modern);
    // Shown again, it starts from the document, not from what was cancelled.
    d = e.settings();
    QCOMPARE(e.in<QComboBox>(d, "boxTheme")->currentIndex(), 1);
    e.ok(d);
    // The count from before both rounds still holds: neither the cancel nor an OK without changes
    // adds an empty undo step.
    QCOMPARE(e.document().undoStack().count(), steps);
}

void ProjectSettingsTest::browseNamesTheFolderRelativeToTheProject()
{
    Editor e;
    const QString project = QFileInfo(e.saveProject()).absolutePath();
    QVERIFY(QDir(project).mkpath(QStringLiteral("deep/site")));
    QVERIFY(QDir(e.dir.path()).mkdir(QStringLiteral("elsewhere")));
    const struct {
        QString chosen;
        QString field;
    } cases[] = {
        {project + QStringLiteral("/deep/site"), QStringLiteral("deep/site")},
        {e.dir.path() + QStringLiteral("/elsewhere"), QStringLiteral("../elsewhere")},
        // A file chosen stands for its folder.
        {project + QStringLiteral("/site.dnx"), QStringLiteral(".")},
    };
    // Each OK stores its folder, so the next round starts from a different one. The second case
    // shows that paths are still taken from the project: measured from deep/site it would be
    // ../../../elsewhere, not ../elsewhere.
    for (const auto& c : cases) {
        ProjectSettingsDialog* d = e.settings();
        // Cleared so that the size check below counts this click's request alone.
        e.prompts.fileRequests.clear();
        e.prompts.fileNames.push_back(c.chosen);
        e.in<QPushButton>(d, "btnBrowseSite")->click();
        QCOMPARE(e.prompts.fileRequests.size(), 1);
        QVERIFY(e.prompts.fileRequests[0].acceptsFolder);
        QCOMPARE(e.in<QLineEdit>(d, "txtSiteFolder")->text(), c.field);
        e.ok(d);
        QCOMPARE(QString::fromStdString(e.document().settings().web.OutputFolder), c.field);
    }
    // Cancelled, the field keeps its name.
    ProjectSettingsDialog* d = e.settings();
    // No file name is queued here, which the scripted prompt answers as a cancel; the field still
    // holds "." from the last case.
    e.in<QPushButton>(d, "btnBrowseSite")->click();
    QCOMPARE(e.in<QLineEdit>(d, "txtSiteFolder")->text(), QStringLiteral("."));
    d->reject();
}

void ProjectSettingsTest::buildWritesTheChosenFolder()
{
    Editor e;
    const QString project = QFileInfo(e.saveProject()).absolutePath();
    ProjectSettingsDialog* d = e.settings();
    // Emptied first because keyClicks types into the text already there.
    e.in<QLineEdit>(d, "txtSiteFolder")->clear();
    QTest::keyClicks(e.in<QLineEdit>(d, "txtSiteFolder"), "public");
    e.ok(d);
    controls(e.form.get()).build->click();
    // The relative name "public" must land beside the project file. On failure the prompt log is
    // printed, which shows any message the build raised.
    QVERIFY2(QFile::exists(project + QStringLiteral("/public/Ramulet.js")), qPrintable(e.prompts.log.join('\n')));
    QVERIFY(e.form->findChild<QStatusBar*>()->currentMessage().endsWith(
        QDir::toNativeSeparators(project + QStringLiteral("/public"))));
}

void ProjectSettingsTest::themeStaysInStepAcrossBothDialogs()
{
    Editor e;
    ColorsDialog* colors = e.colors();
    // The colors dialog stays open and is not shown again, so later changes in this box can only
    // have come from the document.
    auto* colorsTheme = e.in<QComboBox>(colors, "boxTheme");
    QCOMPARE(colorsTheme->currentText(), QStringLiteral("Modern"));

    ProjectSettingsDialog* d = e.settings();
    e.in<QComboBox>(d, "boxTheme")->setCurrentIndex(0);
    e.ok(d);
    QCOMPARE(colorsTheme->currentText(), QStringLiteral("Classic"));

    // Chosen in the colors dialog, it is a step of its own and the settings dialog shows it.
    const int steps = e.document().undoStack().count();
    // There is no OK here: changing the box writes to the document at once.
    colorsTheme->setCurrentIndex(1);
    QVERIFY(e.document().settings().web.theme == Theme::Modern);
    QCOMPARE(e.document().undoStack().count(), steps + 1);
    d = e.settings();
    QCOMPARE(e.in<QComboBox>(d, "boxTheme")->currentText(), QStringLiteral("Modern"));
    d->reject();
    // The cancelled settings dialog added no step, so this undoes the choice made in the colors
    // dialog and goes back to Classic, not to the Modern of the start.
    e.document().undo();
    QCOMPARE(colorsTheme->currentText(), QStringLiteral("Classic"));
}

void ProjectSettingsTest::contrastWarningNamesTheFaintPairs()
{
    Editor e;
    ColorsDialog* colors = e.colors();
    auto* warning = e.in<QLabel>(colors, "lblContrast");
    // Modern with the classic colours: the menu's own palette, nothing to warn of.
    QVERIFY(!warning->isVisible());
    e.in<QComboBox>(colors, "boxTheme")->setCurrentIndex(0);
    // Classic: the red hover on white, cut rather than rounded up to 4.00.
    QVERIFY(warning->isVisible());
    // Pure red on white is 1.05 / 0.2626, about 3.998, which rounding would show as 4.00.
    QCOMPARE(warning->text(), QStringLiteral("Contrast below 4.5:1: Activated Link on Background (3.99:1)"));
    // The label appears only after the dialog is open, so it must still fit inside it.
    QVERIFY(warning->geometry().bottom() < colors->height());

    e.prompts.colors.push_back(QColor(0x77, 0x77, 0x77));
    QTest::mouseClick(e.in<ColorSwatch>(colors, "panLinkColor"), Qt::LeftButton);
    e.prompts.colors.push_back(QColor(0x99, 0x00, 0x00));
    QTest::mouseClick(e.in<ColorSwatch>(colors, "panActivatedLinkColor"), Qt::LeftButton);
    // Grey 77 on white is about 4.478, shown as 4.47 and just too faint. The dark red reaches
    // about 8.9 and drops out of the list.
    QCOMPARE(warning->text(), QStringLiteral("Contrast below 4.5:1: Link on Background (4.47:1)"));
    // One shade darker gives about 4.54, which passes the 4.5 limit, so the last pair goes and the
    // label hides.
    e.prompts.colors.push_back(QColor(0x76, 0x76, 0x76));
    QTest::mouseClick(e.in<ColorSwatch>(colors, "panLinkColor"), Qt::LeftButton);
    QVERIFY(!warning->isVisible());
}

void ProjectSettingsTest::contrastWarningSpeaksTheLanguage()
{
    QTemporaryDir dir;
    QVERIFY(QFile::copy(QStringLiteral(DENDRIX_APP_DIR "Lang/Deutsch/Lang.ini"), dir.filePath(QStringLiteral("Lang.ini"))));
    ScriptedPrompts prompts;
    // The language file is already in the folder when the window is created over it. The prompts
    // are declared earlier, so they outlive the window that uses them.
    MainWindow form(prompts, dir.path() + "/");
    form.showColors();
    ColorsDialog* colors = form.colorsDialogIfCreated();
    colors->findChild<QComboBox*>(QStringLiteral("boxTheme"))->setCurrentIndex(0);
    // The ratio in the language's own numbers.
    QCOMPARE(colors->findChild<QLabel*>(QStringLiteral("lblContrast"))->text(),
             QStringLiteral("Kontrast unter 4,5:1: Aktiver Link auf Hintergrund (3,99:1)"));
}

void ProjectSettingsTest::swatchesAnswerEnterAndSpace_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("picks");
    QTest::newRow("Space") << int(Qt::Key_Space) << int(Qt::NoModifier) << true;
    QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier) << true;
    // The keypad's Enter is a key of its own in Qt and arrives with the keypad modifier, so the
    // swatch must not treat that as a modifier like Ctrl.
    QTest::newRow("Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << true;
    QTest::newRow("Ctrl+Space") << int(Qt::Key_Space) << int(Qt::ControlModifier) << false;
    QTest::newRow("A") << int(Qt::Key_A) << int(Qt::NoModifier) << false;
}

void ProjectSettingsTest::swatchesAnswerEnterAndSpace()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, picks);
    Editor e;
    ColorsDialog* colors = e.colors();
    QVERIFY(QTest::qWaitForWindowExposed(colors));
    colors->activateWindow();
    auto* text = e.in<ColorSwatch>(colors, "panTextColor");
    // Tab reaches it from the background's swatch.
    e.in<ColorSwatch>(colors, "panBackColor")->setFocus();
    QTest::keyClick(e.in<ColorSwatch>(colors, "panBackColor"), Qt::Key_Tab);
    QCOMPARE(colors->focusWidget(), static_cast<QWidget*>(text));
    // Queued even for keys that must not pick, so a swatch that wrongly answered would get a color
    // and fail both checks below.
    e.prompts.colors.push_back(QColor(0x20, 0x30, 0x40));
    QTest::keyClick(text, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(e.prompts.entries(QStringLiteral("pickColor: ")).size(), picks ? 1 : 0);
    // RGB 20 30 40 becomes 0x403020; without a pick the text keeps its starting black.
    QCOMPARE(e.document().style().TextColor, picks ? TColor(0x403020) : clBlack);
    // In a Qt dialog, Return and Enter can also press a default button, so picking a color must
    // not close the window as well.
    QVERIFY(colors->isVisible());
}

void ProjectSettingsTest::escapeClosesTheColorsDialog()
{
    Editor e;
    ColorsDialog* colors = e.colors();
    QVERIFY(QTest::qWaitForWindowExposed(colors));
    auto* list = e.in<QComboBox>(colors, "boxLinkStyle");
    list->setFocus();
    const std::size_t nodes = e.document().tree().count();
    // Sent to the focused list rather than the dialog, so the key has to travel up from a child
    // that could have kept it.
    QTest::keyClick(list, Qt::Key_Escape);
    QVERIFY(!colors->isVisible());
    // The key closed the dialog only: the main window's Esc (Remove) did not run.
    QCOMPARE(e.document().tree().count(), nodes);
}

// Supplies main with a QApplication, which widgets need. The moc file is included below because
// the Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(ProjectSettingsTest)
#include "project_settings_test.moc"
