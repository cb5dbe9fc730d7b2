#include "start_up.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    dendrix::app::StartUp windows(QCoreApplication::arguments());
    windows.show();
    return app.exec();
}
