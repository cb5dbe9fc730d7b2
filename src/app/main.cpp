#include "file_association.h"
#include "qt_prompts.h"
#include "start_up.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    dendrix::ui::QtPrompts prompts;
    const auto association = dendrix::platform::FileAssociation::ForCurrentUser();
    dendrix::ui::StartUp windows(prompts, *association,
                                 QCoreApplication::applicationDirPath() + QLatin1Char('/'),
                                 QCoreApplication::arguments().mid(1));
    windows.show();
    return app.exec();
}
