// The floor for start-up: an empty Qt main window, shown and painted once, then
// the program ends. Any arguments (the image Sorvane is given) are ignored.

#include <QApplication>
#include <QMainWindow>

#include "app/quitafterpaint.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    new sorvane::QuitAfterFirstPaint(window);
    window.show();
    return QApplication::exec();
}
