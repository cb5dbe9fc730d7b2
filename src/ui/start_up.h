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
class MainWindow;

/// The program's windows, created in the start-up order and kept for the whole run. The
/// program passes its real prompts, the current user's association and its application
/// folder; tests pass their own.
class StartUp {
public:
    /// Sets the application title; for an installed program brings the user's copy of the
    /// application folder up to date (a failure shows the error box and the start goes on);
    /// creates the main window for `folder`, then the colors dialog and
    /// the association prompt, hidden; closing the main window ends the program.
    /// `projectArguments` are the command line's arguments after the program name: the main
    /// window opens the first once it is shown. `prompts` and `association` must outlive this object.
    StartUp(Prompts& prompts, platform::FileAssociation& association, const AppFolder& folder,
            const QStringList& projectArguments = {});
    ~StartUp();
    StartUp(const StartUp&) = delete;
    StartUp& operator=(const StartUp&) = delete;

    MainWindow& mainWindow() { return *window_; }

    /// Shows the main window; the command-line project follows once it is up.
    void show();

private:
    std::unique_ptr<MainWindow> window_;
};

}  // namespace dendrix::ui
