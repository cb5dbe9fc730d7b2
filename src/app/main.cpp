#include "app_folder.h"
#include "error_boundary.h"
#include "executable.h"
#include "file_association.h"
#include "qt_prompts.h"
#include "start_up.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    dendrix::ui::QtPrompts prompts;
    // Beside the program, or the user's copy of the installed one; only a user without any
    // home folder has none.
    dendrix::AppFolder folder;
    if (!dendrix::ui::RunGuarded(prompts, nullptr, [&] {
            folder = dendrix::LocateAppFolder(dendrix::RunningExecutableDir(),
                                              dendrix::UserEnvironment::Current());
        }))
        return 1;
    const auto association = dendrix::platform::FileAssociation::ForCurrentUser();
    dendrix::ui::StartUp windows(prompts, *association, folder, QCoreApplication::arguments().mid(1));
    windows.show();
    return app.exec();
}
