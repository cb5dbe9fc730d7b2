#include "byte_text.h"
#include "main_window.h"
#include "node_tree_view.h"
#include "qt_prompts.h"
#include "scripted_prompts.h"
#include "tree_model.h"
#include "window_helpers.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace dendrix;
using namespace dendrix::ui;
using test::ScriptedPrompts;
using test::ShowActive;
using test::TypeKeys;
using test::WhenModal;

namespace {

const QString kData = QStringLiteral(QT_TESTCASE_SOURCEDIR "/../core/data/import");

// Copies a folder tree; the import's links depend on where the site sits.
void CopyTree(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    const QDir source(from);
    for (const QFileInfo& entry :
         source.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (entry.isDir())
            CopyTree(entry.filePath(), to + "/" + entry.fileName());
        else
            QFile::copy(entry.filePath(), to + "/" + entry.fileName());
    }
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct Editor {
    QTemporaryDir dir;
    QString app;
    ScriptedPrompts prompts;
    std::unique_ptr<TForm1> form;

    Editor()
    {
        app = dir.path() + "/";
        QDir(app).mkpath("Projects");
        QDir(app).mkpath("out");
        form = std::make_unique<TForm1>(prompts, app);
        form->CreateColorsForm();
        QSignalSpy shown(form.get(), &TForm1::formShown);
        form->show();
        shown.wait(5000);
        ShowActive(*form);
    }
    TForm1* operator->() { return form.get(); }
    void keys(const QKeySequence& sequence) { TypeKeys(*form, sequence); }

    // Import... as a user reaches it: a right click on New Folder, then a click on the entry.
    void import(const std::optional<QString>& source)
    {
        prompts.fileNames.push_back(source);
        const QPoint at(5, 5);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, form->btnAddFolder->mapToGlobal(at));
        QApplication::sendEvent(form->btnAddFolder, &event);
        QTRY_VERIFY(form->popUpAddFolder->isVisible());
        QTest::mouseClick(form->popUpAddFolder, Qt::LeftButton, {},
                          form->popUpAddFolder->actionGeometry(form->mnuImport).center());
        QTRY_VERIFY(!form->popUpAddFolder->isVisible());
    }

    // One line per node: depth, caption and link.
    QStringList outline() const
    {
        QStringList out;
        form->tree().forEach([&](const TreeNode* n) {
            out << QString(2 * n->level(), ' ') + ToQt(n->caption()) +
                       (n->link().empty() ? QString() : " -> " + ToQt(n->link()));
        });
        return out;
    }
    QString selectedCaption() const
    {
        const TreeNode* n = form->selectedNode();
        return n ? ToQt(n->caption()) : QStringLiteral("(none)");
    }
};

}  // namespace

class ImportTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { SetApplicationTitle("Dendrix"); }
    void menuOfTheNewFolderButton();
    void folderIntoTheSelectedFolder();
    void oneUndoableStep();
    void sitemapIntoAnEmptyTreeAndBesideADocument();
    void badSiteOrCancelChangesNothing();
    void savedProjectMatchesTheCommandLine();
    void dialogChoosesAFolderOrAFile();
};

void ImportTest::menuOfTheNewFolderButton()
{
    Editor e;
    QCOMPARE(e->btnAddFolder->contextMenuPolicy(), Qt::CustomContextMenu);
    QCOMPARE(e->popUpAddFolder->actions(), QList<QAction*>{e->mnuImport});
    QCOMPARE(e->mnuImport->text(), QString("Import..."));
    // A right click opens the menu and adds no folder.
    QTest::mouseClick(e->btnAddFolder, Qt::RightButton);
    QVERIFY(e->tree().empty());

    e.import(std::nullopt);
    QCOMPARE(e.prompts.fileRequests.size(), 1);
    const FileDialogRequest& asked = e.prompts.fileRequests.front();
    QVERIFY(asked.acceptsFolder);
    QCOMPARE(asked.directory, e.app + "Projects");
    QCOMPARE(asked.filter, QString("Sitemaps (*.xml)|*.xml|All Files (*.*)|*.*"));
    QVERIFY(e->tree().empty());
    QVERIFY(e->saved());
}

void ImportTest::folderIntoTheSelectedFolder()
{
    Editor e;
    CopyTree(kData + "/site", e.dir.path() + "/www/site");
    e->btnAddFolder->click();
    e->btnAddFolder->click();  // "New Folder", selected
    e->btnAddFolder->click();
    e->selectNode(e->tree().nodeAt(1));

    e.import(e.dir.path() + "/www/site");
    QVERIFY2(e.prompts.log.filter("error").isEmpty(), qPrintable(e.prompts.log.join('\n')));
    QCOMPARE(
        e.outline(),
        (QStringList{
            "Root Folder", "  New Folder", "    New Folder", "    Home &amp; Garden -> site/index.html",
            "      Blog -> site/blog/index.htm", "        2024",
            "          first post -> site/blog/2024/first-post.html",
            "          Second post -> site/blog/2024/second%20post.html", "      Contact -> site/Contact.HTM",
            "      Products", "        Alpha -> site/Products/alpha.html",
            "        Widgets -> site/Products/widgets.html",
            "      Tom &lt;b&gt; said &quot;hi&quot; \u2014 Caf\u00e9 \u00e9t\u00e9 -> site/about.html"}));
    // The imported folder is selected, shown open and in the panel; the project is unsaved.
    QCOMPARE(e.selectedCaption(), QString("Home &amp; Garden"));
    QVERIFY(e->Tree2->isExpanded(e->treeModel().indexOf(e->selectedNode())));
    QCOMPARE(e->txtCaption->text(), QString("Home &amp; Garden"));
    QCOMPARE(e->txtURL->text(), QString("site/index.html"));
    QVERIFY(!e->saved());
    // The next dialog starts where the site was.
    e.import(std::nullopt);
    QCOMPARE(e.prompts.fileRequests.last().directory, e.dir.path() + "/www/");
}

void ImportTest::oneUndoableStep()
{
    Editor e;
    e->btnAddFolder->click();
    e->btnAddDoc->click();
    e->selectNode(e->tree().root());
    e.prompts.fileNames.push_back(e.dir.path() + "/saved.dnx");
    e->mnuSaveAs->trigger();
    QVERIFY(e->saved());
    const QStringList before = e.outline();

    e.import(kData + "/sitemap.xml");
    const QStringList imported = e.outline();
    QCOMPARE(imported.size(), before.size() + 8);
    QVERIFY(!e->saved());
    QCOMPARE(e->undoStack().undoText(), QString("Import"));

    // One undo takes the whole site back, with the selection and the saved indicator.
    e.keys(QKeySequence(Qt::CTRL | Qt::Key_Z));
    QCOMPARE(e.outline(), before);
    QCOMPARE(e.selectedCaption(), QString("Root Folder"));
    QVERIFY(e->saved());
    e.keys(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    QCOMPARE(e.outline(), imported);
    QCOMPARE(e.selectedCaption(), QString("example.com"));
    QVERIFY(e->isExpanded(e->selectedNode()));
    QVERIFY(!e->saved());
}

void ImportTest::sitemapIntoAnEmptyTreeAndBesideADocument()
{
    Editor e;
    e.import(kData + "/sitemap.xml");
    QCOMPARE(e->tree().topLevel().size(), std::size_t(1));
    QCOMPARE(ToQt(e->tree().root()->caption()), QString("example.com"));
    QCOMPARE(e->tree().count(), std::size_t(8));
    QCOMPARE(e.selectedCaption(), QString("example.com"));

    // With a document selected the site goes into the document's folder.
    e->selectNode(e->tree().nodeAt(1));  // about.html
    e.import(kData + "/sitemap.xml");
    QCOMPARE(e->tree().count(), std::size_t(16));
    const TreeNode* second = e->tree().root()->child(e->tree().root()->childCount() - 1);
    QCOMPARE(ToQt(second->caption()), QString("example.com"));
    QCOMPARE(e.selectedCaption(), QString("example.com"));
    QCOMPARE(e->selectedNode(), second);
}

void ImportTest::badSiteOrCancelChangesNothing()
{
    Editor e;
    e->btnAddFolder->click();
    e->btnAddDoc->click();
    e.prompts.fileNames.push_back(e.dir.path() + "/saved.dnx");
    e->mnuSaveAs->trigger();
    QVERIFY(e->saved());
    const QStringList before = e.outline();
    const TreeNode* selected = e->selectedNode();
    const int steps = e->undoStack().count();

    const QString site = e.dir.path() + "/site";
    CopyTree(kData + "/site", site);
    QFile bad(site + "/blog/bad.html");
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write("<html><title>Unclosed");
    bad.close();
    e.prompts.log.clear();
    e.import(site);
    QCOMPARE(e.prompts.log.filter("error"),
             QStringList{"error: Cannot import " + site + "/blog/bad.html: its <title> has no </title>."});
    e.import(e.dir.path() + "/none.xml");
    QCOMPARE(e.prompts.log.filter("error").last(),
             "error: Cannot open file " + e.dir.path() + "/none.xml: No such file or directory.");
    e.import(std::nullopt);
    QCOMPARE(e.outline(), before);
    QCOMPARE(e->selectedNode(), selected);
    QVERIFY(e->saved());
    QCOMPARE(e->undoStack().count(), steps);
}

void ImportTest::savedProjectMatchesTheCommandLine()
{
    Editor e;
    const QString www = e.dir.path() + "/www";
    CopyTree(kData + "/site", www + "/site");
    e.import(www + "/site");
    e.prompts.fileNames.push_back(www + "/editor.dnx");
    e->mnuSaveAs->trigger();
    QVERIFY(e->saved());

    QProcess cli;
    cli.start(QStringLiteral(DENDRIX_APP_DIR "dendrix-cli"),
              {"import", www + "/site", "-o", www + "/cli.dnx"});
    QVERIFY(cli.waitForFinished(30000));
    QCOMPARE(cli.exitCode(), 0);
    const QByteArray editor = ReadAll(www + "/editor.dnx");
    QVERIFY(editor.startsWith("Dendrix Project File\r\n2000\r\nHome &amp; Garden\r\n\tBlog\r\n"));
    QCOMPARE(editor, ReadAll(www + "/cli.dnx"));

    // Once the project has a file, links start from its folder.
    e->selectNode(e->tree().root());
    e.import(www + "/site/blog");
    QCOMPARE(ToQt(e->selectedNode()->link()), QString("site/blog/index.htm"));
    e.prompts.fileNames.push_back(www + "/sub/p.dnx");
    QDir().mkpath(www + "/sub");
    e->mnuSaveAs->trigger();
    e.import(www + "/site/blog");
    QCOMPARE(ToQt(e->selectedNode()->link()), QString("../site/blog/index.htm"));
}

void ImportTest::dialogChoosesAFolderOrAFile()
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("shown/site");
    QtPrompts prompts;
    FileDialogRequest request{dir.path() + "/shown", {}, "Sitemaps (*.xml)|*.xml", {}, false, true, {}};
    const auto chooseFolder = [](const QString& select) {
        WhenModal([select](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            QVERIFY(dialog);
            if (!select.isEmpty()) dialog->selectFile(select);
            auto* button = dialog->findChild<QPushButton*>("btnChooseFolder");
            QVERIFY(button);
            QCOMPARE(button->text(), QString("Choose Folder"));
            QTest::mouseClick(button, Qt::LeftButton);
        });
    };
    // The folder shown, or the folder selected in it.
    chooseFolder({});
    QCOMPARE(prompts.openFileName(nullptr, request), std::optional<QString>(dir.path() + "/shown"));
    chooseFolder("site");
    QCOMPARE(prompts.openFileName(nullptr, request), std::optional<QString>(dir.path() + "/shown/site"));
    // Open takes a file as always.
    WhenModal([](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        dialog->selectFile("sitemap.xml");
        static_cast<QDialog*>(dialog)->accept();
    });
    QCOMPARE(prompts.openFileName(nullptr, request),
             std::optional<QString>(dir.path() + "/shown/sitemap.xml"));
    // A translated button keeps its role.
    request.folderButton = QStringLiteral("Ordner w\u00e4hlen");
    WhenModal([](QWidget* modal) {
        auto* button = modal->findChild<QPushButton*>("btnChooseFolder");
        QVERIFY(button);
        QCOMPARE(button->text(), QStringLiteral("Ordner w\u00e4hlen"));
        QTest::mouseClick(button, Qt::LeftButton);
    });
    QCOMPARE(prompts.openFileName(nullptr, request), std::optional<QString>(dir.path() + "/shown"));
    request.folderButton.clear();
    // Other dialogs have no such button.
    request.acceptsFolder = false;
    bool hasButton = true;
    WhenModal([&hasButton](QWidget* modal) {
        hasButton = modal->findChild<QPushButton*>("btnChooseFolder") != nullptr;
        static_cast<QDialog*>(modal)->reject();
    });
    QCOMPARE(prompts.openFileName(nullptr, request), std::optional<QString>());
    QVERIFY(!hasButton);
}

QTEST_MAIN(ImportTest)
#include "import_test.moc"
