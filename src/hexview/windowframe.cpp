/*
 * Places real Qt windows using the window manager's frame, measured as the gap between a window's
 * frame geometry and its client geometry, with another widget's frame used while a window has none
 * yet. placeMainWindowIn adds that frame to the wanted client size and fits the result into an
 * area. Where the fitted client is smaller than wanted, it wraps the central widget in a scroll
 * area, then resizes and moves the window. onFrameKnown attaches a FrameWatch so a caller can
 * place a window again once its first frame appears.
 */
#include "hexview/windowframe.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMainWindow>
#include <QRect>
#include <QScreen>
#include <QScrollArea>

namespace sorvane {

namespace {

Margins ownFrame(const QWidget& window)
{
    // Each margin is the distance from a client edge to the outer edge, e.g. outer left 100 and
    // client left 104 give a left margin of 4; all four are zero until the window is framed.
    const QRect outer = window.frameGeometry();
    const QRect client = window.geometry();
    return {client.left() - outer.left(), client.top() - outer.top(), outer.right() - client.right(),
            outer.bottom() - client.bottom()};
}

// Watches a window until the window manager has framed it. Only the first frame
// counts: a later change (a maximized window's frame) is the user's doing.
class FrameWatch : public QObject {
public:
    // Parented to the window, so it is deleted with it if no frame ever comes.
    FrameWatch(QWidget& window, std::function<void()> placeAgain)
        : QObject(&window), window_(window), placeAgain_(std::move(placeAgain))
    {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if ((type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show) &&
            ownFrame(window_) != Margins{}) {
            // Unhooked before placeAgain runs, so the Move or Resize that placing causes does not
            // fire the callback a second time.
            window_.removeEventFilter(this);
            deleteLater();
            placeAgain_();
        }
        // Returning false lets the window handle every event as usual.
        return false;
    }

private:
    QWidget& window_;
    std::function<void()> placeAgain_;
};

// The main window's content in a scroll area (once), so the window can be smaller than it.
void scrollContent(QMainWindow& window)
{
    // Skipping an existing scroll area keeps repeated placement from nesting a second one.
    if (qobject_cast<QScrollArea*>(window.centralWidget()))
        return;
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(window.takeCentralWidget());
    window.setCentralWidget(scroll);
}

}  // namespace

Rect toRect(const QRect& rect) { return {rect.left(), rect.top(), rect.width(), rect.height()}; }

Margins frameMargins(const QWidget& window, const QWidget& standIn)
{
    const Margins own = ownFrame(window);
    return own != Margins{} ? own : ownFrame(standIn);
}

Rect outerRect(const QWidget& window, const QWidget& standIn)
{
    return withFrame(toRect(window.geometry()), frameMargins(window, standIn));
}

Rect usableArea(const QWidget& window)
{
    const QScreen* screen = window.screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? toRect(screen->availableGeometry()) : outerRect(window, window);
}

void placeWindow(QWidget& window, Rect outer, Margins frame, Rect area)
{
    const Rect client = insideFrame(outer, frame);
    // The window may refuse to shrink below its minimum, so its actual size is read back and
    // framed again before keepInside.
    window.resize(client.width, client.height);
    const Rect placed = keepInside(withFrame({client.left, client.top, window.width(), window.height()}, frame), area);
    // A top-level window's position is that of its outer frame.
    window.move(placed.left, placed.top);
}

void onFrameKnown(QWidget& window, std::function<void()> placeAgain) { new FrameWatch(window, std::move(placeAgain)); }

void placeMainWindowOnScreen(QMainWindow& window) { placeMainWindowIn(window, usableArea(window)); }

void placeMainWindowIn(QMainWindow& window, Rect area)
{
    const Margins frame = frameMargins(window, window);
    const QSize wanted = window.size().expandedTo(window.minimumSizeHint());
    const Rect outer = placeMainWindow(wanted.width() + frame.left + frame.right,
                                       wanted.height() + frame.top + frame.bottom, area);
    const Rect client = insideFrame(outer, frame);
    // Checking either dimension: falling short in width or in height alone is enough to turn on
    // scrolling.
    if (client.width < wanted.width() || client.height < wanted.height())
        scrollContent(window);
    placeWindow(window, outer, frame, area);
}

}  // namespace sorvane
