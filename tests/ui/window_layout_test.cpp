// The main window as it grows and shrinks (the splitter between the tree and the column, the
// scrolling column, the remembered width), what the status bar says, and the keyboard's way
// through the window.

#include "byte_text.h"
#include "editor_fixture.h"
#include "main_controls.h"
#include "main_window.h"
#include "memory_registry.h"
#include "node_tree_view.h"
#include "scripted_prompts.h"
#include "window_helpers.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QtTest>

#include <memory>

using namespace dendrix;
using namespace dendrix::ui;
using test::controls;
using test::DesignedPlace;

namespace {

struct Editor : test::EditorFixture {
    explicit Editor(Registry* registry = nullptr, const QString& language = {})
        : EditorFixture(Setup(registry, language))
    {
    }
    static test::EditorSetup Setup(Registry* registry, const QString& language)
    {
        test::EditorSetup setup;
        setup.outFolder = false;
        setup.registry = registry;
        if (!language.isEmpty()) {
            QFile file(language);
            if (!file.open(QIODevice::ReadOnly) || (setup.language = file.readAll()).isEmpty())
                qFatal("no language file %s", qPrintable(language));
        }
        return setup;
    }
    template <class T>
    T* child(const char* name)
    {
        auto* w = form->findChild<T*>(QLatin1String(name));
        if (!w) qFatal("no child %s", name);
        return w;
    }
    QSplitter* splitter() { return child<QSplitter>("splitter"); }
    QScrollArea* column() { return child<QScrollArea>("propertyScroll"); }
    QStatusBar* status() { return child<QStatusBar>("statusBar"); }
    QPushButton* openPage() { return child<QPushButton>("btnOpenPage"); }
    int bars() { return child<QWidget>("menuBar")->height() + status()->height(); }
};

// Drags the splitter's handle by dx, as the mouse does.
void DragHandle(QSplitter* splitter, int dx)
{
    QWidget* handle = splitter->handle(1);
    const QPoint from = handle->rect().center();
    const auto send = [handle](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, handle->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(handle, &event);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    send(QEvent::MouseMove, from + QPoint(dx, 0), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, from + QPoint(dx, 0), Qt::NoButton);
}

}  // namespace

class WindowLayoutTest : public QObject {
    Q_OBJECT
private slots:
    void splitterGivesTheColumnWidth();
    void treeWidthIsRemembered();
    void smallestWindowFitsHalfALaptopScreen();
    void maximizedFieldsAreWider();
    void statusBarReportsBuildAndRemoval();
    void statusBarSpeaksTheLanguageFile();
    void tabOrderFollowsTheLayout();
    void treeShowsItsFocus();
};

void WindowLayoutTest::splitterGivesTheColumnWidth()
{
    Editor e;
    e->resize(900, 600 + e.bars());
    const int caption = controls(e).caption->width();
    const int frame = controls(e).frame->width();
    const QRect help = DesignedPlace(controls(e).help);
    DragHandle(e.splitter(), -60);
    // The column takes what the tree gives: its fields widen, its right-hand controls stay right.
    QCOMPARE(controls(e).caption->width(), caption + 60);
    QCOMPARE(controls(e).link->width() - controls(e).caption->width(), 216 - 239);
    QCOMPARE(controls(e).frame->width(), frame + 60);
    QCOMPARE(DesignedPlace(controls(e).help), help);
    QCOMPARE(controls(e).browseLink->geometry().right(), controls(e).properties->width() - 9);
    // The drag holds while the window grows: each side takes half of what is added.
    const int tree = controls(e).tree->width();
    e->resize(1000, 600 + e.bars());
    QCOMPARE(controls(e).tree->width(), tree + 50);
    QCOMPARE(controls(e).caption->width(), caption + 60 + 50);
    // The column never gets narrower than its designed width.
    DragHandle(e.splitter(), 2000);
    QCOMPARE(e.column()->width(), 334);
    QCOMPARE(controls(e).caption->width(), 239);
}

void WindowLayoutTest::treeWidthIsRemembered()
{
    MemoryRegistry registry;
    {
        Editor e(&registry);
        QCOMPARE(controls(e).tree->width(), 235);
        e->resize(800, 500 + e.bars());
        DragHandle(e.splitter(), -40);
        QVERIFY(e->close());
    }
    Editor again(&registry);
    // At the designed size too, the tree is as much narrower as it was dragged.
    QCOMPARE(controls(again).tree->width(), 235 - 40);
    QCOMPARE(again.column()->width(), 334 + 40);
    again->resize(800, 500 + again.bars());
    QCOMPARE(controls(again).tree->width(), 235 - 40 + 109);

    // A damaged value leaves the designed width.
    MemoryRegistry damaged;
    damaged.setValue(Hive::CurrentUser, "Software\\Corvane\\Dendrix\\Window", "TreeWidth",
                     RegistryValue{ValueType::String, "wide"});
    Editor third(&damaged);
    QCOMPARE(DesignedPlace(controls(third).tree), QRect(3, 8, 235, 441));
}

void WindowLayoutTest::smallestWindowFitsHalfALaptopScreen()
{
    // ctest runs this at 100 % and at QT_SCALE_FACTOR=2, where a 1280x800 screen is 640x400.
    Editor e;
    const QSize outer = e->frameGeometry().size() - e->size() + e->minimumSize();
    QVERIFY2(outer.width() <= 640 && outer.height() <= 400,
             qPrintable(QStringLiteral("%1x%2").arg(outer.width()).arg(outer.height())));
    // Shown on a screen smaller than the designed window, the window shrinks to fit it (down
    // to its minimum).
    const QSize screen = e->screen()->availableGeometry().size();
    const QSize shown = e->frameGeometry().size();
    QVERIFY2(shown.width() <= std::max(screen.width(), outer.width()) &&
                 shown.height() <= std::max(screen.height(), outer.height()),
             qPrintable(QStringLiteral("%1x%2 on %3x%4").arg(shown.width()).arg(shown.height())
                            .arg(screen.width()).arg(screen.height())));
    e->resize(e->minimumSize());
    QCoreApplication::processEvents();
    // The column scrolls up and down but keeps its whole width; the tree keeps a useful one.
    QVERIFY(e.column()->verticalScrollBar()->maximum() > 0);
    QCOMPARE(e.column()->horizontalScrollBar()->maximum(), 0);
    QVERIFY(controls(e).tree->width() >= 80);
    // Every control can be scrolled to.
    e.column()->ensureWidgetVisible(controls(e).help);
    QVERIFY(controls(e).help->visibleRegion().boundingRect().size() == controls(e).help->size());
    // Back at the designed size, the column shows whole without scrolling.
    e->resize(582, 452 + e.bars());
    QCoreApplication::processEvents();
    QCOMPARE(e.column()->verticalScrollBar()->maximum(), 0);
    QCOMPARE(DesignedPlace(controls(e).help), QRect(473, 422, 104, 26));
}

void WindowLayoutTest::maximizedFieldsAreWider()
{
    Editor e;
    const QSize helpPanel = controls(e).helpPanel->size();
    const QList<QWidget*> fields{static_cast<QWidget*>(controls(e).caption), controls(e).link, controls(e).target,
                                 controls(e).state, controls(e).image, controls(e).frame};
    QList<int> widths;
    for (QWidget* field : fields) widths << field->width();
    e->showMaximized();
    QTRY_VERIFY(e->width() > 582 + 100);
    for (int i = 0; i < fields.size(); ++i)
        QVERIFY2(fields[i]->width() > widths[i] + 50, qPrintable(fields[i]->objectName()));
    QCOMPARE(controls(e).caption->width(), 239 + (e->width() - 582) - (e->width() - 582) / 2);
    QVERIFY(controls(e).helpPanel->height() > helpPanel.height());
    QVERIFY(controls(e).helpPanel->width() > helpPanel.width());
}

void WindowLayoutTest::statusBarReportsBuildAndRemoval()
{
    Editor e;
    QVERIFY(QDir(e.dir.path()).mkdir(QStringLiteral("out")));
    controls(e).addFolder->click();
    controls(e).addDocument->click();
    QVERIFY(e.status()->currentMessage().isEmpty());
    QVERIFY(!e.openPage()->isVisible());

    controls(e).build->click();
    const QString out = e.dir.path() + QStringLiteral("/out");
    QCOMPARE(e.status()->currentMessage(), QStringLiteral("Built 2 entries to ") + QDir::toNativeSeparators(out));
    QVERIFY(e.openPage()->isVisible());
    e.prompts.log.clear();
    e.openPage()->click();
    QCOMPARE(e.prompts.log, QStringList{QStringLiteral("open: ") + out + QStringLiteral("/index.html")});

    // A build that fails says so in its box only; the bar no longer claims the last one.
    QVERIFY(QDir(out).removeRecursively());
    e.prompts.log.clear();
    controls(e).build->click();
    QCOMPARE(e.prompts.entries(QStringLiteral("error: ")).size(), 1);
    QVERIFY(e.status()->currentMessage().isEmpty());
    QVERIFY(!e.openPage()->isVisible());

    // The document is selected after adding it; removing it names it and the undo key.
    const QString caption = controls(e).caption->text();
    controls(e).remove->click();
    QCOMPARE(e.status()->currentMessage(),
             QStringLiteral("Removed '%1' \u2014 %2 brings it back")
                 .arg(caption, e.child<QAction>("actUndo")->shortcut().toString(QKeySequence::NativeText)));
    // Another project: nothing the bar said is about it.
    e.prompts.answers.push_back(Answer::No);
    e->newProject();
    QVERIFY(e.status()->currentMessage().isEmpty());
}

void WindowLayoutTest::statusBarSpeaksTheLanguageFile()
{
    Editor e(nullptr, QStringLiteral(DENDRIX_APP_DIR "Lang/Deutsch/Lang.ini"));
    QVERIFY(QDir(e.dir.path()).mkdir(QStringLiteral("out")));
    controls(e).addFolder->click();
    controls(e).build->click();
    QCOMPARE(e.status()->currentMessage(),
             QStringLiteral("1 Einträge nach %1 erzeugt").arg(QDir::toNativeSeparators(e.dir.path() + "/out")));
    QCOMPARE(e.openPage()->text(), QStringLiteral("Seite öffnen"));
}

void WindowLayoutTest::tabOrderFollowsTheLayout()
{
    Editor e;
    QVERIFY(QDir(e.dir.path()).mkdir(QStringLiteral("out")));
    controls(e).addFolder->click();
    controls(e).build->click();
    const auto tab = [](Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifiers);
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
    };
    // The tree on the left first, then the column from its top, the status bar last, around.
    controls(e).tree->setFocus();
    QCOMPARE(tab(), QStringLiteral("btnAddFolder"));
    controls(e).help->setFocus();
    QCOMPARE(tab(), QStringLiteral("btnOpenPage"));
    QCOMPARE(tab(), QStringLiteral("Tree2"));
    // The find field stands above the tree, so it comes before it.
    e->showFind();
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(controls(e).find));
    QCOMPARE(tab(), QStringLiteral("Tree2"));
    QCOMPARE(tab(Qt::ShiftModifier), controls(e).find->objectName());
}

void WindowLayoutTest::treeShowsItsFocus()
{
    Editor e;
    controls(e).addFolder->click();
    controls(e).caption->setFocus();
    QTRY_VERIFY(!controls(e).tree->hasFocus());
    const QImage without = controls(e).tree->grab().toImage();
    controls(e).tree->setFocus();
    QTRY_VERIFY(controls(e).tree->hasFocus());
    QTRY_VERIFY(controls(e).tree->grab().toImage() != without);
}

QTEST_MAIN(WindowLayoutTest)
#include "window_layout_test.moc"
