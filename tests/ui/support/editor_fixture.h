#pragma once

#include "main_window.h"
#include "scripted_prompts.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace dendrix {
class Registry;
}

namespace dendrix::ui::test {

/// How an editor's application folder and window are made before a test takes over.
struct EditorSetup {
    enum class Shown {
        Active,  // shown and the active window: typed keys reach it
        Plain,   // shown, without waiting to become active
        Hidden,  // never shown, for what the window does before its first show
    };

    bool outFolder = true;         // the folder's out/, where a build writes
    QByteArray language;           // Lang.ini's bytes; no file when empty
    Registry* registry = nullptr;  // the store of recent projects
    bool colorsDialog = false;     // made before the window shows, as a dialog opened earlier would be
    Shown shown = Shown::Active;
    bool waitUntilShown = false;  // also waits for the start-up's work after the first show
    /// Runs on the folder before the window reads it (extra files).
    std::function<void(const QString& app)> prepareFolder;
    /// Runs before the window shows (the test's own tree).
    std::function<void(MainWindow&)> beforeShow;
};

/// A main window over a fresh application folder, its questions answered by scripted prompts.
struct EditorFixture {
    QTemporaryDir dir;
    QString app;  // the application folder, with its trailing slash
    ScriptedPrompts prompts;
    std::unique_ptr<MainWindow> form;

    explicit EditorFixture(const EditorSetup& setup = {});
    MainWindow* operator->() { return form.get(); }
};

}  // namespace dendrix::ui::test
