#include "start_up.h"

#include "byte_text.h"
#include "error_boundary.h"
#include "file_association.h"
#include "main_window.h"
#include "output_folder.h"
#include "prompts.h"

#include <QCoreApplication>

namespace dendrix::ui {

StartUp::StartUp(Prompts& prompts, platform::FileAssociation& association, const AppFolder& folder,
                 const QStringList& projectArguments)
{
    // 1. The application title heads every message box.
    SetApplicationTitle(QStringLiteral("Dendrix"));
    // Installed, the out folder the main window lists and builds into is the user's copy.
    RunGuarded(prompts, nullptr, [&] { PrepareAppFolder(folder); });

    // 2. The main window, which reads its language file.
    window_ = std::make_unique<MainWindow>(prompts, ToQt(folder.dir));
    window_->setAppFolder(folder);
    window_->setHelpPage(ToQt(folder.helpPage()));
    // A build killed while it put its files in place is completed before anything looks at them.
    RunGuarded(prompts, window_.get(), [&] { RecoverOutput(folder.outDir()); });
    window_->setStartupArguments(projectArguments);
    // The recent projects live in the same per-user store as the association's flag.
    window_->useRecentProjects(association.registry());
    // The program ends with the main window, whatever other window is still open.
    QObject::connect(window_.get(), &MainWindow::closed, QCoreApplication::instance(), &QCoreApplication::quit,
                     Qt::QueuedConnection);

    // 3. The colors dialog, hidden; it applies the language file itself.
    window_->colorsDialog();

    // 4. The association prompt, hidden, under the version text in force after the main
    // window's language file; it is offered last, once the window is up.
    window_->createAssociationPrompt(association);
}

StartUp::~StartUp() = default;

void StartUp::show()
{
    window_->show();
}

}  // namespace dendrix::ui
