#pragma once

#include "app_folder.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace dendrix::platform {
class FileAssociation;
}

namespace dendrix::ui {

class Prompts;
class TForm1;

/// The program's windows, created in the start-up order and kept for the whole run. The
/// program passes its real prompts, the current user's association and its application
/// folder; tests pass their own.
class StartUp {
public:
    /// Sets the application title; for an installed program brings the user's copy of the
    /// application folder up to date (a failure shows the error box and the start goes on);
    /// creates the main window for `folder` (its FormCreate runs), then the colors dialog and
    /// the association prompt, hidden; closing the main window ends the program.
    /// `projectArguments` are the command line's arguments after the program name: FormShow
    /// opens the first. `prompts` and `association` must outlive this object.
    StartUp(Prompts& prompts, platform::FileAssociation& association, const AppFolder& folder,
            const QStringList& projectArguments = {});
    ~StartUp();
    StartUp(const StartUp&) = delete;
    StartUp& operator=(const StartUp&) = delete;

    TForm1& mainWindow() { return *form_; }

    /// Shows the main window; FormShow follows once it is up.
    void show();

private:
    std::unique_ptr<TForm1> form_;
};

}  // namespace dendrix::ui
