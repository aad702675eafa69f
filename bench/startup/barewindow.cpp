// The floor for start-up: an empty Qt main window, shown and painted once, then
// the program ends. With --label first, the window shows one line of text: what
// the first text costs a window (fonts, text layout, the accessibility bridge).
// Other arguments (the image Sorvane is given) are ignored.

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

#include "app/quitafterpaint.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    if (argc > 1 && qstrcmp(argv[1], "--label") == 0)
        window.setCentralWidget(new QLabel(QStringLiteral("Sorvane")));
    new sorvane::QuitAfterFirstPaint(window);
    window.show();
    return QApplication::exec();
}
