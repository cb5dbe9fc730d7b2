#pragma once

#include "editor_host.h"
#include "scripted_prompts.h"

#include <QList>
#include <QWidget>

#include <vector>

namespace dendrix::ui::test {

/// A stand-in main window for the secondary windows: a plain widget that owns them, with
/// the guard flag, a recorded saved indicator, scripted prompts and a chosen application folder.
class FakeHost : public QWidget, public EditorHost {
public:
    explicit FakeHost(const QString& appDir = QString()) : appDir_(appDir) {}

    bool& updatingFlag() override { return updating; }
    void SetSavedState(bool saved) override { savedCalls << saved; }
    void StyleSettingsEdited(const StyleSettings& before) override
    {
        styleEdits.push_back(before);
        savedCalls << false;
    }
    void RememberFoldersEdited() override { savedCalls << false; }
    Prompts& prompts() override { return scripted; }
    QString appDir() const override { return appDir_; }

    bool updating = false;
    QList<bool> savedCalls;  // every SetSavedState argument, in order; false for each edit
    std::vector<StyleSettings> styleEdits;  // the settings before each style edit
    ScriptedPrompts scripted;

private:
    QString appDir_;
};

}  // namespace dendrix::ui::test
