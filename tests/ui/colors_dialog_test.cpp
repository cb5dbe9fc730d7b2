/*
 * Drives the colours and styles dialog with clicks and keys, then compares the style sheet rebuilt
 * from the document, the host's saved-state calls and the prompt log with expected values. A fresh
 * fake host, which holds the document and the scripted answers and is the dialog's parent, is
 * built before each test row. Edits run from the widgets into the document and are reported to the
 * host; settings applied straight to the document run the other way and must report nothing.
 * Scripted colours are queued before the click that asks for them, and a language file is written
 * before the dialog that reads it is created.
 */
#include "colors_dialog.h"
#include "color_swatch.h"

#include "byte_text.h"
#include "fake_host.h"
#include "language_file.h"
#include "styles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace dendrix;
using namespace dendrix::ui;
using dendrix::ui::test::FakeHost;

namespace {

// Settings as a project read or an undo puts them in: no step of their own.
void ApplyStyle(ProjectDocument& document, const StyleSettings& style)
{
    // Starts from the document's current settings and replaces one part, so the others survive.
    // webOptions relies on the same pattern in ApplyOptions: the options it applies after a style
    // leave that style's highlight colour in place.
    ProjectSettings settings = document.settings();
    settings.style = style;
    document.applySettings(settings);
}

void ApplyOptions(ProjectDocument& document, const GlobalOptions& options)
{
    ProjectSettings settings = document.settings();
    settings.options = options;
    document.applySettings(settings);
}

// The index of a line matters: background 0, link 1, visited link 2, activated link 3, text 4.
// Tests copy the list and replace one entry, so a comparison also proves that the other lines
// stayed as they were. A highlight colour adds a line at index 5.
const std::vector<std::string> kDefaultCss = {
    "BODY {background-color: #FFFFFF}",
    "A:link {text-decoration: none; color: #0000FF}",
    "A:visited {text-decoration: none; color: #0000FF}",
    "A:hover {text-decoration: none; color: #FF0000}",
    "TD {color: #000000}",
};

const char* const kLists[] = {"boxLinkStyle", "boxVisitedLinkStyle", "boxActivatedLinkStyle"};

// A language file whose line n reads "L<n>", with `count` lines.
QByteArray NumberedLines(int count)
{
    // Numbering starts at 0, so 43 lines run from L0 to L42. A widget's text therefore tells which
    // line index it was taken from.
    QByteArray text;
    for (int i = 0; i < count; ++i) text += "L" + QByteArray::number(i) + "\r\n";
    return text;
}

// The order of the entries counts for the callers, because the style settings store an entry's
// index and not its text.
QStringList Texts(const QComboBox* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
    return out;
}

}  // namespace

class ColorsDialogTest : public QObject {
    Q_OBJECT

private:
    // Parent widget of the dialog, so destroying the host deletes the dialog with it. The plain
    // pointer below is stale from then until create() sets it again.
    std::unique_ptr<FakeHost> host;
    ColorsDialog* form = nullptr;

    // Searches the current dialog by object name and widget type. A missing widget ends the whole
    // run through qFatal, so callers use the result without a null check.
    template <class T>
    T* child(const char* name)
    {
        auto* w = form->findChild<T*>(QLatin1String(name));
        if (!w) qFatal("no child %s", name);
        return w;
    }

    // Replaces host and dialog together. When a test calls it again, assigning the new host
    // destroys the pair that init() made. The language tests need this, since the dialog takes its
    // texts from the file while it is being constructed.
    void create(const QString& appDir = QString())
    {
        host = std::make_unique<FakeHost>(appDir);
        form = new ColorsDialog(host->document, *host, host.get());
    }

    // Rebuilt from the document at each call, so it shows what really reached the settings,
    // whatever the widgets display.
    std::vector<std::string> css() const { return dendrix::RebuildCss(host->document.style()); }

    // WriteOnly truncates, so a second call replaces the earlier content. The file closes when the
    // function returns, which gets the bytes out before a dialog reads them.
    void writeLang(const QTemporaryDir& dir, const QByteArray& bytes)
    {
        QFile file(dir.filePath(QStringLiteral("Lang.ini")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

private slots:
    // Qt Test runs this before every data row too, so no row sees the edits or log entries of
    // another.
    void init() { create(); }
    void cleanup() { host.reset(); }

    void createdHiddenWithDefaults()
    {
        QVERIFY(!form->isVisible());
        QCOMPARE(form->parentWidget(), host.get());
        QVERIFY(form->windowFlags().testFlag(Qt::Tool));
        QVERIFY(!form->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!form->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        QCOMPARE(form->windowTitle(), QStringLiteral("Colors and Styles"));
        // The designed width; the theme row and the contrast warning (the classic hover red on
        // white) stand below the designed rows.
        QCOMPARE(form->width(), 301);
        // bottom() is y + height - 1, the last pixel row still inside a widget. The strict
        // comparisons thus mean that the theme row starts below the highlight box and that the
        // warning ends within the window.
        QVERIFY(child<QComboBox>("boxTheme")->y() > child<QCheckBox>("chkHighlight")->geometry().bottom());
        QVERIFY(child<QLabel>("lblContrast")->geometry().bottom() < form->height());

        QCOMPARE(css(), kDefaultCss);
        // Filling the widgets during construction must not count as an edit, nor may it raise a
        // prompt.
        QVERIFY(host->savedCalls.isEmpty());
        QVERIFY(host->scripted.log.isEmpty());

        const StyleSettings s = host->document.style();
        QCOMPARE(s.BackColor, clWhite);
        QCOMPARE(s.TextColor, clBlack);
        QCOMPARE(s.LinkColor, clBlue);
        QCOMPARE(s.VisitedLinkColor, clBlue);
        QCOMPARE(s.ActivatedLinkColor, clRed);
        // The highlight colour is optional: empty means that the style sheet has no highlight
        // line, which is different from holding black.
        QVERIFY(!s.HighlightColor);
        QVERIFY(!host->document.options().RememberFolders);
        QVERIFY(!child<QCheckBox>("chkHighlight")->isChecked());
        QVERIFY(!child<ColorSwatch>("panHighlightColor")->isEnabled());
        for (const char* name : kLists) {
            auto* box = child<QComboBox>(name);
            QCOMPARE(box->currentIndex(), 0);
            QVERIFY(!box->isEditable());
            QCOMPARE(Texts(box), QStringList({"none", "underline", "overline", "line-through"}));
        }
    }

    void placesAndTexts()
    {
        QCOMPARE(child<QFrame>("Frame1")->geometry(), QRect(4, 1, 293, 200));
        const struct {
            const char* name;
            QPoint pos;
            QString text;
        } labels[] = {
            {"Label1", {110, 14}, "Colors"},
            {"Label2", {207, 14}, "Styles"},
            {"lblBackground", {19, 44}, "Background:"},
            {"lblText", {19, 76}, "Text:"},
            {"lblLink", {19, 106}, "Link:"},
            {"lblVLink", {19, 136}, "Visited Link:"},
            {"lblActivatedLink", {19, 168}, "Activated Link:"},
            // Left-aligned with the options below it, so that it fits the window whole.
            {"lblNote", {8, 207}, "Note: most styles work in Internet Explorer only."},
        };
        for (const auto& l : labels) {
            auto* label = child<QLabel>(l.name);
            QCOMPARE(label->pos(), l.pos);
            QCOMPARE(label->text(), l.text);
        }
        QVERIFY(child<QLabel>("Label1")->font().underline());
        // pos() is relative to the parent widget, so the note's (8, 207) counts from the window's
        // corner only while the dialog is its direct parent.
        QCOMPARE(child<QLabel>("lblNote")->parentWidget(), form);

        const struct {
            const char* name;
            QPoint pos;
        } swatches[] = {{"panBackColor", {119, 41}},
                        {"panTextColor", {119, 71}},
                        {"panLinkColor", {119, 102}},
                        {"panVisitedLinkColor", {119, 133}},
                        {"panActivatedLinkColor", {119, 164}}};
        for (const auto& s : swatches) {
            auto* swatch = child<ColorSwatch>(s.name);
            QCOMPARE(swatch->geometry(), QRect(s.pos, QSize(20, 20)));
            // StrongFocus accepts focus by Tab as well as by click; the Tab order in
            // keyboardOrder() depends on it.
            QCOMPARE(swatch->focusPolicy(), Qt::StrongFocus);
        }
        QCOMPARE(child<QComboBox>("boxLinkStyle")->geometry().topLeft(), QPoint(182, 99));
        QCOMPARE(child<QComboBox>("boxVisitedLinkStyle")->pos(), QPoint(181, 132));
        QCOMPARE(child<QComboBox>("boxActivatedLinkStyle")->pos(), QPoint(181, 163));
        QCOMPARE(child<QComboBox>("boxLinkStyle")->width(), 100);
    }

    // Tab goes row by row, each colour before its decoration, then the web options and the
    // theme, and around; the highlight's swatch only while it is on.
    void keyboardOrder()
    {
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        // Follows Qt's focus chain once around from the background swatch, passing over widgets
        // that Tab would skip, such as a disabled highlight swatch. The start is recorded before
        // the loop condition is tested, and the limit of 20 names ends the walk should the chain
        // never come back to it.
        const auto order = [this] {
            QWidget* w = child<ColorSwatch>("panBackColor");
            QStringList names;
            do {
                names << w->objectName();
                w = w->nextInFocusChain();
                while (w->focusPolicy() == Qt::NoFocus || !w->isEnabled()) w = w->nextInFocusChain();
            } while (w != child<ColorSwatch>("panBackColor") && names.size() < 20);
            return names;
        };
        const QStringList designed{"panBackColor",        "panTextColor",          "panLinkColor",
                                   "boxLinkStyle",        "panVisitedLinkColor",   "boxVisitedLinkStyle",
                                   "panActivatedLinkColor", "boxActivatedLinkStyle", "chkRememberFolders",
                                   "chkHighlight",        "boxTheme"};
        QCOMPARE(order(), designed);
        child<QCheckBox>("chkHighlight")->click();
        // Switching the highlight on enables its swatch, which joins the chain between its check
        // box and the theme list: 12 stops in place of 11.
        QStringList withHighlight = designed;
        withHighlight.insert(withHighlight.indexOf("boxTheme"), "panHighlightColor");
        QCOMPARE(order(), withHighlight);
    }

    // Each swatch is preset with its own colour and feeds exactly its own rule line.
    void swatchPickChangesItsLine_data()
    {
        QTest::addColumn<QString>("swatch");
        QTest::addColumn<QString>("preset");
        // Index into kDefaultCss, which does not follow the order of the swatches: text is the
        // second swatch but feeds the last line, 4.
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("expected");
        QTest::newRow("background") << "panBackColor"
                                    << "#FFFFFF" << 0 << "BODY {background-color: #12AB34}";
        QTest::newRow("text") << "panTextColor"
                              << "#000000" << 4 << "TD {color: #12AB34}";
        QTest::newRow("link") << "panLinkColor"
                              << "#0000FF" << 1 << "A:link {text-decoration: none; color: #12AB34}";
        QTest::newRow("visited") << "panVisitedLinkColor"
                                 << "#0000FF" << 2 << "A:visited {text-decoration: none; color: #12AB34}";
        QTest::newRow("activated") << "panActivatedLinkColor"
                                   << "#FF0000" << 3 << "A:hover {text-decoration: none; color: #12AB34}";
    }

    void swatchPickChangesItsLine()
    {
        QFETCH(QString, swatch);
        QFETCH(QString, preset);
        QFETCH(int, line);
        QFETCH(QString, expected);

        // Queued before the click, because the scripted picker answers at once from this queue.
        host->scripted.colors.push_back(QColor(18, 171, 52));
        auto* pan = child<ColorSwatch>(swatch.toLatin1().constData());
        QTest::mouseClick(pan, Qt::LeftButton);

        // The log entry carries the colour the picker was opened with. Comparing the whole log
        // also shows that the click opened one picker and raised no error.
        QCOMPARE(host->scripted.log, QStringList{"pickColor: " + preset});
        // TColor keeps blue in the high byte and red in the low one. Red 0x12, green 0xAB and blue
        // 0x34 become 0x34AB12, while the style sheet writes the same colour as #12AB34.
        QCOMPARE(pan->color(), TColor(0x34AB12));
        QCOMPARE(host->savedCalls, QList<bool>{false});
        std::vector<std::string> want = kDefaultCss;
        want[line] = expected.toStdString();
        QCOMPARE(css(), want);
    }

    void cancelledPickChangesNothing()
    {
        auto* pan = child<ColorSwatch>("panLinkColor");
        QTest::mouseClick(pan, Qt::LeftButton);  // the queue is empty: the picker is cancelled
        // The picker did open, so the unchanged colour, document and saved state below are the
        // result of cancelling and not of a lost click.
        QCOMPARE(host->scripted.entries("pickColor").size(), 1);
        QCOMPARE(pan->color(), clBlue);
        QVERIFY(host->savedCalls.isEmpty());
        QCOMPARE(css(), kDefaultCss);

        // A right click is not a click.
        QTest::mouseClick(pan, Qt::RightButton);
        QCOMPARE(host->scripted.entries("pickColor").size(), 1);
    }

    // Confirming the same colour is still an edit, on top of the settings a project read put in.
    void unchangedPickStillMarksUnsavedAndRebuilds()
    {
        StyleSettings s;
        // Blue comes first here: 0x123456 is red 0x56, green 0x34, blue 0x12, which is #563412.
        // The colour queued below is that same one, so the pick changes no value.
        s.BackColor = 0x123456;
        s.LinkStyle = 2;
        ApplyStyle(host->document, s);
        QVERIFY(host->savedCalls.isEmpty());

        host->scripted.colors.push_back(QColor(0x56, 0x34, 0x12));
        QTest::mouseClick(child<ColorSwatch>("panBackColor"), Qt::LeftButton);
        QCOMPARE(host->scripted.log, QStringList{"pickColor: #563412"});
        QCOMPARE(host->savedCalls, QList<bool>{false});
        QCOMPARE(css()[0], std::string("BODY {background-color: #563412}"));
        // Entry 2 is overline. It survives the pick, which shows that the edit builds on the
        // document's present settings and not on those the dialog was created with.
        QCOMPARE(css()[1], std::string("A:link {text-decoration: overline; color: #0000FF}"));
    }

    void userListChangeRebuildsAndMarksUnsaved()
    {
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        auto* box = child<QComboBox>("boxActivatedLinkStyle");
        box->setFocus();
        // A real key press takes the path of a user's change: on the closed list, Down moves the
        // selection from entry 0 to entry 1. Setting the index from code would not show that user
        // input is told apart from a refresh.
        QTest::keyClick(box, Qt::Key_Down);
        QCOMPARE(box->currentIndex(), 1);
        QCOMPARE(host->savedCalls, QList<bool>{false});
        std::vector<std::string> want = kDefaultCss;
        want[3] = "A:hover {text-decoration: underline; color: #FF0000}";
        QCOMPARE(css(), want);
    }

    // The dialog shows a style the document takes without an edit (an open, an undo): the list
    // selects, and that selection is no edit of its own.
    void listShowsTheDocumentWithoutAnEdit()
    {
        StyleSettings s;
        s.LinkStyle = 3;
        ApplyStyle(host->document, s);
        QCOMPARE(child<QComboBox>("boxLinkStyle")->currentIndex(), 3);
        QVERIFY(host->savedCalls.isEmpty());
        // Checks the way back as well: selecting entry 3 in the list must not write another value
        // into the document.
        QCOMPARE(host->document.style().LinkStyle, 3);
    }

    void showsWhatAnOpenPutsIn()
    {
        // The colours all differ, so a swatch or line fed from the wrong field would show. Byte
        // order swaps again in the sheet: 0x010203 appears as #030201.
        StyleSettings s;
        s.BackColor = 0x010203;
        s.TextColor = 0x040506;
        s.LinkColor = 0x070809;
        s.VisitedLinkColor = 0x0A0B0C;
        s.ActivatedLinkColor = 0x0D0E0F;
        s.LinkStyle = 3;
        s.VisitedLinkStyle = 7;  // out of range: no selection
        s.ActivatedLinkStyle = -1;
        ApplyStyle(host->document, s);

        QCOMPARE(child<ColorSwatch>("panBackColor")->color(), s.BackColor);
        QCOMPARE(child<ColorSwatch>("panTextColor")->color(), s.TextColor);
        QCOMPARE(child<ColorSwatch>("panLinkColor")->color(), s.LinkColor);
        QCOMPARE(child<ColorSwatch>("panVisitedLinkColor")->color(), s.VisitedLinkColor);
        QCOMPARE(child<ColorSwatch>("panActivatedLinkColor")->color(), s.ActivatedLinkColor);
        QCOMPARE(child<QComboBox>("boxLinkStyle")->currentIndex(), 3);
        QCOMPARE(child<QComboBox>("boxVisitedLinkStyle")->currentIndex(), -1);
        QCOMPARE(child<QComboBox>("boxActivatedLinkStyle")->currentIndex(), -1);
        QVERIFY(host->savedCalls.isEmpty());
        // The indexes 7 and -1 match no entry, so their lists show no selection and their lines
        // fall back to the keyword none. The valid index 3 gives line-through.
        QCOMPARE(css(), (std::vector<std::string>{
                            "BODY {background-color: #030201}",
                            "A:link {text-decoration: line-through; color: #090807}",
                            "A:visited {text-decoration: none; color: #0C0B0A}",
                            "A:hover {text-decoration: none; color: #0F0E0D}",
                            "TD {color: #060504}",
                        }));
    }

    // Frame on frame, halves rounded toward zero, also when the dialog is wider than the main
    // window. The offscreen platform draws a 2-pixel frame around every window.
    void showCentredOver_data()
    {
        // The main rectangle is given without its frame, as setGeometry() takes it, but the
        // expected point is the corner of the dialog's frame.
        QTest::addColumn<QRect>("main");
        QTest::addColumn<QPoint>("expected");
        // The dialog's frame is 305x336 with the theme row and the classic colours' contrast
        // warning below the designed rows.
        // frames 586x456 and 305x336: 98 + 281/2, 48 + 120/2
        QTest::newRow("odd difference") << QRect(100, 50, 582, 452) << QPoint(98 + 140, 48 + 60);
        // frames 204x105 and 305x336: 498 - 101/2, 398 - 231/2
        QTest::newRow("smaller main") << QRect(500, 400, 200, 101) << QPoint(498 - 50, 398 - 115);
    }

    void showCentredOver()
    {
        QFETCH(QRect, main);
        QFETCH(QPoint, expected);
        host->setGeometry(main);
        host->show();
        QVERIFY(QTest::qWaitForWindowExposed(host.get()));
        // The expected points are worked out from a 2-pixel frame on each side, which makes
        // 582x452 into 586x456. Checking this first keeps a platform with other frames from
        // looking like a centring error.
        QCOMPARE(host->frameGeometry(), main.adjusted(-2, -2, 2, 2));

        form->showCentredOver(host.get());
        QVERIFY(QTest::qWaitForWindowExposed(form));
        QVERIFY(form->isVisible());
        QVERIFY(!form->isModal());
        QVERIFY(!QApplication::activeModalWidget());
        // With the smaller main window the differences are negative: -101 / 2 gives -50 and -231 /
        // 2 gives -115, so the corner lands at (448, 283). Rounding down would put it one pixel
        // further left and up.
        QCOMPARE(form->frameGeometry(), QRect(expected, QSize(305, 336)));

        // Pressing the button again while it is shown moves it back and keeps it shown.
        form->move(0, 0);
        form->showCentredOver(host.get());
        QVERIFY(form->isVisible());
        QCOMPARE(form->frameGeometry().topLeft(), expected);
    }

    // The web options: each user change marks the project unsaved; the highlight colour adds
    // the style sheet's sixth line while its box is on; a project read changes nothing else.
    void webOptions()
    {
        auto* highlight = child<QCheckBox>("chkHighlight");
        auto* swatch = child<ColorSwatch>("panHighlightColor");
        QTest::mouseClick(highlight, Qt::LeftButton);
        QCOMPARE(host->savedCalls, QList<bool>{false});
        QVERIFY(swatch->isEnabled());
        QCOMPARE(css().size(), std::size_t(6));
        // Switching the box on without picking a colour already gives the line a preset one.
        QCOMPARE(css()[5], std::string("TD.RamuletCurrent {background-color: #FFF099}"));
        host->scripted.colors.push_back(QColor(0x12, 0x34, 0x56));
        QTest::mouseClick(swatch, Qt::LeftButton);
        QCOMPARE(css()[5], std::string("TD.RamuletCurrent {background-color: #123456}"));
        QCOMPARE(*host->document.style().HighlightColor, TColor(0x563412));
        QTest::mouseClick(highlight, Qt::LeftButton);
        QVERIFY(!host->document.style().HighlightColor);
        QCOMPARE(css(), kDefaultCss);

        auto* rememberBox = child<QCheckBox>("chkRememberFolders");
        QTest::mouseClick(rememberBox, Qt::LeftButton);
        QVERIFY(host->document.options().RememberFolders);
        // One entry for each user step: highlight on, colour picked, highlight off, folders
        // remembered. A step that reported twice would lengthen the list.
        QCOMPARE(host->savedCalls, (QList<bool>{false, false, false, false}));

        // Emptied so that the last check sees only what the two applied settings cause.
        host->savedCalls.clear();
        StyleSettings s;
        // Set while the box is off, so the refresh has to tick it and enable the swatch. The
        // default options applied next have to clear the other box, which the click above had
        // ticked.
        s.HighlightColor = 0x00FF00;
        ApplyStyle(host->document, s);
        ApplyOptions(host->document, GlobalOptions());
        QVERIFY(highlight->isChecked() && swatch->isEnabled() && !rememberBox->isChecked());
        QCOMPARE(swatch->color(), TColor(0x00FF00));
        QVERIFY(host->savedCalls.isEmpty());
    }

    void languageFileApplied()
    {
        QTemporaryDir dir;
        QByteArray bytes = NumberedLines(81);
        // The line end is part of the search text, and L41 occurs once, so just this line changes
        // and the later indexes keep their places.
        bytes.replace("L41\r\n", "Hinweis: \xE4\r\n");  // a byte that is not UTF-8 survives as itself
        writeLang(dir, bytes + "extra line\n");
        create(dir.path() + '/');

        QVERIFY(host->scripted.log.isEmpty());
        QCOMPARE(form->windowTitle(), QStringLiteral("L42"));
        QCOMPARE(child<QLabel>("Label1")->text(), QStringLiteral("L30"));
        QCOMPARE(child<QLabel>("lblActivatedLink")->text(), QStringLiteral("L36"));
        QCOMPARE(FromQt(child<QLabel>("lblNote")->text()), std::string("Hinweis: \xE4"));
        // Line 81 is there, line 82 not: the second web option keeps its built-in text.
        QCOMPARE(child<QCheckBox>("chkRememberFolders")->text(), QStringLiteral("extra line"));
        QCOMPARE(child<QCheckBox>("chkHighlight")->text(), QStringLiteral("Highlight the current page:"));
        for (const char* name : kLists) {
            auto* box = child<QComboBox>(name);
            QCOMPARE(Texts(box), QStringList({"L37", "L38", "L39", "L40"}));
            QCOMPARE(box->currentIndex(), 0);
        }
        // The lists show L37 to L40, yet the sheet still says none: the keyword follows from the
        // selected index and not from the translated text.
        QCOMPARE(css(), kDefaultCss);  // the keywords never change

        // Renamed entries keep their selection, also none at all.
        StyleSettings s;
        s.LinkStyle = 2;
        s.VisitedLinkStyle = -1;
        ApplyStyle(host->document, s);
        form->ApplyLanguage(LanguageFile::FromText(NumberedLines(81).replace("L39", "Oben").toStdString()));
        QCOMPARE(child<QComboBox>("boxLinkStyle")->currentText(), QStringLiteral("Oben"));
        QCOMPARE(child<QComboBox>("boxVisitedLinkStyle")->currentIndex(), -1);
    }

    // A short file stops at the first missing line in assignment order; what came before stays,
    // the rest keeps the built-in texts, and the dialog still works.
    void shortLanguageFile_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("label1");
        // The number in the message is the first missing index, counted from 0. An empty file
        // already fails at the first line asked for, 30. With 40 lines, L39 is the last, so the
        // fourth list entry at index 40 fails and keeps its built-in text.
        QTest::newRow("empty") << 0 << "error: List index out of bounds (30)"
                               << QStringList({"none", "underline", "overline", "line-through"}) << "Colors";
        QTest::newRow("40 lines") << 40 << "error: List index out of bounds (40)"
                                  << QStringList({"L37", "L38", "L39", "line-through"}) << "L30";
        QTest::newRow("42 lines") << 42 << "error: List index out of bounds (42)"
                                  << QStringList({"L37", "L38", "L39", "L40"}) << "L30";
        // 45 lines cover each required index. The two web option texts at 81 and 82 are missing
        // too, but their absence is not reported.
        QTest::newRow("45 lines") << 45 << QString() << QStringList({"L37", "L38", "L39", "L40"}) << "L30";
    }

    void shortLanguageFile()
    {
        QFETCH(int, lines);
        QFETCH(QString, error);
        QFETCH(QStringList, entries);
        QFETCH(QString, label1);

        QTemporaryDir dir;
        writeLang(dir, NumberedLines(lines));
        create(dir.path() + '/');

        QCOMPARE(host->scripted.log, error.isEmpty() ? QStringList() : QStringList{error});
        QCOMPARE(child<QLabel>("Label1")->text(), label1);
        for (const char* name : kLists) {
            QCOMPARE(Texts(child<QComboBox>(name)), entries);
            QCOMPARE(child<QComboBox>(name)->currentIndex(), 0);
        }
        // The note takes index 41 and so needs 42 lines; the title takes index 42 and needs 43.
        // With exactly 42 lines the note is replaced and the title is not.
        if (lines < 42)
            QCOMPARE(child<QLabel>("lblNote")->text(),
                     QStringLiteral("Note: most styles work in Internet Explorer only."));
        if (lines < 43) QCOMPARE(form->windowTitle(), QStringLiteral("Colors and Styles"));
        QCOMPARE(css(), kDefaultCss);

        // Still created and usable; each new dialog reads the file afresh and reports again.
        host->scripted.colors.push_back(QColor(255, 255, 0));
        QTest::mouseClick(child<ColorSwatch>("panBackColor"), Qt::LeftButton);
        QCOMPARE(css()[0], std::string("BODY {background-color: #FFFF00}"));
        // The pick above left its own entry in the log; without clearing it, the comparison below
        // would fail.
        host->scripted.log.clear();
        form = new ColorsDialog(host->document, *host, host.get());
        QCOMPARE(host->scripted.log, error.isEmpty() ? QStringList() : QStringList{error});
    }

    // The file is read afresh by every new dialog.
    void newDialogRereadsTheFile()
    {
        QTemporaryDir dir;
        // 43 lines are the fewest that reach the title at index 42.
        writeLang(dir, NumberedLines(43));
        create(dir.path() + '/');
        QCOMPARE(form->windowTitle(), QStringLiteral("L42"));
        writeLang(dir, NumberedLines(43).replace("L42", "Farben"));
        // The host and the first dialog live on, so the new title can come only from reading the
        // file again.
        form = new ColorsDialog(host->document, *host, host.get());
        QCOMPARE(form->windowTitle(), QStringLiteral("Farben"));
    }
};

// The test class with Q_OBJECT is defined in a .cpp file, so the .moc file included next has to
// follow the class for the program to link.
QTEST_MAIN(ColorsDialogTest)
#include "colors_dialog_test.moc"
