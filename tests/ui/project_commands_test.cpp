#include "ask_to_associate.h"
#include "byte_text.h"
#include "color_swatch.h"
#include "colors_form.h"
#include "file_association.h"
#include "main_window.h"
#include "memory_registry.h"
#include "node_tree_view.h"
#include "scripted_prompts.h"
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
using test::ScriptedPrompts;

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
    std::unique_ptr<TForm1> form;

    // With `arguments`, the window also gets the association prompt; each time it comes up,
    // "offer" is logged and the prompt answered No.
    explicit Editor(bool withOut = true, const QStringList& arguments = {})
    {
        app = dir.path() + "/";
        QDir(app).mkpath("Projects");
        if (withOut) {
            QDir(app).mkpath("out");
            write("out/index.html", "<html></html>");
            write("out/ftv2doc_1.gif", "GIF89a");
        }
        form = std::make_unique<TForm1>(prompts, app);
        form->CreateColorsForm();
        if (!arguments.isEmpty()) {
            form->setStartupArguments(arguments);
            form->CreateAssociationPrompt(association);
            answerOffer.setInterval(5);
            QObject::connect(&answerOffer, &QTimer::timeout, [this] {
                auto* prompt = qobject_cast<TfrmAskToAssociate*>(QApplication::activeModalWidget());
                if (!prompt || !prompt->isVisible()) return;
                prompts.log << "offer";
                prompt->findChild<QPushButton*>(QStringLiteral("BitBtn2"))->click();
            });
            answerOffer.start();
        }
        QSignalSpy shown(form.get(), &TForm1::formShown);
        form->show();
        shown.wait(5000);
    }
    TForm1* operator->() { return form.get(); }
    TreeModel& model() { return form->treeModel(); }
    TreeNode* node(std::size_t n) { return form->tree().nodeAt(n); }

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
        form->btnAddFolder->click();
        form->btnAddDoc->click();
    }
    void open(const QString& file)
    {
        prompts.fileNames.push_back(file);
        form->btnOPEN->click();
    }
    void saveAs(const QString& file)
    {
        prompts.fileNames.push_back(file);
        form->mnuSaveAs->trigger();
    }
    void edit() { form->chkAutoClose->click(); }

    TfrmColors& colors() { return *form->frmColors(); }
    template <class T>
    T* colorControl(const char* name)
    {
        return colors().findChild<T*>(QLatin1String(name));
    }

    // Everything a failed command must leave alone.
    QStringList snapshot()
    {
        QStringList out;
        form->tree().forEach([&](const TreeNode* n) {
            const TMyRec r = n->recordValue();
            out << QStringList{QString::number(n->level()),
                               ToQt(n->caption()),
                               QString::number(n->imageIndex()),
                               ToQt(r.Link),
                               ToQt(r.Target),
                               ToQt(r.OpenState),
                               ToQt(r.ImageName),
                               form->Tree2->isExpanded(model().indexOf(n)) ? "open" : "closed"}
                       .join('|');
        });
        const TreeNode* selected = form->selectedNode();
        out << "selected " + (selected ? QString::number(form->tree().absoluteIndex(selected)) : "none");
        const GlobalOptions o = form->globalOptions();
        out << ToQt(o.TargetFrame) + " " + form->boxTarget->itemText(0) + " " +
                   QString::number(o.UseTextLinks) + QString::number(o.AutoClose);
        const StyleSettings s = colors().styleSettings();
        out << QStringList{QString::number(s.BackColor),          QString::number(s.TextColor),
                           QString::number(s.LinkColor),          QString::number(s.VisitedLinkColor),
                           QString::number(s.ActivatedLinkColor), QString::number(s.LinkStyle),
                           QString::number(s.VisitedLinkStyle),   QString::number(s.ActivatedLinkStyle)}
                   .join(' ');
        out << form->FProjectFile << form->windowTitle() << ApplicationTitle()
            << QString::number(form->FSaved) + " " + form->btnSAVE->toolTip();
        out << form->txtCaption->text() << form->txtURL->text();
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
    void saveButtonAndItsMenu();
    void question_data();
    void question();
    void titles();
    void newResetsAndKeeps();
    void colorsReachTheFileAndTheStyleSheet();
    void buildWritesBothFiles();
    void webOptionsOpenSaveAndBuild();
    void buildFailures();
    void saveFailureChangesNothing();
    void refusedOrFailedOpenChangesNothing_data();
    void refusedOrFailedOpenChangesNothing();
    void commandLineProject_data();
    void commandLineProject();
};

void ProjectCommandsTest::openShowsEveryFieldAndSavesItBackByteForByte()
{
    Editor e;
    e.write("Projects/site.dnx", kSample);
    e.open(e.path("Projects/site.dnx"));
    QCOMPARE(e.prompts.log, QStringList{"openDialog: " + e.path("Projects")});

    QCOMPARE(e->tree().count(), std::size_t(6));
    QCOMPARE(FromQt(e->txtCaption->text()), std::string("Site \xE9t\xE9"));
    const TMyRec widget = e.node(3)->recordValue();
    QCOMPARE(widget.Link, std::string("widget.html"));
    QCOMPARE(widget.Target, std::string("1"));
    QCOMPARE(widget.ImageName, std::string("ftv2doc_1.gif"));
    QVERIFY(e.node(3)->isDocument());
    QCOMPARE(e->txtTFRAME->text(), QString("content"));
    QCOMPARE(e->boxTarget->itemText(0), QString("content"));
    QVERIFY(!e->chkUSETEXTLINKS->isChecked());
    QVERIFY(e->chkAutoClose->isChecked());
    const StyleSettings s = e.colors().styleSettings();
    QCOMPARE(s.BackColor, TColor(0x302010));
    QCOMPARE(s.ActivatedLinkColor, TColor(0xF0E0D0));
    QCOMPARE(s.LinkStyle, 1);
    QCOMPARE(s.VisitedLinkStyle, 2);
    QCOMPARE(s.ActivatedLinkStyle, 3);
    // Opening sets the dialog without counting as an edit.
    QVERIFY(e->FSaved);
    QCOMPARE(e->btnSAVE->toolTip(), QString("Save"));

    e.saveAs(e.path("Projects/copy.dnx"));
    QCOMPARE(e.read("Projects/copy.dnx"), kSample);
    QCOMPARE(e->FProjectFile, e.path("Projects/copy.dnx"));
}

void ProjectCommandsTest::guiEditsRoundTrip()
{
    Editor e;
    e.makeProject();  // a root folder and a document, the document selected
    QTest::keyClicks(e->txtCaption, "Caf");
    e->txtCaption->insert("\u00e9");  // typed with a compose key
    QTest::keyClicks(e->txtCaption, " \"quoted\"");
    QTest::keyClicks(e->txtURL, "page.html");
    e->boxTarget->setCurrentIndex(1);
    e->boxImg->setEditText("ftv2doc_1.gif");
    e->txtTFRAME->selectAll();
    QTest::keyClicks(e->txtTFRAME, "right");
    e->chkUSETEXTLINKS->click();
    e->chkAutoClose->click();
    QVERIFY(!e->FSaved);
    const QStringList before = e.snapshot();

    e.prompts.fileNames.push_back(e.path("Projects/edited.dnx"));
    e->btnSAVE->click();  // unsaved without a file: the dialog asks for one
    QCOMPARE(e.prompts.entries("saveDialog").size(), 1);
    QVERIFY(e->FSaved);

    e->btnNew->click();
    QCOMPARE(e->tree().count(), std::size_t(0));
    e.open(e.path("Projects/edited.dnx"));
    e->selectNode(e.node(1));
    e->ShowNodeProperties(e.node(1));
    const QStringList after = e.snapshot();
    // Both nodes with every field, the selection, the options and the style settings.
    QCOMPARE(after.mid(0, 5), before.mid(0, 5));
    QCOMPARE(e->txtCaption->text(), QString("Caf\u00e9 \"quoted\""));
    QCOMPARE(e->boxImg->currentText(), QString("ftv2doc_1.gif"));
}

void ProjectCommandsTest::afterLoadExpansion()
{
    Editor e;
    e.write("Projects/site.dnx", kSample);
    e.open(e.path("Projects/site.dnx"));
    const auto expanded = [&](std::size_t n) { return e->Tree2->isExpanded(e.model().indexOf(e.node(n))); };
    // The root always; "Products" (state 0) because the opened "Deep" lies inside it.
    QVERIFY(expanded(0));
    QVERIFY(expanded(1));
    QVERIFY(expanded(2));
    QCOMPARE(e.node(2)->imageIndex(), int(nkOpenFolder));
    // "Empty" is opened in the file but has nothing to show: closed, with the closed image.
    QVERIFY(!expanded(4));
    QCOMPARE(e.node(4)->imageIndex(), int(nkClosedFolder));
    // The root is selected and shown in the panel, as open.
    QCOMPARE(e->selectedNode(), e.node(0));
    QCOMPARE(e->boxOpenFolder->currentIndex(), 1);
    QVERIFY(!e->boxOpenFolder->isEnabled());

    // With every other folder closed in the file, only the root opens.
    QByteArray closed = kSample;
    closed.replace("OpenFolders * ----/\r\n0\r\n0\r\n1\r\n-1\r\n1\r\n",
                   "OpenFolders * ----/\r\n1\r\n0\r\n0\r\n-1\r\n0\r\n");
    QVERIFY(closed != kSample);
    e.write("Projects/closed.dnx", closed);
    e.open(e.path("Projects/closed.dnx"));
    QCOMPARE(e->FProjectFile, e.path("Projects/closed.dnx"));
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
    QCOMPARE(e->selectedNode(), e.node(0));
    QCOMPARE(e->boxTarget->currentIndex(), -1);
    QVERIFY(e->Tree2->isExpanded(e.model().indexOf(e.node(2))));
    QCOMPARE(e->FProjectFile, e.path("Projects/damaged.dnx"));
    QCOMPARE(e->windowTitle(), QString("damaged.dnx - Dendrix 2.1"));
    QVERIFY(e->FSaved);
}

void ProjectCommandsTest::dialogSettings()
{
    const QString filter = "Dendrix Projects (*.dnx)|*.dnx|All Files (*.*)|*.*";
    Editor e;
    e.makeProject();
    e->btnSAVE->click();  // cancelled
    FileDialogRequest r = e.prompts.fileRequests.last();
    QCOMPARE(r.directory, e.path("Projects"));
    QCOMPARE(r.fileName, QString("new_tree.dnx"));
    QCOMPARE(r.filter, filter);
    QCOMPARE(r.defaultSuffix, QString("dnx"));
    QVERIFY(r.confirmOverwrite);
    QVERIFY(!e->FSaved);
    QVERIFY(e->FProjectFile.isEmpty());

    QDir(e.app).mkpath("elsewhere");
    e.saveAs(e.path("elsewhere/mine.dnx"));
    e->btnSAVE->click();  // saved: Save As, starting at the current file
    r = e.prompts.fileRequests.last();
    QCOMPARE(r.directory, e.path("elsewhere"));
    QCOMPARE(r.fileName, QString("mine.dnx"));
    QCOMPARE(r.filter, filter);
    QVERIFY(r.confirmOverwrite);

    e->btnOPEN->click();  // always from Projects, with no name; cancelled: nothing changes
    r = e.prompts.fileRequests.last();
    QCOMPARE(r.directory, e.path("Projects"));
    QVERIFY(r.fileName.isEmpty());
    QCOMPARE(r.filter, filter);
    QCOMPARE(r.defaultSuffix, QString("dnx"));
    QVERIFY(!r.confirmOverwrite);
    QCOMPARE(e->FProjectFile, e.path("elsewhere/mine.dnx"));
    QCOMPARE(e->tree().count(), std::size_t(2));
}

void ProjectCommandsTest::saveButtonAndItsMenu()
{
    Editor e;
    const QString file = e.path("Projects/a.dnx");
    e.makeProject();
    e.saveAs(file);
    QCOMPARE(e->btnSAVE->toolTip(), QString("Save as..."));

    e.prompts.log.clear();
    e->btnSAVE->click();  // saved: asks for a new name (cancelled here)
    QCOMPARE(e.prompts.log, QStringList{"saveDialog: " + e.path("Projects")});

    e.edit();
    QCOMPARE(e->btnSAVE->toolTip(), QString("Save"));
    e.write("Projects/a.dnx", "old");
    e.prompts.log.clear();
    e->btnSAVE->click();  // unsaved with a file: straight to it
    QVERIFY(e.prompts.log.isEmpty());
    QVERIFY(e.read("Projects/a.dnx").startsWith("Dendrix Project File\r\n"));
    QVERIFY(e->FSaved);

    e.write("Projects/a.dnx", "old");
    e->mnuSave->trigger();  // even with nothing changed, no dialog
    QVERIFY(e.prompts.log.isEmpty());
    QVERIFY(e.read("Projects/a.dnx").startsWith("Dendrix Project File\r\n"));

    e->mnuSaveAs->trigger();
    QCOMPARE(e.prompts.entries("saveDialog").size(), 1);

    // The menu is the button's context menu; a right click does not press the button.
    QCOMPARE(e->btnSAVE->contextMenuPolicy(), Qt::CustomContextMenu);
    QCOMPARE(e->popUpSave->actions(), (QList<QAction*>{e->mnuSave, e->mnuSaveAs}));
    QCOMPARE(e->mnuSave->text(), QString("Save"));
    QCOMPARE(e->mnuSaveAs->text(), QString("Save As..."));
    e.prompts.log.clear();
    QContextMenuEvent menu(QContextMenuEvent::Mouse, {5, 5}, e->btnSAVE->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(e->btnSAVE, &menu);
    QTRY_VERIFY(e->popUpSave->isVisible());
    e->popUpSave->hide();
    QTest::mouseClick(e->btnSAVE, Qt::RightButton);
    QVERIFY(e.prompts.log.isEmpty());

    e->btnNew->click();
    e->btnSAVE->click();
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
    QSignalSpy closed(e.form.get(), &TForm1::formClosed);
    if (command == "new")
        e->btnNew->click();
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
        QCOMPARE(e->tree().empty(), proceeds);
    else if (command == "open")
        QCOMPARE(e->FProjectFile == other, proceeds);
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
    e->btnNew->click();
    QCOMPARE(e->windowTitle(), QString("Dendrix 2.1"));
    QCOMPARE(ApplicationTitle(), QString("Dendrix 2.1"));
    QVERIFY(e->FProjectFile.isEmpty());

    e.write("Projects/other.dnx", kSample);
    e.open(e.path("Projects/other.dnx"));
    QCOMPARE(e->windowTitle(), QString("other.dnx - Dendrix 2.1"));
    e.write("Projects/bad.dnx", "nonsense\r\n");
    e.open(e.path("Projects/bad.dnx"));
    QCOMPARE(e->windowTitle(), QString("other.dnx - Dendrix 2.1"));
    QCOMPARE(ApplicationTitle(), QString("other.dnx - Dendrix 2.1"));
}

void ProjectCommandsTest::newResetsAndKeeps()
{
    Editor e;
    e.write("Projects/site.dnx", kSample);
    e.open(e.path("Projects/site.dnx"));  // auto-close on, frame "content", text links off, own style
    e->selectNode(e.node(3));
    e->ShowNodeProperties(e.node(3));  // the document: target 1, its image in the image box
    e.prompts.fileNames.push_back(e.path("Projects/page.html"));
    e->btnBrowseLink->click();
    e->btnColors->click();
    QPointer<TfrmColors> old = e->frmColors();
    QVERIFY(old->isVisible());
    const QString lastLinkDir = e->LastLinkDir;
    QCOMPARE(lastLinkDir, e.path("Projects/"));

    e.prompts.log.clear();
    e.prompts.answers.push_back(Answer::No);
    e->btnNew->click();
    QCOMPARE(e.prompts.log, QStringList{"askYesNoCancel: Save changes to site.dnx project?"});
    // What New resets.
    QVERIFY(e->tree().empty());
    QVERIFY(e->txtCaption->text().isEmpty());
    QVERIFY(e->txtURL->text().isEmpty());
    QVERIFY(!e->boxTarget->isEnabled());
    QVERIFY(!e->lblLinkTarget->isEnabled());
    QVERIFY(!e->boxOpenFolder->isEnabled());
    QVERIFY(!e->lblInitialState->isEnabled());
    QCOMPARE(e->txtTFRAME->text(), QString("main_frame"));
    QCOMPARE(e->boxTarget->itemText(0), QString("main_frame"));
    QVERIFY(e->chkUSETEXTLINKS->isChecked());
    QVERIFY(e->FSaved);
    QVERIFY(e->FProjectFile.isEmpty());
    QVERIFY(!old);
    QVERIFY(e->frmColors());
    QVERIFY(!e->frmColors()->isVisible());
    QCOMPARE(e->frmColors()->parentWidget(), static_cast<QWidget*>(e.form.get()));
    const StyleSettings s = e->frmColors()->styleSettings();
    const StyleSettings d;
    QCOMPARE((std::vector<TColor>{s.BackColor, s.TextColor, s.LinkColor, s.VisitedLinkColor,
                                  s.ActivatedLinkColor}),
             (std::vector<TColor>{d.BackColor, d.TextColor, d.LinkColor, d.VisitedLinkColor,
                                  d.ActivatedLinkColor}));
    QCOMPARE((std::vector<int>{s.LinkStyle, s.VisitedLinkStyle, s.ActivatedLinkStyle}),
             (std::vector<int>{0, 0, 0}));
    // What New keeps.
    QVERIFY(e->chkAutoClose->isChecked());
    QVERIFY(e->boxImg->isEnabled());
    QCOMPARE(e->boxImg->currentText(), QString("ftv2doc_1.gif"));
    QCOMPARE(e->boxTarget->currentIndex(), 1);
    QCOMPARE(e->LastLinkDir, lastLinkDir);

    // On an empty tree New asks nothing and still resets the global properties.
    e->txtTFRAME->setText("x");
    e->chkUSETEXTLINKS->click();
    QVERIFY(!e->FSaved);
    e.prompts.log.clear();
    e->btnNew->click();
    QVERIFY(e.prompts.log.isEmpty());
    QCOMPARE(e->txtTFRAME->text(), QString("main_frame"));
    QVERIFY(e->chkUSETEXTLINKS->isChecked());
    QVERIFY(e->FSaved);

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
    QCOMPARE(e->tree().topLevel().size(), std::size_t(2));
    e->btnNew->click();
    QVERIFY(e->tree().empty());
}

void ProjectCommandsTest::colorsReachTheFileAndTheStyleSheet()
{
    Editor e;
    const QString file = e.path("Projects/site.dnx");
    e.makeProject();
    e.saveAs(file);
    e->btnColors->click();
    QVERIFY(e.colors().isVisible());
    e.prompts.colors.push_back(QColor(0x12, 0xAB, 0x34));
    QTest::mouseClick(e.colorControl<ColorSwatch>("panBackColor"), Qt::LeftButton);
    QVERIFY(!e->FSaved);
    e->mnuSave->trigger();
    e.colorControl<QComboBox>("boxVisitedLinkStyle")->setCurrentIndex(3);
    QVERIFY(!e->FSaved);
    e->mnuSave->trigger();

    const QStringList lines = Lines(e.read("Projects/site.dnx"));
    const qsizetype m = lines.indexOf("/---- * DNXP Opt * ----/");
    QVERIFY(m > 0);
    QCOMPARE(lines.mid(m + 3, 8),
             (QStringList{"#12AB34", "#000000", "#0000FF", "#0000FF", "#FF0000", "0", "3", "0"}));

    e->btnBuild->click();
    const QByteArray css = e.read("out/Ramuletstyle.css");
    QByteArray dialogLines;
    for (const std::string& line : e.colors().cssLines())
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
    e->btnBuild->click();
    QCOMPARE(Lines(e.read("out/Ramuletstyle.css")),
             (QStringList{"BODY {background-color: #102030}",
                          "A:link {text-decoration: underline; color: #708090}",
                          "A:visited {text-decoration: overline; color: #A0B0C0}",
                          "A:hover {text-decoration: line-through; color: #D0E0F0}", "TD {color: #405060}"}));
}

void ProjectCommandsTest::buildWritesBothFiles()
{
    Editor e;
    e->btnBuild_Test->click();
    QCOMPARE(e.prompts.log, QStringList{"message: No items to build!"});
    QVERIFY(!QFile::exists(e.path("out/Ramulet.js")));
    QVERIFY(!QApplication::overrideCursor());

    e.write("Projects/site.dnx", kSample);
    e.open(e.path("Projects/site.dnx"));
    e.prompts.log.clear();
    e->btnBuild->click();
    QVERIFY(e.prompts.log.isEmpty());
    QVERIFY(e->FSaved);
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
    e->btnBuild_Test->setText("Build");
    e->btnBuild->setText("Build and Test");
    QStringList during;
    e.prompts.onShellOpen = [&] {
        const QCursor* cursor = QApplication::overrideCursor();
        during << (cursor ? QString::number(cursor->shape()) : "none")
               << QString::number(e->btnBuild_Test->isEnabled()) + QString::number(e->btnBuild->isEnabled()) +
                      QString::number(e->btnBrowseOUT->isEnabled());
    };
    e.prompts.log.clear();
    e->btnBuild_Test->click();
    QCOMPARE(e.prompts.log, QStringList{"open: " + e.path("out/index.html")});
    QCOMPARE(during, (QStringList{QString::number(Qt::WaitCursor), "000"}));
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(e->btnBuild_Test->isEnabled() && e->btnBuild->isEnabled() && e->btnBrowseOUT->isEnabled());
    QVERIFY(!e->FSaved);
    e.prompts.log.clear();
    e->btnBuild->click();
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
    QVERIFY(e->globalOptions().RememberFolders);
    QCOMPARE(*e.colors().styleSettings().HighlightColor, TColor(0x00EEFF));
    QVERIFY(e->FSaved);
    e.saveAs(e.path("Projects/copy.dnx"));
    QCOMPARE(e.read("Projects/copy.dnx"), kSample + "/---- * DNXP Web * ----/\r\nremember-folders=yes\r\n"
                                                    "highlight=#FFEE00\r\n/---- *END WEB* ----/\r\n");
    e->btnBuild->click();
    QVERIFY(Lines(e.read("out/Ramulet.js")).contains("REMEMBERFOLDERS=1;"));
    QVERIFY(Lines(e.read("out/Ramuletstyle.css")).contains("TD.RamuletCurrent {background-color: #FFEE00}"));
    QVERIFY(QFile::exists(e.path("out/Ramuletmap.html")));
}

void ProjectCommandsTest::buildFailures()
{
    Editor e(false);  // no out folder
    e.makeProject();
    e->btnBuild_Test->click();
    const QString kept = ". The previous Ramulet.js, Ramuletstyle.css and Ramuletmap.html were kept.";
    QCOMPARE(e.prompts.log.last(),
             "error: Cannot create file " + e.path("out/Ramulet.js") + ": No such file or directory" + kept);
    QVERIFY(e.prompts.entries("open").isEmpty());
    QVERIFY(!QFileInfo::exists(e.path("out")));  // never created
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(e->btnBuild_Test->isEnabled() && e->btnBuild->isEnabled() && e->btnBrowseOUT->isEnabled());

    // The style sheet fails after the script was made: neither replaces anything, the page is
    // not opened.
    QDir(e.app).mkpath("out/Ramuletstyle.css");
    e.prompts.log.clear();
    e->btnBuild_Test->click();
    QCOMPARE(e.prompts.log,
             QStringList{"error: Cannot create file " + e.path("out/Ramuletstyle.css") + ": Is a directory" + kept});
    QCOMPARE(QDir(e.path("out")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"Ramuletstyle.css"});
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(e->btnBuild_Test->isEnabled() && e->btnBuild->isEnabled() && e->btnBrowseOUT->isEnabled());
    QVERIFY(!e->FSaved);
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
    // Saving to the project's own file fails the same way when it has become unwritable.
    QFile::remove(e.path("Projects/site.dnx"));
    QDir(e.app).mkpath("Projects/site.dnx");
    e.prompts.log.clear();
    e->btnSAVE->click();
    QCOMPARE(e.prompts.log,
             QStringList{"error: Cannot create file " + e.path("Projects/site.dnx") + ": Is a directory."});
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
    e->selectNode(e.node(3));
    e->ShowNodeProperties(e.node(3));
    e.edit();
    const QStringList before = e.snapshot();

    const QString file = e.path("Projects/other.dnx");
    if (!bytes.isEmpty()) e.write("Projects/other.dnx", bytes);
    e.prompts.log.clear();
    e.prompts.answers.push_back(Answer::No);
    e.prompts.fileNames.push_back(cancel ? std::nullopt : std::optional<QString>(file));
    e->btnOPEN->click();
    QStringList log{"askYesNoCancel: Save changes to site.dnx project?", "openDialog: " + e.path("Projects")};
    if (!expected.isEmpty()) log << expected.arg(file);
    QCOMPARE(e.prompts.log, log);
    QCOMPARE(e.snapshot(), before);
}

void ProjectCommandsTest::commandLineProject_data()
{
    QTest::addColumn<QByteArray>("bytes");  // empty: no such file
    QTest::addColumn<QString>("expected");  // %1 is the file's path
    QTest::newRow("project") << kSample << "offer";
    QTest::newRow("no such file") << QByteArray() << "error: Cannot open file %1: No such file or directory.";
    QTest::newRow("not a project") << QByteArray("hello\r\n")
                                   << "message: This isn't Dendrix Project File\nFile: %1, line 1|offer";
}

void ProjectCommandsTest::commandLineProject()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    QTemporaryDir files;
    const QString file = files.path() + "/site.dnx";
    if (!bytes.isEmpty()) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    Editor e(true, {file, files.path() + "/ignored.dnx"});  // returns once the first show has run
    QCOMPARE(e.prompts.log, expected.arg(file).split('|'));
    QCOMPARE(e->FProjectFile, QString(expected == "offer" ? file : ""));
    QCOMPARE(e->tree().count(), std::size_t(expected == "offer" ? 6 : 0));
    // The first show runs once: by the time a step queued after a second show has run, the
    // show is handled and nothing more was asked.
    QSignalSpy shown(e.form.get(), &TForm1::formShown);
    e->hide();
    e->show();
    bool settled = false;
    QTimer::singleShot(0, [&] { settled = true; });
    QTRY_VERIFY(settled);
    QCOMPARE(shown.count(), 0);
    QCOMPARE(e.prompts.log, expected.arg(file).split('|'));
}

QTEST_MAIN(ProjectCommandsTest)
#include "project_commands_test.moc"
