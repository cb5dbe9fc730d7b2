/*
 * Lays out an application folder in a temporary directory, opens a MainWindow over it and shows it
 * as the setup asks, with qFatal ending the program when the folder or the language file cannot be
 * made.
 */
#include "editor_fixture.h"

#include "window_helpers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>

namespace dendrix::ui::test {

// Relies on dir being declared before app, since app is built from its path.
EditorFixture::EditorFixture(const EditorSetup& setup) : app(dir.path() + QLatin1Char('/'))
{
    if (!dir.isValid()) qFatal("no temporary folder");
    if (setup.outFolder && !QDir(app).mkpath(QStringLiteral("out"))) qFatal("no out folder");
    if (!setup.language.isEmpty()) {
        QFile file(app + QStringLiteral("Lang.ini"));
        if (!file.open(QIODevice::WriteOnly) || file.write(setup.language) != setup.language.size())
            qFatal("no Lang.ini");
    }
    if (setup.prepareFolder) setup.prepareFolder(app);
    form = std::make_unique<MainWindow>(prompts, app);
    if (setup.registry) form->useRecentProjects(*setup.registry);
    if (setup.colorsDialog) form->colorsDialog();
    if (setup.beforeShow) setup.beforeShow(*form);
    // Listens before the show, so a signal sent during it counts and the wait below does not sit
    // out its 5 seconds.
    QSignalSpy shown(form.get(), &MainWindow::shown);
    switch (setup.shown) {
        case EditorSetup::Shown::Active:
            ShowActive(*form);
            break;
        case EditorSetup::Shown::Plain:
            form->show();
            QCoreApplication::processEvents();
            break;
        case EditorSetup::Shown::Hidden:
            return;
    }
    if (setup.waitUntilShown && shown.isEmpty()) shown.wait(5000);
}

}  // namespace dendrix::ui::test
