#include "start_up.h"

#include "main_window.h"
#include "prompts.h"
#include "qt_prompts.h"

#include <QApplication>

namespace dendrix::app {

StartUp::StartUp(const QStringList& arguments)
{
    // 1. The application title heads every message box.
    ui::SetApplicationTitle(QStringLiteral("Dendrix"));
    prompts_ = std::make_unique<ui::QtPrompts>();

    // 2. The main window; its FormCreate runs in the constructor.
    form_ = std::make_unique<ui::TForm1>(*prompts_, QCoreApplication::applicationDirPath() + QLatin1Char('/'));
    form_->setStartupArguments(arguments.mid(1));
    // The program ends with the main window, whatever other window is still open.
    QObject::connect(form_.get(), &ui::TForm1::formClosed, qApp, &QCoreApplication::quit, Qt::QueuedConnection);

    // 3. >>> The colors dialog (frmColors) is created here, hidden.

    // 4. >>> The association prompt (frmAskToAssociate) is created here, hidden, and the main
    //    window's association offer is set to show it:
    //    form_->setAssociationOffer([...] { ... });
}

StartUp::~StartUp() = default;

void StartUp::show() { form_->show(); }

}  // namespace dendrix::app
