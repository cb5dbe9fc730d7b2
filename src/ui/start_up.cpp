#include "start_up.h"

#include "byte_text.h"
#include "error_boundary.h"
#include "file_association.h"
#include "main_window.h"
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

    // 2. The main window; its FormCreate runs in the constructor.
    form_ = std::make_unique<TForm1>(prompts, ToQt(folder.dir));
    form_->setHelpPage(ToQt(folder.helpPage()));
    form_->setStartupArguments(projectArguments);
    // The recent projects live in the same per-user store as the association's flag.
    form_->UseRecentProjects(association.registry());
    // The program ends with the main window, whatever other window is still open.
    QObject::connect(form_.get(), &TForm1::formClosed, QCoreApplication::instance(), &QCoreApplication::quit,
                     Qt::QueuedConnection);

    // 3. The colors dialog, hidden; its FormCreate applies the language file itself.
    form_->CreateColorsForm();

    // 4. The association prompt, hidden, under the version text in force after the main
    // window's language file; FormShow makes the offer last.
    form_->CreateAssociationPrompt(association);
}

StartUp::~StartUp() = default;

void StartUp::show()
{
    form_->show();
}

}  // namespace dendrix::ui
