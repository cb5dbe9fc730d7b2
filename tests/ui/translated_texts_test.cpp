// Every window and dialog of the editor shown under the German language file: no visible text
// may still be the English one. The walk is generic (every label, button, group, menu entry,
// tooltip and placeholder of every window up), so windows added later are covered once they
// are shown here.

#include "byte_text.h"
#include "color_swatch.h"
#include "colors_dialog.h"
#include "file_association.h"
#include "main_controls.h"
#include "main_window.h"
#include "memory_registry.h"
#include "qt_prompts.h"
#include "qt_translations.h"
#include "start_up.h"
#include "tree_editor.h"
#include "window_helpers.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <deque>
#include <functional>
#include <map>
#include <set>
#include <type_traits>

using namespace dendrix;
using namespace dendrix::ui;
using test::controls;

namespace {

// Texts that are the same in both languages, or are the project's own data.
const std::set<QString> kSameInBoth = {
    "Dendrix", "2.1",      "Dendrix 2.1", "site.dnx - Dendrix 2.1",
    "Link",    "Link:",    "Text:",       "main_frame",
    "OK",      "Computer", "HTML:",       "Modern",
};

QByteArray ShippedLanguage(const char* language)
{
    QFile file(QStringLiteral(DENDRIX_APP_DIR "Lang/%1/Lang.ini").arg(QLatin1String(language)));
    if (!file.open(QIODevice::ReadOnly)) qFatal("no shipped language file %s", language);
    return file.readAll();
}

bool Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The user's view of a text: mnemonics and the spaces around it do not count.
QString Shown(QString text)
{
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text.trimmed();
}

// Every visible text of every window shown, with where it stood.
class TextCollector {
public:
    std::multimap<QString, QString> texts;  // shown text -> where
    std::set<QString> windows;              // the class of each window read

    void add(const QString& text, const QString& where)
    {
        const QString shown = Shown(text);
        // Words only; a path is the same in every language.
        static const QRegularExpression letter(QStringLiteral("\\p{L}"));
        if (!shown.contains(letter) || shown.startsWith(QLatin1Char('/'))) return;
        texts.emplace(shown, where);
    }

    void window(QWidget* top)
    {
        const QString name = top->objectName().isEmpty() ? QString::fromLatin1(top->metaObject()->className())
                                                         : top->objectName();
        windows.insert(QString::fromLatin1(top->metaObject()->className()));
        add(top->windowTitle(), name + " title");
        QList<QWidget*> widgets = top->findChildren<QWidget*>();
        widgets.prepend(top);
        for (QWidget* w : widgets) {
            // A menu is shown on demand: its entries count whenever its owner is up.
            if (auto* menu = qobject_cast<QMenu*>(w)) {
                this->menu(menu, name);
                continue;
            }
            if (w != top && !w->isVisibleTo(top)) continue;
            widget(w,
                   name + "/" + (w->objectName().isEmpty() ? w->metaObject()->className() : w->objectName()));
        }
    }

    void menu(QMenu* menu, const QString& where)
    {
        const QString here = where + "/" + menu->objectName();
        add(menu->title(), here);
        for (QAction* action : menu->actions()) {
            add(action->text(), here + "/" + action->objectName());
            if (action->menu()) this->menu(action->menu(), here);
        }
    }

private:
    void widget(QWidget* w, const QString& where)
    {
        add(w->toolTip(), where + " tooltip");
        // A message's lines one by one: a line added to a translated one is caught too.
        if (auto* label = qobject_cast<QLabel*>(w))
            for (const QString& line : label->text().split(QLatin1Char('\n'))) add(line, where);
        if (auto* button = qobject_cast<QAbstractButton*>(w)) add(button->text(), where);
        if (auto* group = qobject_cast<QGroupBox*>(w)) add(group->title(), where);
        if (auto* edit = qobject_cast<QLineEdit*>(w)) add(edit->placeholderText(), where + " placeholder");
        if (auto* text = qobject_cast<QPlainTextEdit*>(w); text && text->isReadOnly())
            add(text->toPlainText(), where);
        if (auto* tabs = qobject_cast<QTabBar*>(w))
            for (int i = 0; i < tabs->count(); ++i) add(tabs->tabText(i), where + " tab");
        // An editable list offers the project's own choices; a fixed one, the program's words.
        if (auto* box = qobject_cast<QComboBox*>(w); box && !box->isEditable())
            for (int i = 0; i < box->count(); ++i) add(box->itemText(i), where + " item");
        if (auto* bar = qobject_cast<QMenuBar*>(w))
            for (QAction* action : bar->actions())
                if (action->menu()) menu(action->menu(), where);
    }
};

// Qt's own dialogs and boxes, shown for real; each is read and closed as soon as it is up, and
// a file dialog may then hand over a name from `fileNames` as if it had been chosen.
class ShowingPrompts : public QtPrompts {
public:
    TextCollector* collector = nullptr;
    std::deque<QString> fileNames;

    void message(QWidget* parent, const QString& text) override
    {
        closingNextModal([&] { QtPrompts::message(parent, text); });
    }
    Answer askYesNo(QWidget* parent, const QString& text) override
    {
        return closingNextModal([&] { return QtPrompts::askYesNo(parent, text); });
    }
    Answer askYesNoCancel(QWidget* parent, const QString& text) override
    {
        return closingNextModal([&] { return QtPrompts::askYesNoCancel(parent, text); });
    }
    Answer askChoice(QWidget* parent, const QString& text, const QString& first,
                     const QString& second) override
    {
        return closingNextModal([&] { return QtPrompts::askChoice(parent, text, first, second); });
    }
    void error(QWidget* parent, const QString& text) override
    {
        closingNextModal([&] { QtPrompts::error(parent, text); });
    }
    std::optional<QString> openFileName(QWidget* parent, const FileDialogRequest& request) override
    {
        closingNextModal([&] { return QtPrompts::openFileName(parent, request); });
        return nextName();
    }
    std::optional<QString> saveFileName(QWidget* parent, const FileDialogRequest& request) override
    {
        closingNextModal([&] { return QtPrompts::saveFileName(parent, request); });
        return nextName();
    }
    std::optional<ImportChoice> askImport(QWidget* parent, const ImportRequest& request) override
    {
        return closingNextModal([&] { return QtPrompts::askImport(parent, request); });
    }
    std::optional<QColor> pickColor(QWidget* parent, const QColor& initial) override
    {
        return closingNextModal([&] { return QtPrompts::pickColor(parent, initial); });
    }
    void beep() override {}
    void shellOpen(const QString&) override {}
    void shellExplore(const QString&) override {}

    // Runs `show` with a watch that reads the first modal dialog it brings up and rejects it.
    template <class Show>
    std::invoke_result_t<Show> closingNextModal(Show show)
    {
        QTimer watch;
        watch.setInterval(10);
        QObject::connect(&watch, &QTimer::timeout, [this, &watch] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible()) return;
            watch.stop();
            collector->window(dialog);
            dialog->reject();
        });
        watch.start();
        return show();
    }

private:
    std::optional<QString> nextName()
    {
        if (fileNames.empty()) return std::nullopt;
        const QString name = fileNames.front();
        fileNames.pop_front();
        return name;
    }
};

// Brings up every window and dialog of the editor under the shipped language file `language`
// and reads what each shows. The application folder `app` is made afresh, so that both languages
// show the same paths.
TextCollector ShowEverything(const char* language, const QString& app)
{
    TextCollector collector;
    QDir(app).removeRecursively();
    QDir(app).mkpath("Projects");
    QDir(app).mkpath("out");
    test::UseDocumentsFolder(app + "Documents");
    Write(app + "out/index.html", "<html></html>");
    Write(app + "Lang.ini", ShippedLanguage(language));
    const QString project = app + "Projects/site.dnx";
    Write(project,
          "Dendrix Project File\r\n2000\r\nSite\r\n\tPage\r\n/---- * DNXP IMGs * ----/\r\n0\r\n2\r\n"
          "/---- * DNXP URLs * ----/\r\n\r\npage.html\r\n/---- * DNXP Trgts * ----/\r\n0\r\n0\r\n"
          "/---- * DNXP OpenFolders * ----/\r\n1\r\n-1\r\n/---- * DNXP Opt * ----/\r\nmain_frame\r\n"
          "TextLinks\r\n#FFFFFF\r\n#000000\r\n#0000FF\r\n#800080\r\n#FF0000\r\n0\r\n0\r\n0\r\n"
          "AUTO_CLOSE_NO\r\n/---- * DNXP Cust IMG * ----/\r\n\r\n\r\n/---- *END IMG* ----/\r\n");
    Write(app + "Projects/not-a-project.txt", "hello\r\n");

    ShowingPrompts prompts;
    prompts.collector = &collector;
    MemoryRegistry registry;  // nothing registered: the association is offered at start
    platform::FileAssociation association(registry, "/opt/dendrix/dendrix");
    {
        // The association prompt is modal; the watch reads and closes it.
        StartUp start(prompts, association, AppFolder::Portable(FromQt(app)));
        MainWindow& form = start.mainWindow();
        QSignalSpy shown(&form, &MainWindow::shown);
        prompts.closingNextModal([&] {
            start.show();
            if (!shown.wait(5000)) qFatal("the main window did not come up");
        });
        // Before any project: the empty list of recent projects.
        form.fillRecentMenu(form.findChild<QMenu*>(QStringLiteral("mnuOpenRecent")));
        collector.window(&form);

        // A project with a document selected, every field in use; the find bar open.
        form.openProject(project);
        form.treeEditor().selectNode(form.document().tree().nodeAt(1));
        form.showFind();
        collector.window(&form);
        form.closeFind();

        // The file dialogs and the boxes of the project commands, the unsaved ones last.
        Write(project, "changed behind the editor\r\n");
        form.offerReload();
        form.findChild<QAction*>(QStringLiteral("actAbout"))->trigger();
        form.openRecent(app + "Projects/gone.dnx");
        prompts.fileNames = {app + "Projects/not-a-project.txt"};
        controls(&form).open->click();
        // Import and update ask for their options once a site is chosen.
        prompts.fileNames = {app + "Projects"};
        controls(&form).importAction->trigger();
        prompts.fileNames = {app + "Projects"};
        controls(&form).updateSiteAction->trigger();
        prompts.fileNames = {app + "shared/page.html"};  // outside the site folder
        controls(&form).browseLink->click();
        controls(&form).saveAsAction->trigger();
        controls(&form).saveAction->trigger();  // the changed-file question
        controls(&form).newProject->click();    // the ask-to-save question

        // The colors dialog and Qt's colour picker; then whatever the settings command shows.
        form.showColors();
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top != &form && top->isVisible()) collector.window(top);
        QTest::mouseClick(form.colorsDialog().findChild<ColorSwatch*>(QStringLiteral("panBackColor")),
                          Qt::LeftButton);
        form.colorsDialog().hide();
        prompts.closingNextModal([&] { form.findChild<QAction*>(QStringLiteral("actSettings"))->trigger(); });
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top != &form && top->isVisible() && !qobject_cast<QMenu*>(top)) collector.window(top);
        InstallQtTranslation(QString());
    }
    return collector;
}

}  // namespace

class TranslatedTextsTest : public QObject {
    Q_OBJECT
private slots:
    void everyShownTextIsGerman()
    {
        QTemporaryDir dir;
        const TextCollector english = ShowEverything("English", dir.path() + "/app/");
        const TextCollector german = ShowEverything("Deutsch", dir.path() + "/app/");
        // The walk reached every kind of window, in both languages.
        const std::set<QString> windows{"dendrix::ui::MainWindow",
                                        "dendrix::ui::ColorsDialog",
                                        "dendrix::ui::AssociationPrompt",
                                        "dendrix::ui::ImportDialog",
                                        "dendrix::ui::ProjectSettingsDialog",
                                        "QFileDialog",
                                        "QMessageBox",
                                        "QColorDialog"};
        for (const TextCollector* run : {&english, &german})
            for (const QString& window : windows) QVERIFY2(run->windows.count(window), qPrintable(window));
        QVERIFY(english.texts.count("Auto-close previous folder"));
        QVERIFY(german.texts.size() > 200);

        QStringList untranslated;
        for (const auto& [text, where] : german.texts)
            if (english.texts.count(text) && !kSameInBoth.count(text)) untranslated << where + ": " + text;
        untranslated.removeDuplicates();
        // Listed one by one: a test failure's own text is cut short.
        for (const QString& text : untranslated) qWarning("English under German: %s", qPrintable(text));
        QVERIFY2(untranslated.isEmpty(),
                 qPrintable(QString::number(untranslated.size()) + " texts, listed above"));
    }
};

QTEST_MAIN(TranslatedTextsTest)
#include "translated_texts_test.moc"
