#include "association_prompt.h"
#include "byte_text.h"
#include "color_swatch.h"
#include "colors_dialog.h"
#include "file_association.h"
#include "main_controls.h"
#include "main_window.h"
#include "memory_registry.h"
#include "node_tree_view.h"
#include "scripted_prompts.h"
#include "window_helpers.h"
#include "styles.h"
#include "tree_model.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

using namespace dendrix;
using namespace dendrix::ui;
using test::controls;
using test::ScriptedPrompts;
using test::UseDocumentsFolder;

namespace {

// Scripted prompts that can look at the editor at the moment the page is opened, which is
// while a build still runs.
class BuildPrompts : public ScriptedPrompts {
public:
    std::function<void()> onShellOpen;
    void shellOpen(const QString& path) override
    {
        ScriptedPrompts::shellOpen(path);
        if (onShellOpen) onShellOpen();
    }
};

QByteArray Crlf(std::initializer_list<const char*> lines)
{
    QByteArray out;
    for (const char* line : lines) out += QByteArray(line) + "\r\n";
    return out;
}

// Every field and setting away from its default; the root's caption is Windows-1252.
// Root (0) > Products (state 0) > Deep (state 1) > document Widget; Products > Empty (state 1,
// no children); Root > document About.
// clang-format off
const QByteArray kSample = Crlf({"Dendrix Project File",
                                 "2000",
                                 "Site \xE9t\xE9",
                                 "\tProducts",
                                 "\t\tDeep",
                                 "\t\t\tWidget",
                                 "\t\tEmpty",
                                 "\tAbout",
                                 "/---- * DNXP IMGs * ----/",
                                 "0", "0", "0", "2", "0", "2",
                                 "/---- * DNXP URLs * ----/",
                                 "", "products.html", "", "widget.html", "", "about.html",
                                 "/---- * DNXP Trgts * ----/",
                                 "0", "0", "0", "1", "0", "0",
                                 "/---- * DNXP OpenFolders * ----/",
                                 "0", "0", "1", "-1", "1", "-1",
                                 "/---- * DNXP Opt * ----/",
                                 "content",
                                 "NO_TextLinks",
                                 "#102030", "#405060", "#708090", "#A0B0C0", "#D0E0F0",
                                 "1", "2", "3",
                                 "AUTO_CLOSE_YES",
                                 "/---- * DNXP Cust IMG * ----/",
                                 "", "", "", "ftv2doc_1.gif", "", "",
                                 "/---- *END IMG* ----/"});
// clang-format on

// A shown main window with its colors dialog over a temporary application folder holding
// Projects/ and, unless told otherwise, out/ with the page and one custom icon.
struct Editor {
    QTemporaryDir dir;
    QString app;
    BuildPrompts prompts;
    MemoryRegistry registry;  // never registered: the offer is made whenever it is reached
    platform::FileAssociation association{registry, "/opt/dendrix/dendrix"};
    QTimer answerOffer;
    std::unique_ptr<MainWindow> form;

    // With `arguments`, the window also gets the association prompt; each time it comes up,
    // "offer" is logged and the prompt answered No.
    explicit Editor(bool withOut = true, const QStringList& arguments = {})
    {
        app = dir.path() + "/";
        QDir(app).mkpath("Projects");
        UseDocumentsFolder(app + "Documents");
        if (withOut) {
            QDir(app).mkpath("out");
            write("out/index.html", "<html></html>");
            write("out/ftv2doc_1.gif", "GIF89a");
        }
        form = std::make_unique<MainWindow>(prompts, app);
        form->colorsDialog();
        if (!arguments.isEmpty()) {
            form->setStartupArguments(arguments);
            form->createAssociationPrompt(association);
            answerOffer.setInterval(5);
            QObject::connect(&answerOffer, &QTimer::timeout, [this] {
                auto* prompt = qobject_cast<AssociationPrompt*>(QApplication::activeModalWidget());
                if (!prompt || !prompt->isVisible()) return;
                prompts.log << "offer";
                prompt->findChild<QPushButton*>(QStringLiteral("BitBtn2"))->click();
            });
            answerOffer.start();
        }
        QSignalSpy shown(form.get(), &MainWindow::shown);
        form->show();
        shown.wait(5000);
    }
    MainWindow* operator->() { return form.get(); }
    TreeModel& model() { return form->document().model(); }
    TreeNode* node(std::size_t n) { return form->document().tree().nodeAt(n); }

    QString path(const QString& relative) const { return app + relative; }
    void write(const QString& relative, const QByteArray& bytes)
    {
        QFile f(path(relative));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray read(const QString& relative) const
    {
        QFile f(path(relative));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // A root folder with a document: an unsaved project made with the editing commands.
    void makeProject()
    {
        controls(form).addFolder->click();
        controls(form).addDocument->click();
    }
    void open(const QString& file)
    {
        prompts.fileNames.push_back(file);
        controls(form).open->click();
    }
    void saveAs(const QString& file)
    {
        prompts.fileNames.push_back(file);
        controls(form).saveAsAction->trigger();
    }
    void edit() { controls(form).autoClose->click(); }

    ColorsDialog& colors() { return form->colorsDialog(); }
    template <class T>
    T* colorControl(const char* name)
    {
        return colors().findChild<T*>(QLatin1String(name));
    }

    // Everything a failed command must leave alone.
    QStringList snapshot()
    {
        QStringList out;
        form->document().tree().forEach([&](const TreeNode* n) {
            const TMyRec r = n->recordValue();
            out << QStringList{QString::number(n->level()),
                               ToQt(n->caption()),
                               QString::number(n->imageIndex()),
                               ToQt(r.Link),
                               ToQt(r.Target),
                               ToQt(r.OpenState),
                               ToQt(r.ImageName),
                               controls(form).tree->isExpanded(model().indexOf(n)) ? "open" : "closed"}
                       .join('|');
        });
        const TreeNode* selected = form->treeEditor().selectedNode();
        out << "selected " + (selected ? QString::number(form->document().tree().absoluteIndex(selected)) : "none");
        const GlobalOptions o = form->document().options();
        out << ToQt(o.TargetFrame) + " " + controls(form).target->itemText(0) + " " +
                   QString::number(o.UseTextLinks) + QString::number(o.AutoClose);
        const StyleSettings s = form->document().style();
        out << QStringList{QString::number(s.BackColor),          QString::number(s.TextColor),
                           QString::number(s.LinkColor),          QString::number(s.VisitedLinkColor),
                           QString::number(s.ActivatedLinkColor), QString::number(s.LinkStyle),
                           QString::number(s.VisitedLinkStyle),   QString::number(s.ActivatedLinkStyle)}
                   .join(' ');
        out << form->document().fileName() << form->windowTitle() << ApplicationTitle()
            << QString::number(form->document().saved()) + " " + controls(form).save->toolTip();
        out << controls(form).caption->text() << controls(form).link->text();
        return out;
    }
};

QStringList Lines(const QByteArray& bytes)
{
    QStringList out;
    for (const QByteArray& line : bytes.split('\n'))
        out << QString::fromLatin1(line).chopped(line.endsWith('\r'));
    if (!out.isEmpty() && out.last().isEmpty()) out.removeLast();
    return out;
}

}  // namespace

class ProjectCommandsTest : public QObject {
    Q_OBJECT
private slots:
    void init() { SetApplicationTitle("Dendrix"); }
    void openShowsEveryFieldAndSavesItBackByteForByte();
    void guiEditsRoundTrip();
    void afterLoadExpansion();
    void damagedRecordsDoNotStopTheAfterLoadSteps();
    void dialogSettings();
    void typedNames_data();
    void typedNames();
    void lastFolderOutlivesTheWindow();
    void saveButtonAndItsMenu();
    void question_data();
    void question();
    void titles();
    void newResetsAndKeeps();
    void newProjectGetsTheModernThemeAndASiteFolder();
    void colorsReachTheFileAndTheStyleSheet();
    void buildWritesBothFiles();
    void webOptionsOpenSaveAndBuild();
    void buildFollowsTheProjectsOutputFolder();
    void buildFailures();
    void saveFailureChangesNothing();
    void saveAsksWhenAnotherProgramChangedTheFile();
    void refusedOrFailedOpenChangesNothing_data();
    void refusedOrFailedOpenChangesNothing();
    void commandLineProject_data();
    void commandLineProject();
    void reloadOnActivation();
};

void ProjectCommandsTest::openShowsEveryFieldAndSavesItBackByteForByte()
{
    Editor e;
    e.write("Projects/site.dnx", kSample);
    e.open(e.path("Projects/site.dnx"));
    QCOMPARE(e.prompts.log, QStringList{"openDialog: " + e.path("Documents")});

    QCOMPARE(e->document().tree().count(), std::size_t(6));
    QCOMPARE(FromQt(controls(e).caption->text()), std::string("Site \xE9t\xE9"));
    const TMyRec widget = e.node(3)->recordValue();
    QCOMPARE(widget.Link, std::string("widget.html"));
    QCOMPARE(widget.Target, std::string("1"));
    QCOMPARE(widget.ImageName, std::string("ftv2doc_1.gif"));
    QVERIFY(e.node(3)->isDocument());
    QCOMPARE(controls(e).frame->text(), QString("content"));
    QCOMPARE(controls(e).target->itemText(0), QString("content"));
    QVERIFY(!controls(e).textLinks->isChecked());
    QVERIFY(controls(e).autoClose->isChecked());
    const StyleSettings s = e->document().style();
    QCOMPARE(s.BackColor, TColor(0x302010));
    QCOMPARE(s.ActivatedLinkColor, TColor(0xF0E0D0));
    QCOMPARE(s.LinkStyle, 1);
    QCOMPARE(s.VisitedLinkStyle, 2);
    QCOMPARE(s.ActivatedLinkStyle, 3);
    // Opening sets the dialog without counting as an edit.
    QVERIFY(e->document().saved());
    QCOMPARE(controls(e).save->toolTip(), QString("Save"));

    e.saveAs(e.path("Projects/copy.dnx"));
    QCOMPARE(e.read("Projects/copy.dnx"), kSample);
    QCOMPARE(e->document().fileName(), e.path("Projects/copy.dnx"));
}

void ProjectCommandsTest::guiEditsRoundTrip()
{
    Editor e;
    e.makeProject();  // a root folder and a document, the document selected
    QTest::keyClicks(controls(e).caption, "Caf");
    controls(e).caption->insert("\u00e9");  // typed with a compose key
    QTest::keyClicks(controls(e).caption, " \"quoted\"");
    QTest::keyClicks(controls(e).link, "page.html");
    controls(e).target->setCurrentIndex(1);
    controls(e).image->setEditText("ftv2doc_1.gif");
    controls(e).frame->selectAll();
    QTest::keyClicks(controls(e).frame, "right");
    controls(e).textLinks->click();
    controls(e).autoClose->click();
    QVERIFY(!e->document().saved());
    const QStringList before = e.snapshot();

    e.prompts.fileNames.push_back(e.path("Projects/edited.dnx"));
    controls(e).save->click();  // unsaved without a file: the dialog asks for one
    QCOMPARE(e.prompts.entries("saveDialog").size(), 1);
    QVERIFY(e->document().saved());

    controls(e).newProject->click();
    QCOMPARE(e->document().tree().count(), std::size_t(0));
    e.open(e.path("Projects/edited.dnx"));
    e->treeEditor().selectNode(e.node(1));
    e->propertyPanel().showNode(e.node(1));
    const QStringList after = e.snapshot();
    // Both nodes with every field, the selection, the options and the style settings.
    QCOMPARE(after.mid(0, 5), before.mid(0, 5));
    QCOMPARE(controls(e).caption->text(), QString("Caf\u00e9 \"quoted\""));
    QCOMPARE(controls(e).image->currentText(), QString("ftv2doc_1.gif"));
}

void ProjectCommandsTest::afterLoadExpansion()
{
    Editor e;
    e.write("Projects/site.dnx", kSample);
    e.open(e.path("Projects/site.dnx"));
    const auto expanded = [&](std::size_t n) { return controls(e).tree->isExpanded(e.model().indexOf(e.node(n))); };
    // The root always; "Products" (state 0) because the opened "Deep" lies inside it.
    QVERIFY(expanded(0));
    QVERIFY(expanded(1));
    QVERIFY(expanded(2));
    QCOMPARE(e.node(2)->imageIndex(), int(nkOpenFolder));
    // "Empty" is opened in the file but has nothing to show: closed, with the closed image.
    QVERIFY(!expanded(4));
    QCOMPARE(e.node(4)->imageIndex(), int(nkClosedFolder));
    // The root is selected and shown in the panel, as open.
    QCOMPARE(e->treeEditor().selectedNode(), e.node(0));
    QCOMPARE(controls(e).state->currentIndex(), 1);
    QVERIFY(!controls(e).state->isEnabled());

    // With every other folder closed in the file, only the root opens.
    QByteArray closed = kSample;
    closed.replace("OpenFolders * ----/\r\n0\r\n0\r\n1\r\n-1\r\n1\r\n",
                   "OpenFolders * ----/\r\n1\r\n0\r\n0\r\n-1\r\n0\r\n");
    QVERIFY(closed != kSample);
    e.write("Projects/closed.dnx", closed);
    e.open(e.path("Projects/closed.dnx"));
    QCOMPARE(e->document().fileName(), e.path("Projects/closed.dnx"));
    QVERIFY(expanded(0));
    for (std::size_t n : {1, 2, 4}) {
        QVERIFY(!expanded(n));
        QCOMPARE(e.node(n)->imageIndex(), int(nkClosedFolder));
    }
}

void ProjectCommandsTest::damagedRecordsDoNotStopTheAfterLoadSteps()
{
    Editor e;
    QByteArray damaged = kSample;
    // The root's target and the document's state are not numbers.
    damaged.replace("Trgts * ----/\r\n0\r\n", "Trgts * ----/\r\nx\r\n");
    damaged.replace("OpenFolders * ----/\r\n0\r\n0\r\n1\r\n-1\r\n",
                    "OpenFolders * ----/\r\n0\r\n0\r\n1\r\nzz\r\n");
    QCOMPARE(damaged.count("x\r\n") + damaged.count("zz\r\n"), 2);
    e.write("Projects/damaged.dnx", damaged);
    e.open(e.path("Projects/damaged.dnx"));
    QVERIFY(e.prompts.entries("error").isEmpty());
    QCOMPARE(e->treeEditor().selectedNode(), e.node(0));
    QCOMPARE(controls(e).target->currentIndex(), -1);
    QVERIFY(controls(e).tree->isExpanded(e.model().indexOf(e.node(2))));
    QCOMPARE(e->document().fileName(), e.path("Projects/damaged.dnx"));
    QCOMPARE(e->windowTitle(), QString("damaged.dnx - Dendrix 2.1"));
    QVERIFY(e->document().saved());
}

void ProjectCommandsTest::dialogSettings()
{
    const QString filter = "Dendrix Projects (*.dnx)|*.dnx|All Files (*.*)|*.*";
    Editor e;
    e.makeProject();
    controls(e).save->click();  // cancelled
    FileDialogRequest r = e.prompts.fileRequests.last();
    QCOMPARE(r.directory, e.path("Documents"));  // no folder used yet
    QCOMPARE(r.title, QString("Save As"));
    QCOMPARE(r.fileName, QString("new_tree.dnx"));
    QCOMPARE(r.filter, filter);
    QCOMPARE(r.defaultSuffix, QString("dnx"));
    QVERIFY(r.confirmOverwrite);
    QVERIFY(!e->document().saved());
    QVERIFY(e->document().fileName().isEmpty());

    QDir(e.app).mkpath("elsewhere");
    e.saveAs(e.path("elsewhere/mine.dnx"));
    controls(e).save->click();  // saved: Save As, starting at the current file
    r = e.prompts.fileRequests.last();
    QCOMPARE(r.directory, e.path("elsewhere"));
    QCOMPARE(r.fileName, QString("mine.dnx"));
    QCOMPARE(r.filter, filter);
    QVERIFY(r.confirmOverwrite);

    controls(e).open->click();  // from the folder used last, with no name; cancelled: nothing changes
    r = e.prompts.fileRequests.last();
    QCOMPARE(r.directory, e.path("elsewhere"));
    QCOMPARE(r.title, QString("Open"));
    QVERIFY(r.fileName.isEmpty());
    QCOMPARE(r.filter, filter);
    QVERIFY(r.defaultSuffix.isEmpty());  // the dialog would add it to a name that exists as typed
    QVERIFY(!r.confirmOverwrite);
    QCOMPARE(e->document().fileName(), e.path("elsewhere/mine.dnx"));
    QCOMPARE(e->document().tree().count(), std::size_t(2));
}

void ProjectCommandsTest::typedNames_data()
{
    QTest::addColumn<bool>("save");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("existing");  // projects in Projects/ before the command
    QTest::addColumn<QString>("result");        // the project's file afterwards; empty: none
    QTest::newRow("open adds .dnx") << false << "acme" << QStringList{"acme.dnx"} << "acme.dnx";
    QTest::newRow("open as typed when it exists") << false << "acme" << QStringList{"acme", "acme.dnx"} << "acme";
    QTest::newRow("open neither") << false << "ghost" << QStringList{"ghost.txt"} << "";
    QTest::newRow("save adds .dnx") << true << "mine" << QStringList{} << "mine.dnx";
    QTest::newRow("save keeps an extension") << true << "mine.txt" << QStringList{} << "mine.txt";
    QTest::newRow("save completes a bare dot") << true << "site." << QStringList{} << "site.dnx";
    QTest::newRow("a leading dot is no extension") << true << ".site" << QStringList{} << ".site.dnx";
}

// What the author types into the dialog, which hands it over unchanged.
void ProjectCommandsTest::typedNames()
{
    QFETCH(bool, save);
    QFETCH(QString, typed);
    QFETCH(QStringList, existing);
    QFETCH(QString, result);
    Editor e;
    for (const QString& name : existing) e.write("Projects/" + name, kSample);
    const QString path = e.path("Projects/" + typed);
    if (save) {
        e.makeProject();
        e.saveAs(path);
        QVERIFY(QFileInfo::exists(e.path("Projects/" + result)));
        QCOMPARE(QDir(e.path("Projects")).entryList(QDir::Files | QDir::Hidden), QStringList{result});
    } else {
        e.open(path);
    }
    if (result.isEmpty()) {
        QVERIFY(e->document().fileName().isEmpty());
        QVERIFY2(e.prompts.log.last().startsWith("error: Cannot open file " + path), qPrintable(e.prompts.log.last()));
    } else {
        QCOMPARE(e->document().fileName(), e.path("Projects/" + result));
        QVERIFY(e->document().saved());
    }
}

// The folder a dialog went to is kept with the recent projects and is where it starts next
// time; one that has gone gives way to the documents folder.
void ProjectCommandsTest::lastFolderOutlivesTheWindow()
{
    MemoryRegistry registry;
    Editor e;
    e->useRecentProjects(registry);
    QDir(e.app).mkpath("sites/a");
    QDir(e.app).mkpath("sites/b/site");
    e.write("sites/a/one.dnx", kSample);
    e.open(e.path("sites/a/one.dnx"));
    e.prompts.fileNames.push_back(e.path("sites/b/site"));
    controls(e).importAction->trigger();
    QCOMPARE(e.prompts.entries("openDialog: "),
             (QStringList{"openDialog: " + e.path("Documents"), "openDialog: " + e.path("Documents")}));

    ScriptedPrompts prompts;
    MainWindow second(prompts, e.app);
    second.useRecentProjects(registry);
    second.openProject();
    second.importSite();
    QCOMPARE(prompts.log, (QStringList{"openDialog: " + e.path("sites/a"), "openDialog: " + e.path("sites/b")}));
    QVERIFY(QDir(e.path("sites")).removeRecursively());
    prompts.log.clear();
    second.openProject();
    QCOMPARE(prompts.log, QStringList{"openDialog: " + e.path("Documents")});
}

void ProjectCommandsTest::saveButtonAndItsMenu()
{
    Editor e;
    const QString file = e.path("Projects/a.dnx");
    e.makeProject();
    e.saveAs(file);
    QCOMPARE(controls(e).save->toolTip(), QString("Save as..."));

    e.prompts.log.clear();
    controls(e).save->click();  // saved: asks for a new name (cancelled here)
    QCOMPARE(e.prompts.log, QStringList{"saveDialog: " + e.path("Projects")});

    e.edit();
    QCOMPARE(controls(e).save->toolTip(), QString("Save"));
    e.prompts.log.clear();
    controls(e).save->click();  // unsaved with a file: straight to it
    QVERIFY(e.prompts.log.isEmpty());
    e.edit();
    e.write("Projects/a.dnx", "old");
    e.prompts.answers.push_back(Answer::Yes);
    controls(e).save->click();  // changed by another program: overwritten when the user says so
    QCOMPARE(e.prompts.entries("askChoice").size(), 1);
    QVERIFY(e.read("Projects/a.dnx").startsWith("Dendrix Project File\r\n"));
    QVERIFY(e->document().saved());

    e.prompts.log.clear();
    e.write("Projects/a.dnx", "old");
    e.prompts.answers.push_back(Answer::Yes);
    controls(e).saveAction->trigger();  // even with nothing changed, no save dialog
    QCOMPARE(e.prompts.log.size(), 1);
    QVERIFY(e.prompts.log.first().startsWith("askChoice: "));
    QVERIFY(e.read("Projects/a.dnx").startsWith("Dendrix Project File\r\n"));

    controls(e).saveAsAction->trigger();
    QCOMPARE(e.prompts.entries("saveDialog").size(), 1);

    // The menu is the button's context menu; a right click does not press the button.
    QCOMPARE(controls(e).save->contextMenuPolicy(), Qt::CustomContextMenu);
    QCOMPARE(controls(e).saveMenu->actions(), (QList<QAction*>{controls(e).saveAction, controls(e).saveAsAction}));
    QCOMPARE(controls(e).saveAction->text(), QString("Save"));
    QCOMPARE(controls(e).saveAsAction->text(), QString("Save As..."));
    e.prompts.log.clear();
    QContextMenuEvent menu(QContextMenuEvent::Mouse, {5, 5}, controls(e).save->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(controls(e).save, &menu);
    QTRY_VERIFY(controls(e).saveMenu->isVisible());
    controls(e).saveMenu->hide();
    QTest::mouseClick(controls(e).save, Qt::RightButton);
    QVERIFY(e.prompts.log.isEmpty());

    controls(e).newProject->click();
    controls(e).save->click();
    QCOMPARE(e.prompts.log, QStringList{"message: No items to save!"});
}

void ProjectCommandsTest::question_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("hasFile");
    QTest::addColumn<int>("answerValue");
    QTest::addColumn<QString>("saveTo");  // what the save dialog gives: empty is Cancel
    QTest::addColumn<bool>("proceeds");
    QTest::addColumn<bool>("written");
    for (const char* command : {"new", "open", "close"}) {
        const auto row = [&](const char* name) -> QTestData& {
            return QTest::addRow("%s: %s", command, name) << QString(command);
        };
        row("cancel") << false << int(Answer::Cancel) << "" << false << false;
        row("no") << false << int(Answer::No) << "" << true << false;
        row("yes, dialog cancelled") << false << int(Answer::Yes) << "" << false << false;
        row("yes, named in the dialog") << false << int(Answer::Yes) << "Projects/mine.dnx" << true << true;
        row("yes, to the project file") << true << int(Answer::Yes) << "" << true << true;
        row("yes, the save fails") << false << int(Answer::Yes) << "gone/mine.dnx" << false << false;
    }
}

void ProjectCommandsTest::question()
{
    QFETCH(QString, command);
    QFETCH(bool, hasFile);
    QFETCH(int, answerValue);
    const auto answer = Answer(answerValue);
    QFETCH(QString, saveTo);
    QFETCH(bool, proceeds);
    QFETCH(bool, written);

    Editor e;
    const QString mine = e.path("Projects/mine.dnx");
    const QString other = e.path("Projects/other.dnx");
    e.write("Projects/other.dnx", kSample);
    e.makeProject();
    if (hasFile) e.saveAs(mine);
    e.edit();  // auto-close on: only a save after this writes it
    const QStringList before = e.snapshot();
    e.prompts.log.clear();

    e.prompts.answers.push_back(answer);
    if (answer == Answer::Yes && !hasFile)
        e.prompts.fileNames.push_back(saveTo.isEmpty() ? std::nullopt
                                                       : std::optional<QString>(e.path(saveTo)));
    QSignalSpy closed(e.form.get(), &MainWindow::closed);
    if (command == "new")
        controls(e).newProject->click();
    else if (command == "open")
        e.open(other);
    else
        e->close();

    QCOMPARE(
        e.prompts.entries("askYesNoCancel"),
        QStringList{"askYesNoCancel: Save changes to " + QString(hasFile ? "mine.dnx" : "") + " project?"});
    QCOMPARE(e.read("Projects/mine.dnx").contains("AUTO_CLOSE_YES"), written);
    if (saveTo.startsWith("gone"))
        QVERIFY(e.prompts.log.contains("error: Cannot create file " + e.path(saveTo) + ": No such file or directory."));
    if (command == "new")
        QCOMPARE(e->document().tree().empty(), proceeds);
    else if (command == "open")
        QCOMPARE(e->document().fileName() == other, proceeds);
    else
        QCOMPARE(closed.count() == 1, proceeds);
    if (!proceeds) {
        QCOMPARE(e.snapshot(), before);
        QVERIFY(e->isVisible());
    }
}

void ProjectCommandsTest::titles()
{
    Editor e;
    QCOMPARE(e->windowTitle(), QString("Dendrix 2.1"));
    QCOMPARE(ApplicationTitle(), QString("Dendrix"));
    e.makeProject();
    e.saveAs(e.path("Projects/site.dnx"));
    QCOMPARE(e->windowTitle(), QString("site.dnx - Dendrix 2.1"));
    QCOMPARE(ApplicationTitle(), QString("site.dnx - Dendrix 2.1"));
    e.edit();
    QCOMPARE(e->windowTitle(), QString("site.dnx - Dendrix 2.1"));

    e.prompts.answers.push_back(Answer::No);
    controls(e).newProject->click();
    QCOMPARE(e->windowTitle(), QString("Dendrix 2.1"));
    QCOMPARE(ApplicationTitle(), QString("Dendrix 2.1"));
    QVERIFY(e->document().fileName().isEmpty());

    e.write("Projects/other.dnx", kSample);
    e.open(e.path("Projects/other.dnx"));
    QCOMPARE(e->windowTitle(), QString("other.dnx - Dendrix 2.1"));
    e.write("Projects/bad.dnx", "nonsense\r\n");
    e.open(e.path("Projects/bad.dnx"));
    QCOMPARE(e->windowTitle(), QString("other.dnx - Dendrix 2.1"));
    QCOMPARE(ApplicationTitle(), QString("other.dnx - Dendrix 2.1"));
}

// A new project starts modern; its first save names a site folder beside the file, which later
// saves under other names keep and the build fills. A project opened from a file keeps its own.
void ProjectCommandsTest::newProjectGetsTheModernThemeAndASiteFolder()
{
    Editor e;
    controls(e).newProject->click();
    QCOMPARE(e->document().settings().web.theme, Theme::Modern);
    e.makeProject();
    e.saveAs(e.path("Projects/my.site.dnx"));
    const QByteArray web = "/---- * DNXP Web * ----/\r\ntheme=modern\r\noutput=my.site-site\r\n/---- *END WEB* ----/\r\n";
    QVERIFY2(e.read("Projects/my.site.dnx").endsWith(web), e.read("Projects/my.site.dnx").constData());
    QCOMPARE(e->document().settings().web.OutputFolder, std::string("my.site-site"));
    QVERIFY(e->document().saved());

    e.prompts.log.clear();
    controls(e).buildTest->click();
    QCOMPARE(e.prompts.log, QStringList{"open: " + e.path("Projects/my.site-site/index.html")});
    QCOMPARE(e.read("Projects/my.site-site/index.html"), QByteArray("<html></html>"));
    QVERIFY(QFileInfo::exists(e.path("Projects/my.site-site/Ramulet.js")));

    e.saveAs(e.path("Projects/copy.dnx"));
    QVERIFY(e.read("Projects/copy.dnx").endsWith(web));

    // Opened, a file without the options keeps none, also through a save under a new name.
    e.write("Projects/old.dnx", kSample);
    e.open(e.path("Projects/old.dnx"));
    QCOMPARE(e->document().settings().web.theme, Theme::Classic);
    e.saveAs(e.path("Projects/old2.dnx"));
    QCOMPARE(e.read("Projects/old2.dnx"), kSample);
}

void ProjectCommandsTest::newResetsAndKeeps()
{
    Editor e;
    e.write("Projects/site.dnx", kSample);
    e.open(e.path("Projects/site.dnx"));  // auto-close on, frame "content", text links off, own style
    e->treeEditor().selectNode(e.node(3));
    e->propertyPanel().showNode(e.node(3));  // the document: target 1, its image in the image box
    e.prompts.fileNames.push_back(e.path("Projects/page.html"));
    controls(e).browseLink->click();
    controls(e).colors->click();
    QPointer<ColorsDialog> old = e->colorsDialogIfCreated();
    QVERIFY(old->isVisible());
    const QString lastLinkDir = e->propertyPanel().lastLinkFolder();
    QCOMPARE(lastLinkDir, e.path("Projects/"));

    e.prompts.log.clear();
    e.prompts.answers.push_back(Answer::No);
    controls(e).newProject->click();
    QCOMPARE(e.prompts.log, QStringList{"askYesNoCancel: Save changes to site.dnx project?"});
    // What New resets.
    QVERIFY(e->document().tree().empty());
    QVERIFY(controls(e).caption->text().isEmpty());
    QVERIFY(controls(e).link->text().isEmpty());
    QVERIFY(!controls(e).target->isEnabled());
    QVERIFY(!controls(e).targetLabel->isEnabled());
    QVERIFY(!controls(e).state->isEnabled());
    QVERIFY(!controls(e).stateLabel->isEnabled());
    QCOMPARE(controls(e).frame->text(), QString("main_frame"));
    QCOMPARE(controls(e).target->itemText(0), QString("main_frame"));
    QVERIFY(controls(e).textLinks->isChecked());
    QVERIFY(e->document().saved());
    QVERIFY(e->document().fileName().isEmpty());
    // The same dialog, hidden, showing the start-up settings.
    QVERIFY(old && old == e->colorsDialogIfCreated());
    QCOMPARE(old->findChild<ColorSwatch*>("panBackColor")->color(), clWhite);
    QVERIFY(!e->colorsDialogIfCreated()->isVisible());
    QCOMPARE(e->colorsDialogIfCreated()->parentWidget(), static_cast<QWidget*>(e.form.get()));
    const StyleSettings s = e->document().style();
    const StyleSettings d;
    QCOMPARE((std::vector<TColor>{s.BackColor, s.TextColor, s.LinkColor, s.VisitedLinkColor,
                                  s.ActivatedLinkColor}),
             (std::vector<TColor>{d.BackColor, d.TextColor, d.LinkColor, d.VisitedLinkColor,
                                  d.ActivatedLinkColor}));
    QCOMPARE((std::vector<int>{s.LinkStyle, s.VisitedLinkStyle, s.ActivatedLinkStyle}),
             (std::vector<int>{0, 0, 0}));
    // What New keeps.
    QVERIFY(controls(e).autoClose->isChecked());
    QVERIFY(controls(e).image->isEnabled());
    QCOMPARE(controls(e).image->currentText(), QString("ftv2doc_1.gif"));
    QCOMPARE(controls(e).target->currentIndex(), 1);
    QCOMPARE(e->propertyPanel().lastLinkFolder(), lastLinkDir);

    // On an empty tree New asks nothing and still resets the global properties.
    controls(e).frame->setText("x");
    controls(e).textLinks->click();
    QVERIFY(!e->document().saved());
    e.prompts.log.clear();
    controls(e).newProject->click();
    QVERIFY(e.prompts.log.isEmpty());
    QCOMPARE(controls(e).frame->text(), QString("main_frame"));
    QVERIFY(controls(e).textLinks->isChecked());
    QVERIFY(e->document().saved());

    // A file can bring several top-level nodes; New leaves none behind.
    e.write("Projects/two.dnx", Crlf({"Dendrix Project File",
                                      "2000",
                                      "A",
                                      "B",
                                      "/---- * DNXP IMGs * ----/",
                                      "0",
                                      "0",
                                      "/---- * DNXP URLs * ----/",
                                      "/---- * DNXP Trgts * ----/",
                                      "/---- * DNXP OpenFolders * ----/",
                                      "/---- * DNXP Opt * ----/",
                                      "main_frame",
                                      "Use_TextLinks",
                                      "#FFFFFF",
                                      "#000000",
                                      "#0000FF",
                                      "#0000FF",
                                      "#FF0000",
                                      "0",
                                      "0",
                                      "0",
                                      "AUTO_CLOSE_NO",
                                      "/---- * DNXP Cust IMG * ----/",
                                      "/---- *END IMG* ----/"}));
    e.open(e.path("Projects/two.dnx"));
    QCOMPARE(e->document().tree().topLevel().size(), std::size_t(2));
    controls(e).newProject->click();
    QVERIFY(e->document().tree().empty());
}

void ProjectCommandsTest::colorsReachTheFileAndTheStyleSheet()
{
    Editor e;
    const QString file = e.path("Projects/site.dnx");
    e.makeProject();
    e.saveAs(file);
    controls(e).colors->click();
    QVERIFY(e.colors().isVisible());
    e.prompts.colors.push_back(QColor(0x12, 0xAB, 0x34));
    QTest::mouseClick(e.colorControl<ColorSwatch>("panBackColor"), Qt::LeftButton);
    QVERIFY(!e->document().saved());
    controls(e).saveAction->trigger();
    e.colorControl<QComboBox>("boxVisitedLinkStyle")->setCurrentIndex(3);
    QVERIFY(!e->document().saved());
    controls(e).saveAction->trigger();

    const QStringList lines = Lines(e.read("Projects/site.dnx"));
    const qsizetype m = lines.indexOf("/---- * DNXP Opt * ----/");
    QVERIFY(m > 0);
    QCOMPARE(lines.mid(m + 3, 8),
             (QStringList{"#12AB34", "#000000", "#0000FF", "#0000FF", "#FF0000", "0", "3", "0"}));

    controls(e).build->click();
    const QByteArray css = e.read("Projects/site-site/Ramuletstyle.css");  // named by the first save
    QByteArray dialogLines;
    for (const std::string& line : dendrix::RebuildCss(e->document().style()))
        dialogLines += QByteArray::fromStdString(line) + "\r\n";
    QCOMPARE(css, dialogLines);
    QCOMPARE(
        Lines(css).mid(0, 3),
        (QStringList{"BODY {background-color: #12AB34}", "A:link {text-decoration: none; color: #0000FF}",
                     "A:visited {text-decoration: line-through; color: #0000FF}"}));

    // An opened project sets the dialog without rebuilding its lines; the build still writes
    // the opened settings.
    e.write("Projects/other.dnx", kSample);
    e.open(e.path("Projects/other.dnx"));
    controls(e).build->click();
    QCOMPARE(Lines(e.read("out/Ramuletstyle.css")),
             (QStringList{"BODY {background-color: #102030}",
                          "A:link {text-decoration: underline; color: #708090}",
                          "A:visited {text-decoration: overline; color: #A0B0C0}",
                          "A:hover {text-decoration: line-through; color: #D0E0F0}", "TD {color: #405060}"}));
}

void ProjectCommandsTest::buildWritesBothFiles()
{
    Editor e;
    controls(e).buildTest->click();
    QCOMPARE(e.prompts.log, QStringList{"message: No items to build!"});
    QVERIFY(!QFile::exists(e.path("out/Ramulet.js")));
    QVERIFY(!QApplication::overrideCursor());

    e.write("Projects/site.dnx", kSample);
    e.open(e.path("Projects/site.dnx"));
    e.prompts.log.clear();
    controls(e).build->click();
    QVERIFY(e.prompts.log.isEmpty());
    QVERIFY(e->document().saved());
    const QByteArray script = e.read("out/Ramulet.js");
    QVERIFY(script.endsWith("\r\n"));
    const QStringList lines = Lines(script);
    for (const char* expected :
         {"USETEXTLINKS = 0 ", "TFRAME=\"content\" ", "bAUTOCLOSE=1;",
          "foldersTree = gFld(\"Site \xE9t\xE9\", \"\")",
          "a1 = insFld(foldersTree, gFld(\"Products\", \"products.html\"))",
          "insDoc(a2, gLnk(1, \"Widget\", \"widget.html\"))", "    clickOnNode(1)", "    clickOnNode(2)"})
        QVERIFY2(lines.contains(QString::fromLatin1(expected)), expected);
    QVERIFY(QFile::exists(e.path("out/Ramuletstyle.css")));

    // Build and Test is told by the button's name, not its caption; the page opens while the
    // build still holds the hour-glass and the disabled buttons.
    e.edit();
    controls(e).buildTest->setText("Build");
    controls(e).build->setText("Build and Test");
    QStringList during;
    e.prompts.onShellOpen = [&] {
        const QCursor* cursor = QApplication::overrideCursor();
        during << (cursor ? QString::number(cursor->shape()) : "none")
               << QString::number(controls(e).buildTest->isEnabled()) + QString::number(controls(e).build->isEnabled()) +
                      QString::number(controls(e).browseOut->isEnabled());
    };
    e.prompts.log.clear();
    controls(e).buildTest->click();
    QCOMPARE(e.prompts.log, QStringList{"open: " + e.path("out/index.html")});
    QCOMPARE(during, (QStringList{QString::number(Qt::WaitCursor), "000"}));
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(controls(e).buildTest->isEnabled() && controls(e).build->isEnabled() && controls(e).browseOut->isEnabled());
    QVERIFY(!e->document().saved());
    e.prompts.log.clear();
    controls(e).build->click();
    QVERIFY(e.prompts.log.isEmpty());
}

// The web options after the end marker: shown in the colors dialog, saved back in the form of
// key=value lines (the first two-line form still opens), built into the script and the style
// sheet.
void ProjectCommandsTest::webOptionsOpenSaveAndBuild()
{
    Editor e;
    const QByteArray project = kSample + "/---- * DNXP Web * ----/\r\nREMEMBER_FOLDERS_YES\r\n#FFEE00\r\n"
                                         "/---- *END WEB* ----/\r\n";
    e.write("Projects/site.dnx", project);
    e.open(e.path("Projects/site.dnx"));
    QVERIFY(e->document().options().RememberFolders);
    QCOMPARE(*e->document().style().HighlightColor, TColor(0x00EEFF));
    QVERIFY(e->document().saved());
    e.saveAs(e.path("Projects/copy.dnx"));
    QCOMPARE(e.read("Projects/copy.dnx"), kSample + "/---- * DNXP Web * ----/\r\nremember-folders=yes\r\n"
                                                    "highlight=#FFEE00\r\n/---- *END WEB* ----/\r\n");
    controls(e).build->click();
    QVERIFY(Lines(e.read("out/Ramulet.js")).contains("REMEMBERFOLDERS=1;"));
    QVERIFY(Lines(e.read("out/Ramuletstyle.css")).contains("TD.RamuletCurrent {background-color: #FFEE00}"));
    QVERIFY(QFile::exists(e.path("out/Ramuletmap.html")));
}

// A project naming its own output folder builds there, the page template copied in beside the
// files; the page and the folder commands follow it. Opening it completes an interrupted build.
void ProjectCommandsTest::buildFollowsTheProjectsOutputFolder()
{
    Editor e;
    e.write("Projects/site.dnx", kSample + "/---- * DNXP Web * ----/\r\noutput=my site\r\n/---- *END WEB* ----/\r\n");
    QDir(e.app).mkpath("Projects/my site");
    e.write("Projects/my site/index.html", "mine");
    // A journal no build finished: recovery takes it away.
    e.write("Projects/my site/.Ramulet.journal", "Dendrix build journal\n");
    e.open(e.path("Projects/site.dnx"));
    QVERIFY2(e.prompts.entries("error").isEmpty(), qPrintable(e.prompts.log.join('\n')));
    QVERIFY(!QFileInfo::exists(e.path("Projects/my site/.Ramulet.journal")));

    e.prompts.log.clear();
    controls(e).buildTest->click();
    controls(e).browseOut->click();
    QCOMPARE(e.prompts.log, (QStringList{"open: " + e.path("Projects/my site/index.html"),
                                         "explore: " + e.path("Projects/my site")}));
    QVERIFY(Lines(e.read("Projects/my site/Ramulet.js"))
                .contains(QString::fromLatin1("foldersTree = gFld(\"Site \xE9t\xE9\", \"\")")));
    QCOMPARE(e.read("Projects/my site/index.html"), QByteArray("mine"));  // the author's page stays
    QCOMPARE(e.read("Projects/my site/ftv2doc_1.gif"), QByteArray("GIF89a"));  // the template's, copied
    QVERIFY(!QFileInfo::exists(e.path("out/Ramulet.js")));

    // A new project has no file to put a folder beside: the application's out/.
    controls(e).newProject->click();
    e.makeProject();
    e.prompts.log.clear();
    controls(e).buildTest->click();
    controls(e).browseOut->click();
    QCOMPARE(e.prompts.log, (QStringList{"open: " + e.path("out/index.html"), "explore: " + e.path("out")}));
    QVERIFY(QFileInfo::exists(e.path("out/Ramulet.js")));
}

void ProjectCommandsTest::buildFailures()
{
    Editor e(false);  // no out folder
    e.makeProject();
    controls(e).buildTest->click();
    const QString kept = ". The previous Ramulet.js, Ramuletstyle.css and Ramuletmap.html were kept.";
    QCOMPARE(e.prompts.log.last(), "error: Cannot create file " + e.path("out/Ramulet.js") + ": No such file or directory" + kept);
    QVERIFY(e.prompts.entries("open").isEmpty());
    QVERIFY(!QFileInfo::exists(e.path("out")));  // never created
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(controls(e).buildTest->isEnabled() && controls(e).build->isEnabled() && controls(e).browseOut->isEnabled());

    // The style sheet fails after the script was made: neither replaces anything, the page is
    // not opened.
    QDir(e.app).mkpath("out/Ramuletstyle.css");
    e.prompts.log.clear();
    controls(e).buildTest->click();
    QCOMPARE(e.prompts.log,
             QStringList{"error: Cannot create file " + e.path("out/Ramuletstyle.css") + ": Is a directory" + kept});
    QCOMPARE(QDir(e.path("out")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"Ramuletstyle.css"});
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(controls(e).buildTest->isEnabled() && controls(e).build->isEnabled() && controls(e).browseOut->isEnabled());
    QVERIFY(!e->document().saved());
}

// A save over a file that another program changed since it was opened or saved asks first:
// Overwrite replaces it, Save As leaves it and saves elsewhere, Cancel writes nothing.
void ProjectCommandsTest::saveAsksWhenAnotherProgramChangedTheFile()
{
    Editor e;
    QByteArray mine = kSample;
    mine.replace("AUTO_CLOSE_YES", "AUTO_CLOSE_NO");  // what e.edit() makes of the sample
    QByteArray theirs = kSample;
    theirs.replace("\tAbout", "\tTheirs");
    const QString site = e.path("Projects/site.dnx");
    const QString question = "askChoice: The file " + site +
                             " was changed by another program after it was opened or last saved. Overwrite it with "
                             "this project, save this project under another name, or cancel? [&Overwrite|Save &As...]";
    const auto openChangedBehind = [&] {
        e.write("Projects/site.dnx", kSample);
        e.open(site);
        e.edit();
        e.write("Projects/site.dnx", theirs);
        e.prompts.log.clear();
    };

    // Cancel, also inside the ask-to-save question of New: nothing written, still unsaved.
    openChangedBehind();
    controls(e).saveAction->trigger();
    QCOMPARE(e.prompts.log, QStringList{question});
    QCOMPARE(e.read("Projects/site.dnx"), theirs);
    QVERIFY(!e->document().saved());
    e.prompts.answers = {Answer::Yes, Answer::Cancel};
    controls(e).newProject->click();
    QCOMPARE(e.prompts.log.last(), question);
    QCOMPARE(e.read("Projects/site.dnx"), theirs);
    QCOMPARE(e->document().tree().count(), std::size_t(6));
    QVERIFY(!e->document().saved());

    // Save As: their file stays, the project goes to the name chosen and is saved.
    e.prompts.log.clear();
    e.prompts.answers = {Answer::No};
    e.prompts.fileNames.push_back(e.path("Projects/mine.dnx"));
    controls(e).saveAction->trigger();
    QCOMPARE(e.prompts.log, (QStringList{question, "saveDialog: " + e.path("Projects")}));
    QCOMPARE(e.read("Projects/site.dnx"), theirs);
    QCOMPARE(e.read("Projects/mine.dnx"), mine);
    QCOMPARE(e->document().fileName(), e.path("Projects/mine.dnx"));
    QVERIFY(e->document().saved());

    // Overwrite: the project replaces their file; the next save, with nobody else writing, asks nothing.
    openChangedBehind();
    e.prompts.answers = {Answer::Yes};
    controls(e).saveAction->trigger();
    QCOMPARE(e.prompts.log, QStringList{question});
    QCOMPARE(e.read("Projects/site.dnx"), mine);
    QVERIFY(e->document().saved());
    e.edit();
    controls(e).saveAction->trigger();
    QCOMPARE(e.prompts.log, QStringList{question});
    QCOMPARE(e.read("Projects/site.dnx"), kSample);

    // A file removed behind the editor counts as changed too.
    e.edit();
    QVERIFY(QFile::remove(site));
    controls(e).saveAction->trigger();
    QCOMPARE(e.prompts.log.last(), question);
    QVERIFY(!QFileInfo::exists(site));
    QVERIFY(!e->document().saved());
}

void ProjectCommandsTest::saveFailureChangesNothing()
{
    Editor e;
    e.makeProject();
    e.saveAs(e.path("Projects/site.dnx"));
    const QByteArray original = e.read("Projects/site.dnx");
    e.edit();
    const QStringList before = e.snapshot();

    // A target that cannot be written (here a folder) and a missing folder.
    QDir(e.app).mkpath("Projects/folder.dnx");
    for (const auto& [name, reason] : {std::pair{QString("Projects/folder.dnx"), QString("Is a directory")},
                                       {QString("gone/x.dnx"), QString("No such file or directory")}}) {
        e.prompts.log.clear();
        e.saveAs(e.path(name));
        QCOMPARE(e.prompts.log.last(), "error: Cannot create file " + e.path(name) + ": " + reason + ".");
        QCOMPARE(e.snapshot(), before);
    }
    // Saving to the project's own file fails when it has become unwritable: the check that it is
    // still the file that was saved cannot read it.
    QFile::remove(e.path("Projects/site.dnx"));
    QDir(e.app).mkpath("Projects/site.dnx");
    e.prompts.log.clear();
    controls(e).save->click();
    QCOMPARE(e.prompts.log, QStringList{"error: Cannot open file " + e.path("Projects/site.dnx") + ": Is a directory."});
    QCOMPARE(e.snapshot(), before);
    QDir(e.app).rmdir("Projects/site.dnx");
    e.write("Projects/site.dnx", original);
    QCOMPARE(QDir(e.path("Projects")).entryList(QDir::Files), QStringList{"site.dnx"});  // no temporary left
}

void ProjectCommandsTest::refusedOrFailedOpenChangesNothing_data()
{
    QTest::addColumn<QByteArray>("bytes");  // empty: no such file
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<QString>("expected");  // %1 is the file's path
    QByteArray badKind = kSample, badColour = kSample, extraLine = kSample;
    badKind.replace("IMGs * ----/\r\n0\r\n", "IMGs * ----/\r\nx\r\n");
    badColour.replace("#102030", "#10203G");
    extraLine.replace("about.html\r\n", "about.html\r\nmore.html\r\n");
    // After the message, the file and the line where reading stopped.
    QTest::newRow("not a project") << QByteArray("Dendrix Project File \r\n2000\r\n") << false
                                   << "message: This isn't Dendrix Project File\nFile: %1, line 1";
    QTest::newRow("newer version")
        << QByteArray("Dendrix Project File\r\n2100\r\n") << false
        << "message: Please donwload the latest version of Dendrix to open this file.\nFile: %1, line 2";
    QTest::newRow("bad number") << badKind << false
                                << "error: 'x' is not a valid integer value\nFile: %1, line 10.";
    QTest::newRow("bad level") << Crlf({"Dendrix Project File", "2000", "A", "\t\tB",
                                        "/---- * DNXP IMGs * ----/"})
                               << false << "error: Invalid level (2) for item \"B\"\nFile: %1, line 5.";
    QTest::newRow("bad colour") << badColour << false
                                << "error: '$003G2010' is not a valid integer value\nFile: %1, line 40.";
    QTest::newRow("section too long") << extraLine << false << "error: Invalid index\nFile: %1, line 23.";
    QTest::newRow("no such file") << QByteArray() << false << "error: Cannot open file %1: No such file or directory.";
    QTest::newRow("dialog cancelled") << QByteArray() << true << "";
}

void ProjectCommandsTest::refusedOrFailedOpenChangesNothing()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, cancel);
    QFETCH(QString, expected);
    Editor e;
    e.write("Projects/site.dnx", kSample);
    e.open(e.path("Projects/site.dnx"));
    e->treeEditor().selectNode(e.node(3));
    e->propertyPanel().showNode(e.node(3));
    e.edit();
    const QStringList before = e.snapshot();

    const QString file = e.path("Projects/other.dnx");
    if (!bytes.isEmpty()) e.write("Projects/other.dnx", bytes);
    e.prompts.log.clear();
    e.prompts.answers.push_back(Answer::No);
    e.prompts.fileNames.push_back(cancel ? std::nullopt : std::optional<QString>(file));
    controls(e).open->click();
    QStringList log{"askYesNoCancel: Save changes to site.dnx project?", "openDialog: " + e.path("Projects")};
    if (!expected.isEmpty()) log << expected.arg(file);
    QCOMPARE(e.prompts.log, log);
    QCOMPARE(e.snapshot(), before);
}

void ProjectCommandsTest::commandLineProject_data()
{
    QTest::addColumn<QByteArray>("bytes");  // empty: no such file
    QTest::addColumn<QString>("expected");  // %1 is the file's path
    QTest::addColumn<QString>("argument");  // the name given for site.dnx
    QTest::newRow("project") << kSample << "offer" << "site.dnx";
    QTest::newRow("project named without .dnx") << kSample << "offer" << "site";
    QTest::newRow("no such file") << QByteArray() << "error: Cannot open file %1: No such file or directory."
                                  << "site.dnx";
    QTest::newRow("not a project") << QByteArray("hello\r\n")
                                   << "message: This isn't Dendrix Project File\nFile: %1, line 1|offer"
                                   << "site.dnx";
}

void ProjectCommandsTest::commandLineProject()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    QFETCH(QString, argument);
    QTemporaryDir files;
    const QString file = files.path() + "/site.dnx";
    if (!bytes.isEmpty()) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    Editor e(true, {files.path() + "/" + argument, files.path() + "/ignored.dnx"});  // returns once shown
    QCOMPARE(e.prompts.log, expected.arg(file).split('|'));
    QCOMPARE(e->document().fileName(), QString(expected == "offer" ? file : ""));
    QCOMPARE(e->document().tree().count(), std::size_t(expected == "offer" ? 6 : 0));
    // The first show runs once: by the time a step queued after a second show has run, the
    // show is handled and nothing more was asked.
    QSignalSpy shown(e.form.get(), &MainWindow::shown);
    e->hide();
    e->show();
    bool settled = false;
    QTimer::singleShot(0, [&] { settled = true; });
    QTRY_VERIFY(settled);
    QCOMPARE(shown.count(), 0);
    QCOMPARE(e.prompts.log, expected.arg(file).split('|'));
}

// Back at the window after another program changed the project: with nothing unsaved the
// editor offers the changed file, once for each change; with unsaved edits Save asks instead.
void ProjectCommandsTest::reloadOnActivation()
{
    Editor e;
    QWidget other;
    const auto comeBack = [&] {
        test::ShowActive(other);
        test::ShowActive(*e.form);
        QCoreApplication::sendPostedEvents();
    };
    const QString site = e.path("Projects/site.dnx");
    const QString question =
        "askYesNo: The project file " + site + " was changed by another program. Load the changed file?";
    const auto version = [](const char* caption) { return QByteArray(kSample).replace("\tAbout", caption); };
    e.write("Projects/site.dnx", kSample);
    e.open(site);
    e.prompts.log.clear();
    comeBack();
    QCOMPARE(e.prompts.log, QStringList());

    // Declined: the editor keeps its tree and asks no more about this change.
    e.write("Projects/site.dnx", version("\tTheirs"));
    comeBack();
    QCOMPARE(e.prompts.log, QStringList{question});
    QCOMPARE(e.node(5)->caption(), std::string("About"));
    QVERIFY(e->document().saved());
    comeBack();
    QCOMPARE(e.prompts.log, QStringList{question});

    // The next change is offered again; accepted, the file is read and counts as the one read.
    e.write("Projects/site.dnx", version("\tTheirs again"));
    e.prompts.answers = {Answer::Yes};
    comeBack();
    QCOMPARE(e.prompts.log, (QStringList{question, question}));
    QCOMPARE(e.node(5)->caption(), std::string("Theirs again"));
    QVERIFY(e->document().saved());
    controls(e).autoClose->click();
    controls(e).saveAction->trigger();  // no changed-file question: the file is the one loaded
    QCOMPARE(e.prompts.log.size(), 2);
    comeBack();
    QCOMPARE(e.prompts.log.size(), 2);  // nor after our own save

    // Unsaved edits, or no file to load: nothing on activation.
    e.edit();
    e.write("Projects/site.dnx", version("\tMine"));
    comeBack();
    QCOMPARE(e.prompts.log.size(), 2);
    QVERIFY(!e->document().saved());
    e.prompts.answers = {Answer::Yes};
    controls(e).saveAction->trigger();  // Overwrite
    QVERIFY(e->document().saved());
    QVERIFY(QFile::remove(site));
    comeBack();
    QCOMPARE(e.prompts.log.size(), 3);
    QVERIFY(e.prompts.log.last().startsWith("askChoice: "));
}

QTEST_MAIN(ProjectCommandsTest)
#include "project_commands_test.moc"
