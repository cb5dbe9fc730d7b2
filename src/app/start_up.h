#pragma once

#include <QStringList>

#include <memory>

namespace dendrix::platform {
class FileAssociation;
}

namespace dendrix::ui {
class QtPrompts;
class TForm1;
}  // namespace dendrix::ui

namespace dendrix::app {

/// The program's windows, created in the start-up order and kept for the whole run.
class StartUp {
public:
    /// `arguments` are the command line's, program name first. Sets the application title,
    /// creates the main window (its FormCreate runs), then the colors dialog and the
    /// association prompt, hidden; closing the main window ends the program.
    explicit StartUp(const QStringList& arguments);
    ~StartUp();

    ui::TForm1& mainWindow() { return *form_; }

    /// Shows the main window; FormShow follows once it is up.
    void show();

private:
    std::unique_ptr<ui::QtPrompts> prompts_;
    std::unique_ptr<platform::FileAssociation> association_;  // outlives the prompt, which form_ owns
    std::unique_ptr<ui::TForm1> form_;
};

}  // namespace dendrix::app
