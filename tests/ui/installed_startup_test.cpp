// Start-up of an installed program: the user's copy of the application folder is made before
// the main window lists its out folder, and every folder command uses the copy, while Help
// reads the installed data folder.

#include "app_folder.h"
#include "byte_text.h"
#include "file_association.h"
#include "main_controls.h"
#include "main_window.h"
#include "memory_registry.h"
#include "scripted_prompts.h"
#include "window_helpers.h"
#include "start_up.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace dendrix;
using namespace dendrix::ui;
using test::controls;
using test::ScriptedPrompts;
using test::UseDocumentsFolder;

namespace {

// Creates missing parent folders first, since opening a file for writing does not. Returns false
// if the file cannot be opened or not all bytes are accepted.
bool Put(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Gives an empty array for a file that cannot be opened, so the checks compare with known content.
QByteArray Read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

// Both tests share one temporary folder holding the installed files and the user's copy, and they
// run in the order written.
class InstalledStartupTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Both paths end in a slash because file names are appended to them directly.
    QString share() const { return dir.path() + QStringLiteral("/usr/share/dendrix/"); }
    QString mine() const { return dir.path() + QStringLiteral("/data/dendrix/"); }

    // Describes an installed program: dir is the user's writable copy, dataDir the shared files it
    // is made from.
    AppFolder installed() const
    {
        AppFolder folder;
        folder.installed = true;
        folder.dir = FromQt(mine());
        folder.dataDir = FromQt(share());
        return folder;
    }

private slots:
    void everyFolderCommandUsesTheUsersCopy()
    {
        // The installed files must be in place before StartUp is constructed, because the copy is
        // made during start-up.
        QVERIFY(Put(share() + "out/index.html", "<html></html>"));
        QVERIFY(Put(share() + "out/ftv2doc_1.gif", "GIF89a"));
        QVERIFY(Put(share() + "Projects/Sample.dnx",
                    Read(QStringLiteral(DENDRIX_APP_DIR "Projects/Sample.dnx"))));
        QVERIFY(Put(share() + "Help/index.htm", "help"));

        ScriptedPrompts prompts;
        MemoryRegistry registry;
        platform::FileAssociation association(registry, "/usr/bin/dendrix");
        // Declared after the prompts, registry and association, and so destroyed before them.
        StartUp start(prompts, association, installed());
        MainWindow& form = start.mainWindow();

        QCOMPARE(prompts.log, QStringList());
        QCOMPARE(form.appDir(), mine());
        QCOMPARE(Read(mine() + "out/index.html"), QByteArray("<html></html>"));
        // The main window listed the copied out folder's custom images when it was created.
        QCOMPARE(controls(&form).image->findText(QStringLiteral("ftv2doc_1.gif")), 0);

        // The dialogs start in the user's documents, never in the program's hidden data folder.
        UseDocumentsFolder(dir.path() + "/Documents");
        controls(&form).open->click();
        controls(&form).browseOut->click();
        controls(&form).help->click();
        // The order of entries follows the three clicks. Only Help points into the installed
        // folder.
        QCOMPARE(prompts.log,
                 (QStringList{"openDialog: " + dir.path() + "/Documents", "explore: " + mine() + "out",
                              "open: " + share() + "Help/index.htm"}));

        form.openProject(mine() + "Projects/Sample.dnx");
        // Cleared so that the check after the build covers messages from the build alone.
        prompts.log.clear();
        controls(&form).build->click();
        QCOMPARE(prompts.log, QStringList());
        QVERIFY(Read(mine() + "out/Ramulet.js").contains("foldersTree"));
        QVERIFY(QFile::exists(mine() + "out/Ramuletstyle.css"));
        // The installed out folder still holds just the two files put there, which shows that the
        // build wrote nothing into it.
        QCOMPARE(QDir(share() + "out").entryList(QDir::Files, QDir::Name),
                 (QStringList{"ftv2doc_1.gif", "index.html"}));
    }

    void aFailedCopyIsReportedAndTheWindowStillComesUp()
    {
        // Also succeeds if the folder does not exist, so this test does not depend on the one
        // before. A user's copy left by that test stays in place, and the missing source must
        // still be reported.
        QVERIFY(QDir(share()).removeRecursively());
        ScriptedPrompts prompts;
        MemoryRegistry registry;
        platform::FileAssociation association(registry, "/usr/bin/dendrix");
        StartUp start(prompts, association, installed());
        QCOMPARE(prompts.log, QStringList{"error: Cannot find the program's files in " + share() + "out."});
        // Even after the error the window keeps the user's folder and does not fall back to the
        // installed one.
        QCOMPARE(start.mainWindow().appDir(), mine());
        QVERIFY(controls(&start.mainWindow()).build->isEnabled());
    }
};

QTEST_MAIN(InstalledStartupTest)
#include "installed_startup_test.moc"
