#pragma once

#include "project_settings.h"

#include <QString>

namespace dendrix::ui {

class Prompts;

/// What the secondary windows need of the main window: its guard flag, the saved
/// indicator and edit history, the prompts and the application folder. TForm1 implements it.
class EditorHost {
public:
    virtual ~EditorHost() = default;
    /// The main window's FUpdating flag; while set, every change handler does nothing.
    virtual bool& updatingFlag() = 0;
    virtual void SetSavedState(bool saved) = 0;
    /// The colors dialog's settings were changed by the user from `before` to what the dialog
    /// now holds: one undoable edit, which marks the project unsaved.
    virtual void StyleSettingsEdited(const StyleSettings& before) = 0;
    /// The user turned the dialog's remember-open-folders option: one undoable edit of the
    /// global options.
    virtual void RememberFoldersEdited() = 0;
    virtual Prompts& prompts() = 0;
    /// The application folder with a trailing slash.
    virtual QString appDir() const = 0;
};

}  // namespace dendrix::ui
