#pragma once

#include "editor_host.h"
#include "project_document.h"
#include "scripted_prompts.h"

#include <QList>
#include <QUndoStack>
#include <QWidget>

namespace dendrix::ui::test {

/// A stand-in main window for the secondary windows: a plain widget that owns them, with a
/// project document whose every new edit step is recorded, scripted prompts and a chosen
/// application folder.
class FakeHost : public QWidget, public EditorHost {
public:
    explicit FakeHost(const QString& appDir = QString()) : appDir_(appDir)
    {
        QObject::connect(&document.undoStack(), &QUndoStack::indexChanged, this, [this] { savedCalls << false; });
    }

    Prompts& prompts() override { return scripted; }
    QString appDir() const override { return appDir_; }

    QList<bool> savedCalls;  // false for each edit step the document took
    ScriptedPrompts scripted;
    ProjectDocument document;

private:
    QString appDir_;
};

}  // namespace dendrix::ui::test
