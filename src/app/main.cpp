// Sorvane: start-up creates the main window and shows it; the hex window with
// its search and results windows and the information dialogs are made on first
// use. Closing the main window ends the program.

#include <QApplication>
#include <QStringList>

#include <cstdio>
#include <cstring>
#include <exception>

#include "app/quitafterpaint.h"
#include "dialogs/aboutdialog.h"
#include "dialogs/helpdialog.h"
#include "dialogs/legaldialog.h"
#include "dialogs/thanksdialog.h"
#include "hexview/hexwindows.h"
#include "hexview/windowframe.h"
#include "image/bytestore.h"
#include "image/fileio.h"
#include "image/version.h"
#include "mainwindow/appicon.h"
#include "mainwindow/iconsonfirstuse.h"
#include "mainwindow/mainwindow.h"
#include "services/services.h"

namespace {

// What `sorvane --help` prints; the manual page is made from it.
constexpr char helpText[] =
    "Usage: sorvane [OPTIONS] [FILE]\n"
    "Edit the video BIOS images of XGI graphics chips (XG20, XG40): clocks, memory timings,\n"
    "memory voltage, boot messages, TV mode, the sign-on text and the sub IDs, with a hex\n"
    "window to see and search every byte. Opens FILE, a .bin or .rom image, when one is given.\n"
    "\n"
    "Options:\n"
    "  -h, --help     Print this help and exit\n"
    "  --version      Print the version and exit\n"
    "\n"
    "Qt's own options (-style NAME, -platform NAME, -display DISPLAY, ...) are taken as well.\n";

bool isOnlyArgument(int argc, char** argv, const char* option) { return argc == 2 && std::strcmp(argv[1], option) == 0; }

// Last line of defence: an error that escaped an event handler is shown and the
// program goes on.
class Application : public QApplication {
public:
    Application(int& argc, char** argv, sorvane::Messages& messages) : QApplication(argc, argv), messages_(messages) {}

    bool notify(QObject* receiver, QEvent* event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& e) {
            messages_.show(sorvane::errorText(e));
        }
        return false;
    }

private:
    sorvane::Messages& messages_;
};

}  // namespace

int main(int argc, char** argv)
{
    // Answered before any window or display is needed.
    if (isOnlyArgument(argc, argv, "--version")) {
        std::printf("sorvane %s\n", sorvane::programVersion);
        return 0;
    }
    if (isOnlyArgument(argc, argv, "--help") || isOnlyArgument(argc, argv, "-h")) {
        std::fputs(helpText, stdout);
        return 0;
    }
    sorvane::ignoreFileSizeSignal();
    sorvane::QtMessages messages;
    Application app(argc, argv, messages);
    sorvane::setUpApplicationIdentity();
    // The platform's style, with its standard icons looked up only when drawn.
    QApplication::setStyle(new sorvane::IconsOnFirstUseStyle);

    sorvane::QtFileDialogs dialogs;
    sorvane::QtClipboard clipboard;
    sorvane::QtShell shell;
    sorvane::QtPrompts prompts;
    sorvane::Services services{messages, dialogs, clipboard, shell, prompts};

    // The working image lives for the whole run; the hex window shows it and
    // every editor of the main window reads and writes it.
    sorvane::ByteStore image;

    sorvane::MainWindow mainWindow(image, services);
    sorvane::HexWindows hexWindows(image, services);
    // The main window makes them the first time it needs the hex window.
    mainWindow.attachHexWindow([&hexWindows]() -> sorvane::HexWindow& { return hexWindows.hexWindow(); });
    // The information dialogs are made when the Info menu or the help button
    // first asks for them (owned by the main window): none is needed for the first frame.
    auto* parent = &mainWindow;
    mainWindow.attachInfoDialogs({[&services, parent] { return new sorvane::AboutDialog(services, parent); },
                                  [parent] { return new sorvane::LegalDialog(parent); },
                                  [parent] { return new sorvane::ThanksDialog(parent); },
                                  [parent] { return new sorvane::HelpDialog(parent); }});

    // argv as the system gave it (Qt has taken its own options out): a name
    // that is not valid text still opens.
    // "--compare B.rom" names an image to compare the file with.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--compare") == 0 && i + 1 < argc)
            mainWindow.setStartupCompareFile(QByteArray(argv[++i]));
        else
            mainWindow.setStartupFile(QByteArray(argv[i]));
    }
    // The main window starts in the middle of the screen's usable area, and fits it;
    // once the window manager has framed it, with its frame.
    sorvane::placeMainWindowOnScreen(mainWindow);
    sorvane::onFrameKnown(mainWindow, [&mainWindow] { sorvane::placeMainWindowOnScreen(mainWindow); });
    // For timing start-up (bench/startup): end once the window is first drawn.
    if (qEnvironmentVariableIntValue("SORVANE_QUIT_AFTER_SHOW") == 1)
        new sorvane::QuitAfterFirstPaint(mainWindow);
    mainWindow.show();
    return QApplication::exec();
}
