// The language file across the three windows, built in the program's start-up order.

#include "association_prompt.h"
#include "byte_text.h"
#include "colors_dialog.h"
#include "file_association.h"
#include "main_controls.h"
#include "main_window.h"
#include "memory_registry.h"
#include "prompts.h"
#include "qt_translations.h"
#include "scripted_prompts.h"
#include "start_up.h"
#include "tree_model.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

#include <functional>
#include <map>
#include <memory>
#include <vector>

using namespace dendrix;
using namespace dendrix::ui;
using test::controls;
using test::ScriptedPrompts;

namespace {

// A file of `count` lines: line n reads "L<n>" unless `texts` has it. The line ends vary, as
// in files from several editors.
QByteArray NumberedLines(int count, const std::map<int, QByteArray>& texts = {})
{
    static const char* const kEnds[] = {"\r\n", "\n", "\r"};
    QByteArray file;
    for (int i = 0; i < count; ++i) {
        const auto text = texts.find(i);
        file += (text != texts.end() ? text->second : "L" + QByteArray::number(i)) + kEnds[i % 3];
    }
    return file;
}

// The main window's lines in the order it assigns them, with where each one lands.
struct MainLine {
    int line;
    std::function<QString(MainWindow&)> text;
};

const std::vector<MainLine>& MainLines()
{
    static const std::vector<MainLine> lines = {
        {7, [](MainWindow& f) { return controls(&f).addFolder->text(); }},
        {8, [](MainWindow& f) { return controls(&f).addDocument->text(); }},
        {9, [](MainWindow& f) { return controls(&f).remove->text(); }},
        {10, [](MainWindow& f) { return controls(&f).properties->title(); }},
        {11, [](MainWindow& f) { return controls(&f).frameLabel->text(); }},
        {12, [](MainWindow& f) { return controls(&f).textLinks->text(); }},
        {13, [](MainWindow& f) { return controls(&f).colors->toolTip(); }},
        {14, [](MainWindow& f) { return controls(&f).project->title(); }},
        {15, [](MainWindow& f) { return controls(&f).newProject->text(); }},
        {16, [](MainWindow& f) { return controls(&f).open->toolTip(); }},
        {17, [](MainWindow& f) { return controls(&f).save->toolTip(); }},
        {18, [](MainWindow& f) { return controls(&f).buildTest->text(); }},
        {19, [](MainWindow& f) { return controls(&f).build->text(); }},
        {20, [](MainWindow& f) { return controls(&f).browseOut->text(); }},
        {21, [](MainWindow& f) { return controls(&f).helpText->toPlainText(); }},
        {22, [](MainWindow& f) { return controls(&f).help->text(); }},
        {45, [](MainWindow& f) { return f.version(); }},
        {44, [](MainWindow& f) { return f.title(); }},
        {47, [](MainWindow& f) { return f.messages().NoItemsToBuild; }},
        {48, [](MainWindow& f) { return f.messages().SaveChangesTo; }},
        {49, [](MainWindow& f) { return f.messages().SaveChangesProject; }},
        {51, [](MainWindow& f) { return controls(&f).targetLabel->text(); }},
        {52, [](MainWindow& f) { return controls(&f).target->itemText(0); }},
        {53, [](MainWindow& f) { return controls(&f).target->itemText(1); }},
        {54, [](MainWindow& f) { return controls(&f).stateLabel->text(); }},
        {55, [](MainWindow& f) { return controls(&f).state->itemText(0); }},
        {56, [](MainWindow& f) { return controls(&f).state->itemText(1); }},
        {57, [](MainWindow& f) { return controls(&f).imageLabel->text(); }},
        {59, [](MainWindow& f) { return f.messages().NewFolder; }},
        {60, [](MainWindow& f) { return f.messages().NewDocument; }},
        {61, [](MainWindow& f) { return f.messages().RootFolder; }},
        {63, [](MainWindow& f) { return f.messages().SameNode; }},
        {64, [](MainWindow& f) { return f.messages().CantDragRoot; }},
        {65, [](MainWindow& f) { return f.messages().ParentOntoChild; }},
        {66, [](MainWindow& f) { return f.messages().SelectFolder; }},
        {67, [](MainWindow& f) { return f.messages().NothingSelected; }},
        {68, [](MainWindow& f) { return f.messages().RemoveRoot; }},
        {69, [](MainWindow& f) { return f.messages().NoItemsToSave; }},
        {70, [](MainWindow& f) { return f.messages().SaveAsHint; }},
        {71, [](MainWindow& f) { return f.messages().SaveHint; }},
        {72, [](MainWindow& f) { return f.messages().NewerVersion; }},
        {73, [](MainWindow& f) { return f.messages().NotProjectFile; }},
        {75, [](MainWindow& f) { return controls(&f).captionLabel->text(); }},
        {76, [](MainWindow& f) { return controls(&f).linkLabel->text(); }},
        {77, [](MainWindow& f) { return controls(&f).globals->title(); }},
        {79, [](MainWindow& f) { return controls(&f).saveAction->text(); }},
        {80, [](MainWindow& f) { return controls(&f).saveAsAction->text(); }},
    };
    return lines;
}

// The three windows as the program's start-up creates them: the main window, the colors
// dialog, the association prompt; every box of all three lands in one scripted log. The prompt
// works on a registry in memory, never the user's.
struct StartedWindows {
    ScriptedPrompts prompts;
    MemoryRegistry registry;
    platform::FileAssociation association{registry, "/opt/dendrix/dendrix"};
    StartUp start;
    MainWindow* form;

    explicit StartedWindows(const QString& appDir)
        : start(prompts, association, AppFolder::Portable(FromQt(appDir))), form(&start.mainWindow())
    {
    }
    ColorsDialog* colorsDialogIfCreated() { return form->colorsDialogIfCreated(); }
    AssociationPrompt* associationPrompt() { return form->associationPrompt(); }

    template <class T>
    static T* child(QWidget* window, const char* name)
    {
        auto* w = window->findChild<T*>(QLatin1String(name));
        if (!w) qFatal("no child %s", name);
        return w;
    }
    template <class T>
    T* colors(const char* name)
    {
        return child<T>(colorsDialogIfCreated(), name);
    }
    template <class T>
    T* prompt(const char* name)
    {
        return child<T>(associationPrompt(), name);
    }
};

}  // namespace

class LanguageTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    QString appDir() const { return dir.path() + '/'; }

    void writeLang(const QByteArray& bytes)
    {
        QFile file(dir.filePath(QStringLiteral("Lang.ini")));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(bytes), bytes.size());
    }

private slots:
    void cleanup() { QFile::remove(dir.filePath(QStringLiteral("Lang.ini"))); }

    // A file of any length: the main window assigns its lines in order up to the first one the
    // file lacks, reports that one, and keeps the built-in texts of it and all after it.
    void mainWindowStopsAtFirstMissingLine_data()
    {
        QTest::addColumn<int>("count");
        for (int count = 0; count <= 81; ++count) QTest::addRow("%d lines", count) << count;
    }

    void mainWindowStopsAtFirstMissingLine()
    {
        QFETCH(int, count);
        ScriptedPrompts prompts;
        MainWindow builtIn(prompts, appDir());
        QVERIFY(prompts.log.isEmpty());

        writeLang(NumberedLines(count));
        MainWindow form(prompts, appDir());

        int missing = -1;
        for (const MainLine& l : MainLines()) {
            if (missing < 0 && l.line >= count) missing = l.line;
            QString expected = missing < 0 ? "L" + QString::number(l.line) : l.text(builtIn);
            if (l.line == 44 && missing < 0) expected = "L44 L45";
            QCOMPARE(l.text(form), expected);
        }
        QCOMPARE(prompts.log,
                 missing < 0 ? QStringList()
                             : QStringList{QString("error: List index out of bounds (%1)").arg(missing)});
        // The start-up title stays whatever the file says.
        QCOMPARE(form.windowTitle(), QStringLiteral("Dendrix 2.1"));
    }

    // Each window applies the file itself, so one short file gives up to three error boxes in
    // start-up order, and each window keeps what it assigned before its missing line.
    void startUpWithShortOrFullFile_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("errors");
        QTest::addColumn<QString>("addFolder");    // main, line 7
        QTest::addColumn<QString>("title");        // main, FTitle from lines 44 and 45
        QTest::addColumn<QString>("thirdStyle");   // colors, entry 3 of a decoration list
        QTest::addColumn<QString>("note");         // colors, line 41
        QTest::addColumn<QString>("promptLine");   // prompt, line 24
        QTest::addColumn<QString>("promptTitle");  // prompt, line 44
        const QString e = QStringLiteral("error: List index out of bounds (%1)");
        const QString note = QStringLiteral("Note: most styles work in Internet Explorer only.");
        const QString promptLine =
            QStringLiteral("Dendrix  is not registered as a default program for .DNX files");

        QTest::newRow("empty") << 0 << QStringList{e.arg(7), e.arg(30), e.arg(24)} << "New Folder"
                               << "Dendrix 2.1"
                               << "line-through" << note << promptLine << "Dendrix";
        QTest::newRow("40 lines") << 40 << QStringList{e.arg(45), e.arg(40), e.arg(44)} << "L7"
                                  << "Dendrix 2.1"
                                  << "line-through" << note << "L24"
                                  << "Dendrix";
        QTest::newRow("45 lines") << 45 << QStringList{e.arg(45)} << "L7"
                                  << "Dendrix 2.1"
                                  << "L40"
                                  << "L41"
                                  << "L24"
                                  << "L44";
        QTest::newRow("81 lines") << 81 << QStringList() << "L7"
                                  << "L44 L45"
                                  << "L40"
                                  << "L41"
                                  << "L24"
                                  << "L44";
    }

    void startUpWithShortOrFullFile()
    {
        QFETCH(int, count);
        QFETCH(QStringList, errors);
        QFETCH(QString, addFolder);
        QFETCH(QString, title);
        QFETCH(QString, thirdStyle);
        QFETCH(QString, note);
        QFETCH(QString, promptLine);
        QFETCH(QString, promptTitle);
        writeLang(NumberedLines(count));
        StartedWindows w(appDir());

        QCOMPARE(w.prompts.log, errors);
        QCOMPARE(controls(w.form).addFolder->text(), addFolder);
        QCOMPARE(w.form->title(), title);
        for (const char* list : {"boxLinkStyle", "boxVisitedLinkStyle", "boxActivatedLinkStyle"}) {
            QCOMPARE(w.colors<QComboBox>(list)->itemText(3), thirdStyle);
            QCOMPARE(w.colors<QComboBox>(list)->currentIndex(), 0);
        }
        QCOMPARE(w.colors<QLabel>("lblNote")->text(), note);
        QCOMPARE(w.prompt<QLabel>("Label1")->text(), promptLine);
        QCOMPARE(w.associationPrompt()->windowTitle(), promptTitle);
        QVERIFY(!w.colorsDialogIfCreated()->isVisible());
        QVERIFY(!w.associationPrompt()->isVisible());
        QCOMPARE(ApplicationTitle(), QStringLiteral("Dendrix"));

        // The main window works after its error; New resets the document that the same colors
        // dialog shows, without reading the file again.
        w.prompts.log.clear();
        w.form->treeEditor().addFolder();
        QCOMPARE(w.form->document().tree().count(), std::size_t{1});
        w.form->document().setSaved(true);
        const QPointer<ColorsDialog> before = w.colorsDialogIfCreated();
        w.form->newProject();
        QVERIFY(!before.isNull() && before == w.colorsDialogIfCreated());
        QCOMPARE(w.prompts.log, QStringList());
        QVERIFY(w.form->document().tree().empty());  // New finished all the same
        QCOMPARE(w.colors<QComboBox>("boxLinkStyle")->itemText(3), thirdStyle);
    }

    // A file that exists but cannot be read: each window says so and keeps its built-in texts.
    void unreadableFile()
    {
        // /proc/self/mem opens but fails at its first read, even for root, whom no file mode stops.
        QVERIFY(QFile::link(QStringLiteral("/proc/self/mem"), dir.filePath(QStringLiteral("Lang.ini"))));
        StartedWindows w(appDir());
        const QString error = "error: Cannot open file " + appDir() + "Lang.ini: Input/output error.";
        QCOMPARE(w.prompts.log, QStringList({error, error, error}));
        QCOMPARE(controls(w.form).addFolder->text(), QStringLiteral("New Folder"));
        QCOMPARE(w.colorsDialogIfCreated()->windowTitle(), QStringLiteral("Colors and Styles"));
        QCOMPARE(w.associationPrompt()->windowTitle(), QStringLiteral("Dendrix"));
    }

    // The import's two lines follow the web options; a file that ends before one keeps its
    // built-in text and shows no error.
    void importLinesAfterTheWebOptions_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("menuEntry");
        QTest::addColumn<QString>("folderButton");
        QTest::newRow("83 lines") << 83 << "Import..."
                                  << "Choose Folder";
        QTest::newRow("84 lines") << 84 << "L83"
                                  << "Choose Folder";
        QTest::newRow("85 lines") << 85 << "L83"
                                  << "L84";
    }

    void importLinesAfterTheWebOptions()
    {
        QFETCH(int, count);
        QFETCH(QString, menuEntry);
        QFETCH(QString, folderButton);
        writeLang(NumberedLines(count));
        StartedWindows w(appDir());
        QVERIFY(w.prompts.log.isEmpty());
        QCOMPARE(controls(w.form).importAction->text(), menuEntry);
        w.form->importSite();
        QCOMPARE(w.prompts.fileRequests.size(), 1);
        QCOMPARE(w.prompts.fileRequests.front().folderButton, folderButton);
    }

    // The changed-file question's three lines follow the menus', each optional.
    void changedFileLinesAfterTheMenus()
    {
        const MainMessages builtIn;
        for (int count : {112, 113, 114, 115}) {
            writeLang(NumberedLines(count));
            ScriptedPrompts prompts;
            MainWindow form(prompts, appDir());
            QVERIFY2(prompts.log.isEmpty(), qPrintable(prompts.log.join('\n')));
            const MainMessages& m = form.messages();
            QCOMPARE(m.FileChanged, count > 112 ? QString("L112") : builtIn.FileChanged);
            QCOMPARE(m.OverwriteAnswer, count > 113 ? QString("L113") : builtIn.OverwriteAnswer);
            QCOMPARE(m.SaveAsAnswer, count > 114 ? QString("L114") : builtIn.SaveAsAnswer);
        }
    }

    // The line naming the language's locale makes Qt's own buttons speak it; a file without
    // the line gives English ones again.
    void localeLineTranslatesQtsOwnTexts()
    {
        if (!QFile::exists(QtTranslationsFolder() + QStringLiteral("/qtbase_de.qm")))
            QSKIP("Qt's German translation is not installed (Debian: qt6-translations-l10n)");
        const auto cancelText = [] {
            QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
            return box.button(QDialogButtonBox::Cancel)->text().remove('&');
        };
        for (const auto& [file, cancel] : {std::pair{NumberedLines(116, {{115, " de "}}), QString("Abbrechen")},
                                           {NumberedLines(115), QString("Cancel")}}) {
            writeLang(file);
            ScriptedPrompts prompts;
            MainWindow form(prompts, appDir());
            QVERIFY(prompts.log.isEmpty());
            QCOMPARE(cancelText(), cancel);
        }
    }

    // The special rules of a complete file: texts used as they are, byte for byte.
    void specialRules()
    {
        const QByteArray file = NumberedLines(81, {{10, "   "},
                                                   {21, "one\\Ntwo\\nthree"},
                                                   {44, " Baum "},
                                                   {45, "2.1\xB2"},
                                                   {52, "Hauptrahmen"},
                                                   {59, "Ordner \xE4"},
                                                   {60, "Dokument \x80\x81"},
                                                   {61, "Wurzel \xFF"}}) +
                                "L81, the first web option line\r\n";
        writeLang(file);
        StartedWindows w(appDir());
        MainWindow& f = *w.form;
        QVERIFY(w.prompts.log.isEmpty());

        QCOMPARE(controls(&f).properties->title(), QStringLiteral("   "));
        QCOMPARE(controls(&f).helpText->toPlainText(), QStringLiteral("one\ntwo\nthree"));
        QCOMPARE(controls(&f).helpText->document()->blockCount(), 3);
        QCOMPARE(FromQt(f.version()), std::string("2.1\xB2"));
        QCOMPARE(FromQt(f.title()), std::string(" Baum  2.1\xB2"));
        QCOMPARE(f.windowTitle(), QStringLiteral("Dendrix 2.1"));
        QCOMPARE(w.associationPrompt()->windowTitle(), QStringLiteral(" Baum "));
        QCOMPARE(controls(&f).saveAsAction->text(), QStringLiteral("L80"));
        // The image box stands in for its hidden label.
        QCOMPARE(controls(&f).image->lineEdit()->placeholderText(), QStringLiteral("L57"));

        // The Save hint: line 17 at start-up, then 71 and 70 as the state changes.
        QCOMPARE(controls(&f).save->toolTip(), QStringLiteral("L17"));
        f.document().setSaved(false);
        QCOMPARE(controls(&f).save->toolTip(), QStringLiteral("L71"));
        f.document().setSaved(true);
        QCOMPARE(controls(&f).save->toolTip(), QStringLiteral("L70"));

        // New nodes get lines 61, 59 and 60, bytes unchanged.
        f.treeEditor().addFolder();
        TreeNode* root = f.document().tree().nodeAt(0);
        QCOMPARE(root->caption(), std::string("Wurzel \xFF"));
        f.treeEditor().selectNode(root);
        f.treeEditor().addFolder();
        QCOMPARE(f.document().tree().nodeAt(1)->caption(), std::string("Ordner \xE4"));
        f.treeEditor().selectNode(root);
        f.treeEditor().addDocument();
        QCOMPARE(f.document().tree().nodeAt(2)->caption(), std::string("Dokument \x80\x81"));

        // They reach the saved file unchanged, and the title is built from lines 44 and 45.
        const QString saved = dir.filePath(QStringLiteral("site.dnx"));
        w.prompts.fileNames.push_back(saved);
        f.saveAs();
        QFile project(saved);
        QVERIFY(project.open(QIODevice::ReadOnly));
        const QByteArray bytes = project.readAll();
        QVERIFY(bytes.contains("\r\nWurzel \xFF\r\n\tOrdner \xE4\r\n\tDokument \x80\x81\r\n"));
        QCOMPARE(FromQt(f.windowTitle()), std::string("site.dnx -  Baum  2.1\xB2"));

        // Entry 0 of the link-target list shows line 52 until the frame name is next written.
        QCOMPARE(controls(&f).target->itemText(0), QStringLiteral("Hauptrahmen"));
        controls(&f).frame->setFocus();
        QTest::keyClicks(controls(&f).frame, "x");
        QCOMPARE(controls(&f).target->itemText(0), QStringLiteral("main_framex"));
        QCOMPARE(controls(&f).target->itemText(1), QStringLiteral("L53"));
    }
};

QTEST_MAIN(LanguageTest)
#include "language_test.moc"
