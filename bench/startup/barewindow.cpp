// The floor for start-up: an empty Qt main window, shown and painted once, then
// the program ends. With --label, the window shows one line of text: what the
// first text costs a window (fonts, text layout, the accessibility bridge). With
// --sized too, it has the main window's size (a larger first frame to fill).
// Other arguments (the image Sorvane is given) are ignored.

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QStringList>

#include "app/quitafterpaint.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.contains(QStringLiteral("--label")))
        window.setCentralWidget(new QLabel(QStringLiteral("Sorvane")));
    if (arguments.contains(QStringLiteral("--sized")))
        window.resize(495, 619);
    new sorvane::QuitAfterFirstPaint(window);
    window.show();
    return QApplication::exec();
}
