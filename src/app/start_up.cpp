#include "start_up.h"

#include "colors_form.h"
#include "file_association.h"
#include "main_window.h"
#include "prompts.h"
#include "qt_prompts.h"
#include "startup.h"

#include <QApplication>

namespace dendrix::app {

StartUp::StartUp(const QStringList& arguments)
{
    // 1. The application title heads every message box.
    ui::SetApplicationTitle(QStringLiteral("Dendrix"));
    prompts_ = std::make_unique<ui::QtPrompts>();

    // 2. The main window; its FormCreate runs in the constructor.
    form_ =
        std::make_unique<ui::TForm1>(*prompts_, QCoreApplication::applicationDirPath() + QLatin1Char('/'));
    form_->setStartupArguments(arguments.mid(1));
    // The program ends with the main window, whatever other window is still open.
    QObject::connect(form_.get(), &ui::TForm1::formClosed, qApp, &QCoreApplication::quit,
                     Qt::QueuedConnection);

    // 3. The colors dialog, hidden; its FormCreate applies the language file itself.
    ui::CreateColorsForm(form_.get(), *form_);

    // 4. The association prompt, hidden; FormShow makes the offer last.
    association_ = platform::FileAssociation::ForCurrentUser();
    ui::CreateAssociationPrompt(*form_, *association_);
}

StartUp::~StartUp() = default;

void StartUp::show()
{
    form_->show();
}

}  // namespace dendrix::app
