#pragma once

#include <QString>

namespace dendrix::ui {

class Prompts;

/// What the secondary windows need of the main window: its guard flag, the saved
/// indicator, the prompts and the application folder. TForm1 implements it.
class EditorHost {
public:
    virtual ~EditorHost() = default;
    /// The main window's FUpdating flag; while set, every change handler does nothing.
    virtual bool& updatingFlag() = 0;
    virtual void SetSavedState(bool saved) = 0;
    virtual Prompts& prompts() = 0;
    /// The application folder with a trailing slash.
    virtual QString appDir() const = 0;
};

}  // namespace dendrix::ui
