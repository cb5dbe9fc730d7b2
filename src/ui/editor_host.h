#pragma once

#include <QString>

namespace dendrix::ui {

class Prompts;

/// What the secondary windows need of the program around them: the prompts they answer
/// through and the application folder their language file lives in. MainWindow implements it.
class EditorHost {
public:
    virtual ~EditorHost() = default;
    virtual Prompts& prompts() = 0;
    /// The application folder with a trailing slash.
    virtual QString appDir() const = 0;
};

}  // namespace dendrix::ui
