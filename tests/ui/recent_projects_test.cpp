// The last ten projects opened or saved: kept in the user's store across runs, offered by a
// right click on the Open button and by Ctrl+Shift+O, and cleared of files that are gone.

#include "main_controls.h"
#include "recent_projects.h"
#include "main_window.h"
#include "memory_registry.h"
#include "scripted_prompts.h"
#include "tree_model.h"
#include "window_helpers.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace dendrix;
using namespace dendrix::ui;
using test::controls;
using test::ScriptedPrompts;
using test::ShowActive;

namespace {

// One run of the editor over a store that outlives it, as the user's does.
struct Run {
    ScriptedPrompts prompts;
    std::unique_ptr<MainWindow> form;

    Run(const QString& appDir, Registry& store)
    {
        form = std::make_unique<MainWindow>(prompts, appDir);
        form->useRecentProjects(store);
        ShowActive(*form);
    }
    MainWindow* operator->() { return form.get(); }
    void saveAs(const QString& file)
    {
        if (form->document().tree().empty()) controls(form).addFolder->click();
        prompts.fileNames.push_back(file);
        form->saveAs();
    }
    // The menu's entries as shown, after the right click on the Open button.
    QStringList menu()
    {
        const QPoint at(5, 5);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, controls(form).open->mapToGlobal(at));
        QApplication::sendEvent(controls(form).open, &event);
        QStringList out;
        for (QAction* a : controls(form).recentMenu->actions()) out << a->data().toString();
        controls(form).recentMenu->hide();
        return out;
    }
    void choose(const QString& file)
    {
        menu();
        for (QAction* a : controls(form).recentMenu->actions())
            if (a->data().toString() == file) a->trigger();
    }
};

}  // namespace

class RecentProjectsTest : public QObject {
    Q_OBJECT
private slots:
    void survivesARestartAndDropsMissingFiles()
    {
        QTemporaryDir dir;
        MemoryRegistry store;
        const QString a = dir.path() + "/a.dnx", b = dir.path() + "/b.dnx";
        {
            Run run(dir.path() + "/", store);
            QCOMPARE(run.menu(), QStringList{QString()});  // one disabled "No recent projects"
            QVERIFY(!controls(run).recentMenu->actions().front()->isEnabled());
            run.saveAs(a);
            run.saveAs(b);
            QCOMPARE(run.menu(), (QStringList{b, a}));
            run.prompts.fileNames.push_back(a);
            controls(run).open->click();  // opened: first again
            QCOMPARE(run.menu(), (QStringList{a, b}));
        }
        QVERIFY(QFile::remove(b));
        Run run(dir.path() + "/", store);
        QCOMPARE(run.menu(), (QStringList{a, b}));
        run.choose(a);
        QCOMPARE(run->document().fileName(), a);
        run.choose(b);
        QCOMPARE(run->document().fileName(), a);
        QCOMPARE(run.prompts.entries("message"),
                 QStringList{"message: The project " + b +
                             " no longer exists; it has been taken off the list of recent projects."});
        QCOMPARE(run.menu(), QStringList{a});

        // Ctrl+Shift+O shows the same menu from anywhere in the window.
        controls(run).caption->setFocus();
        QTest::keySequence(controls(run).caption, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
        QTRY_VERIFY(controls(run).recentMenu->isVisible());
        QCOMPARE(controls(run).recentMenu->actions().size(), 1);
        controls(run).recentMenu->hide();
    }

    void tenNewestWithoutRepeats()
    {
        MemoryRegistry store;
        RecentProjects recent(store);
        for (int n = 0; n < 12; ++n) recent.add(QString("/p/%1.dnx").arg(n));
        recent.add("/p/5.dnx");
        const QStringList files = recent.files();
        QCOMPARE(files.size(), 10);
        QCOMPARE(files.front(), QString("/p/5.dnx"));
        QCOMPARE(files[1], QString("/p/11.dnx"));
        QCOMPARE(files.back(), QString("/p/2.dnx"));
        QCOMPARE(files.count("/p/5.dnx"), 1);
        // A path in bytes that are not UTF-8 comes back as it went in.
        const QString odd = QFile::decodeName("/p/caf\xE9.dnx");
        recent.add(odd);
        QCOMPARE(RecentProjects(store).files().front(), odd);
        // A damaged entry (not a text) is skipped, not fatal.
        store.setValue(Hive::CurrentUser, "Software\\Corvane\\Dendrix\\Recent Projects", "File2",
                       RegistryValue{ValueType::Dword, "1234"});
        QCOMPARE(RecentProjects(store).files().size(), 9);
    }
};

QTEST_MAIN(RecentProjectsTest)
#include "recent_projects_test.moc"
