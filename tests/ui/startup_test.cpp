// Start-up's association offer: the prompt created hidden after the colors dialog, offered
// when the main window is first shown, under the version text in force after the language file.

#include "association_prompt.h"
#include "byte_text.h"
#include "colors_dialog.h"
#include "file_association.h"
#include "main_window.h"
#include "memory_registry.h"
#include "node_tree.h"
#include "project_file.h"
#include "prompts.h"
#include "scripted_prompts.h"
#include "start_up.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

using namespace dendrix;
using namespace dendrix::ui;
using test::ScriptedPrompts;
using Write = MemoryRegistry::Write;

namespace {

const char kExe[] = "/opt/dendrix/dendrix";
const std::vector<Write> kRegistration = {
    {Hive::ClassesRoot, ".dnx", "", "DNXPFile"},
    {Hive::ClassesRoot, "DNXPFile", "", "Dendrix Project"},
    {Hive::ClassesRoot, "DNXPFile\\shell\\open\\command", "", "\"/opt/dendrix/dendrix\" \"%1\""},
};

Write FlagFor(const std::string& version)
{
    return {Hive::CurrentUser, "Software\\Corvane\\Dendrix_" + version, "neverAsk2Associate", "YES"};
}

using Action = std::function<void(AssociationPrompt*)>;

// One run of the program's start-up over a registry that outlives it, as the user's does.
struct Run {
    ScriptedPrompts prompts;
    platform::FileAssociation association;
    std::unique_ptr<StartUp> start;
    MainWindow* form;
    int offers = 0;  // times the prompt came up

    Run(MemoryRegistry& registry, const QString& appDir, const QStringList& arguments = {})
        : association(registry, kExe),
          start(std::make_unique<StartUp>(prompts, association, AppFolder::Portable(FromQt(appDir)),
                                          arguments)),
          form(&start->mainWindow())
    {
    }

    // Shows the main window and waits until its first-show step has run; whenever the prompt
    // comes up, `act` works it and a prompt still open after that is hidden, so that a fault
    // cannot hang the test.
    void show(const Action& act)
    {
        QTimer watch;
        watch.setInterval(5);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* prompt = qobject_cast<AssociationPrompt*>(QApplication::activeModalWidget());
            if (!prompt || !prompt->isVisible()) return;
            ++offers;
            if (act) act(prompt);
            if (prompt->isVisible()) prompt->hide();
        });
        watch.start();
        QSignalSpy shown(form, &MainWindow::shown);
        start->show();
        QVERIFY(shown.wait(5000));
    }

    // Shows the window again: the show is handled by the time a step queued after it runs.
    void showAgain()
    {
        form->show();
        bool settled = false;
        QTimer::singleShot(0, [&] { settled = true; });
        QTRY_VERIFY(settled);
    }
};

QPushButton* Button(AssociationPrompt* prompt, const char* name)
{
    return prompt->findChild<QPushButton*>(QLatin1String(name));
}

}  // namespace

class StartupTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString appDir() const { return dir.path() + '/'; }

private slots:
    void cleanup() { QFile::remove(dir.filePath(QStringLiteral("Lang.ini"))); }

    // The prompt waits hidden until the main window is up, comes up once in a run, and comes
    // up again at the next start until the program is registered.
    void offeredAtFirstShowOfEachStart()
    {
        MemoryRegistry registry;
        {
            Run run(registry, appDir());
            AssociationPrompt* prompt = run.form->associationPrompt();
            QVERIFY(prompt);
            QCOMPARE(prompt->parentWidget(), static_cast<QWidget*>(run.form));
            QVERIFY(run.form->colorsDialogIfCreated());
            QCOMPARE(run.form->colorsDialogIfCreated()->parentWidget(), static_cast<QWidget*>(run.form));
            QVERIFY(!prompt->isVisible());
            QVERIFY(!run.form->colorsDialogIfCreated()->isVisible());

            bool mainUp = false;
            run.show([&](AssociationPrompt* p) {
                mainUp = run.form->isVisible();
                Button(p, "BitBtn2")->click();
            });
            QCOMPARE(run.offers, 1);
            QVERIFY(mainUp);
            QVERIFY(registry.writes().empty());

            // Shown again in the same run (after minimising, say): no second offer.
            QSignalSpy shownAgain(run.form, &MainWindow::shown);
            run.form->hide();
            run.showAgain();
            QCOMPARE(shownAgain.count(), 0);
            QVERIFY(QApplication::activeModalWidget() == nullptr);
            QCOMPARE(run.offers, 1);
        }
        {
            Run run(registry, appDir());
            run.show([](AssociationPrompt* p) { Button(p, "BitBtn1")->click(); });
            QCOMPARE(run.offers, 1);
            QCOMPARE(registry.writes(), kRegistration);
        }
        {
            Run run(registry, appDir());
            run.show({});
            QCOMPARE(run.offers, 0);
            QVERIFY(run.prompts.log.isEmpty());
        }
    }

    // A project named on the command line is open before the prompt comes up; one that
    // fails to open shows its error and the offer is not made at that start.
    void commandLineProjectFirst()
    {
        const QString path = dir.filePath(QStringLiteral("site.dnx"));
        NodeTree tree;
        tree.addChild(nullptr, "Site");
        SaveProjectFile(FromQt(path), tree, ProjectSettings{});
        MemoryRegistry registry;
        {
            Run run(registry, appDir(), {path, dir.filePath(QStringLiteral("ignored.dnx"))});
            QString openAtOffer;
            run.show([&](AssociationPrompt* p) {
                openAtOffer = run.form->document().fileName();
                Button(p, "BitBtn2")->click();
            });
            QCOMPARE(run.offers, 1);
            QCOMPARE(openAtOffer, path);
        }
        {
            const QString missing = dir.filePath(QStringLiteral("none.dnx"));
            Run run(registry, appDir(), {missing});
            run.show({});
            QCOMPARE(run.offers, 0);
            QCOMPARE(run.prompts.log, QStringList{"error: Cannot open file " + missing + ": No such file or directory."});
        }
    }

    // A build killed while it put its files in place is completed at the next start, before
    // the window is up: a journal that no build finished goes; an out folder it cannot reach
    // is reported and the start goes on.
    void startCompletesAnInterruptedBuild()
    {
        QVERIFY(QDir(appDir()).mkpath(QStringLiteral("out")));
        const QString journal = dir.filePath(QStringLiteral("out/.Ramulet.journal"));
        {
            QFile file(journal);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("Dendrix build journal\n");
        }
        MemoryRegistry registry;
        {
            Run run(registry, appDir());
            QVERIFY(run.prompts.log.isEmpty());
            QVERIFY(!QFileInfo::exists(journal));
        }
        QVERIFY(QDir(dir.filePath(QStringLiteral("out"))).mkpath(QStringLiteral(".Ramulet.journal/x")));
        {
            Run run(registry, appDir());
            QCOMPARE(run.prompts.entries("error").size(), 1);
            QVERIFY2(run.prompts.log.first().contains(journal), qPrintable(run.prompts.log.first()));
        }
        QVERIFY(QDir(dir.filePath(QStringLiteral("out"))).removeRecursively());
    }

    // The never-ask flag lives under the version text in force after the language file: a
    // refusal stored under one version does not hold under another, and a new one is stored
    // under the new key.
    void neverAskKeyFollowsLine45_data()
    {
        QTest::addColumn<QByteArray>("line45");  // empty: no language file
        QTest::addColumn<bool>("offered");
        QTest::newRow("no language file") << QByteArray() << false;
        QTest::newRow("line 45 is 2.1") << QByteArray("2.1") << false;
        QTest::newRow("line 45 is 2.2") << QByteArray("2.2") << true;
        QTest::newRow("line 45 not UTF-8") << QByteArray("2.1\xE9") << true;
    }

    void neverAskKeyFollowsLine45()
    {
        QFETCH(QByteArray, line45);
        QFETCH(bool, offered);
        if (!line45.isEmpty()) {
            QByteArray file;
            for (int i = 0; i < 81; ++i) file += (i == 45 ? line45 : "L" + QByteArray::number(i)) + "\r\n";
            QFile lang(dir.filePath(QStringLiteral("Lang.ini")));
            QVERIFY(lang.open(QIODevice::WriteOnly));
            lang.write(file);
        }
        MemoryRegistry registry;
        const Write oldFlag = FlagFor("2.1");
        registry.setValue(oldFlag.hive, oldFlag.key, oldFlag.name, RegistryValue{ValueType::String, "YES"});

        Run run(registry, appDir());
        QVERIFY(run.prompts.log.isEmpty());
        run.show([](AssociationPrompt* p) {
            p->findChild<QCheckBox*>(QStringLiteral("chkNeverAsk"))->setChecked(true);
            Button(p, "BitBtn2")->click();
        });
        QCOMPARE(run.offers, offered ? 1 : 0);
        const std::vector<Write> expected =
            offered ? std::vector<Write>{FlagFor(line45.toStdString())} : std::vector<Write>{};
        QCOMPARE(registry.writes(), expected);
        QCOMPARE(FromQt(run.form->version()), line45.isEmpty() ? std::string("2.1") : line45.toStdString());
    }
};

QTEST_MAIN(StartupTest)
#include "startup_test.moc"
