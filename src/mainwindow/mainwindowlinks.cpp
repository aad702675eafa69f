// The main window's links to the program's other windows: the hex window (made
// when first needed), the compare window, the Check Image window and the
// information dialogs.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <span>
#include <utility>
#include <vector>

#include "hexview/hexeditor.h"
#include "hexview/hexlink.h"
#include "hexview/hexwindow.h"
#include "hexview/windowframe.h"
#include "mainwindow/checkimagewindow.h"
#include "mainwindow/comparewindow.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/placement.h"
#include "mainwindow/sideplacement.h"

namespace sorvane {

namespace {

constexpr const char* nothingToCheckText = "Nothing to check: no image is loaded.";

// A window that is not modal: shown, or only brought to the front when it is open.
void bringToFront(QWidget* window)
{
    if (!window)
        return;
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace

// ---- the hex window ----------------------------------------------------------

void MainWindow::attachHexWindow(HexWindow& hexWindow) { joinHexWindow(hexWindow); }

void MainWindow::attachHexWindow(std::function<HexWindow&()> make) { makeHexWindow_ = std::move(make); }

HexWindow* MainWindow::hexWindow()
{
    if (!hexWindow_ && makeHexWindow_)
        joinHexWindow(std::exchange(makeHexWindow_, nullptr)());
    return hexWindow_;
}

HexLink* MainWindow::hexLink() { return hexWindow() ? hexLink_.get() : nullptr; }

void MainWindow::joinHexWindow(HexWindow& hexWindow)
{
    hexWindow_ = &hexWindow;
    hexLink_ = std::make_unique<HexLink>(hexWindow, *this, image_, services_.messages);
    // Placed before the window manager framed it, the hex window is placed again then.
    onFrameKnown(hexWindow, [this] { handle([this] { placeWindowPair(); }); });
    // Another row width: the shown window grows to a whole row (or back) where the screen allows.
    connect(&hexWindow, &HexWindow::wantedWidthChanged, this, [this] { handle([this] { fitHexWindowWidth(); }); });
    // Each typed byte, character, insert or delete in the hex view is one step:
    // the second hex digit of a byte joins the first.
    connect(hexWindow.hexEditor, &HexEditor::changed, this, [this] {
        image_.commitStep(hexWindow_->hexEditor->lastEditJoin());
        // The page shows the typed bytes as it shows an undo.
        handle([this] { followBytes(); });
        showEditState();
    });
    // Made after an image was loaded or a comparison began, it starts with them.
    if (file_.loaded())
        hexWindow.showNewImage();
    if (compareWindow_)
        hexWindow.setComparison(&compareWindow_->comparison());
}

// ---- comparing ---------------------------------------------------------------

void MainWindow::compareWith()
{
    if (!file_.loaded()) {
        services_.messages.show("Open a BIOS image first: Compare With... compares it with another one.");
        return;
    }
    if (const std::optional<FileName> chosen = file_.chooseFileToOpen(QStringLiteral("Compare With")))
        compareWithPath(chosen->path, chosen->shown);
}

void MainWindow::compareWithPath(const QByteArray& path, const QString& shown)
{
    if (!file_.loaded())
        return;
    // The other image is compared as it is read, piece by piece on the reading thread.
    ComparisonWhileReading comparing(image_);
    std::optional<ReadResult> read = file_.readWholeFile(
        path, shown, [&](std::size_t at, std::span<const std::uint8_t> piece, std::int64_t total) {
            comparing.add(at, piece, total);
        });
    if (!read)
        return;
    std::vector<ChangedRange> ranges = comparing.finish(read->bytes);
    endComparison();  // one comparison at a time: the last one's image goes first
    // Each take is one step of the history, whatever rows it wrote.
    const auto taken = [this] {
        image_.refreshChangedMarks();
        image_.commitStep();
        showStepBack(ByteRange{});
    };
    CompareWindow::Hooks hooks{taken,
                               [this](ByteRange range) { showComparedBytes(range); },
                               [this] { endComparison(); }};
    compareWindow_ = new CompareWindow(image_, std::move(read->bytes), std::move(ranges), shown, services_.messages,
                                       std::move(hooks), this);
    if (hexWindow_)
        hexWindow_->setComparison(&compareWindow_->comparison());
    placeNewWindowBeside(*compareWindow_, compareWindowWidth);
    bringToFront(compareWindow_);
}

void MainWindow::endComparison()
{
    if (!compareWindow_)
        return;
    if (hexWindow_)
        hexWindow_->setComparison(nullptr);
    // The window and the other image go once the event that closed it is done.
    std::exchange(compareWindow_, nullptr)->deleteLater();
}

void MainWindow::showComparedBytes(ByteRange range)
{
    HexWindow* hex = hexWindow();
    if (!hex || range.pos >= image_.byteCount())
        return;
    if (!hex->isVisible())
        showHexWindow();
    range.count = std::min<Pos>(range.count, image_.byteCount() - range.pos);
    hex->markField(range);
    hex->hexEditor->moveCaret(range.pos, CaretOrigin::Start);
    hex->hexEditor->redraw();
    hex->updateStatusBar();
    // The keyboard stays in the list, for the next row or Enter.
    if (compareWindow_)
        compareWindow_->activateWindow();
}


// ---- the hex window ----------------------------------------------------------

void MainWindow::showHexWindow()
{
    if (image_.referenceSize() == 0 || !hexWindow())
        return;
    placeWindowPair();
    hexWindow_->hexEditor->setEnabled(true);
    // Shown or already open, it comes to the front with the keyboard.
    bringToFront(hexWindow_);
    hexWindow_->updateStatusBar();
}

void MainWindow::showCheckImageWindow()
{
    if (!file_.loaded()) {
        services_.messages.show(nothingToCheckText);
        return;
    }
    if (!checkImageWindow_) {
        checkImageWindow_ = new CheckImageWindow(image_, this);
        connect(checkImageWindow_, &CheckImageWindow::bytesSelected, this,
                [this](ByteRange bytes) { handle([&] { showCheckedBytes(bytes); }); });
        placeNewWindowBeside(*checkImageWindow_, checkImageWindowWidth);
    } else if (!checkImageWindow_->isVisible()) {
        placeBeside(*checkImageWindow_, checkImageWindowWidth);
    }
    bringToFront(checkImageWindow_);
}

void MainWindow::showCheckedBytes(ByteRange bytes)
{
    if (!hexLink())
        return;
    if (!hexWindow_->isVisible()) {
        showHexWindow();
        // The keyboard stays in the list, for the next row.
        checkImageWindow_->activateWindow();
    }
    hexLink_->showBytes(bytes);
}

void MainWindow::placeWindowPair()
{
    // Until the window manager has framed the hex window, its frame is taken to be
    // the main window's.
    const Margins hexFrame = frameMargins(*hexWindow_, *this);
    const Rect area = usableArea(*this);
    const HexPlacement placed = placeHexWindow(outerRect(*this, *this), hexFrame, area, hexWindow_->wantedWidth());
    placeWindow(*this, placed.mainWindow, frameMargins(*this, *this), area);
    placeWindow(*hexWindow_, placed.hexWindow, hexFrame, area);
    // The main window pushed left under the compare window or Check Image: they
    // make room again. One the user moved elsewhere stays where it is.
    const std::pair<QWidget*, SideWindowWidth> sideWindows[] = {{compareWindow_, compareWindowWidth},
                                                                {checkImageWindow_, checkImageWindowWidth}};
    for (const auto& [window, width] : sideWindows)
        if (window && window->isVisible() && window->frameGeometry().intersects(frameGeometry()))
            placeBeside(*window, width);
}

void MainWindow::fitHexWindowWidth()
{
    if (!hexWindow_->isVisible() || hexWindow_->width() == hexWindow_->wantedWidth())
        return;
    const Margins hexFrame = frameMargins(*hexWindow_, *this);
    const Rect area = usableArea(*this);
    placeWindow(*hexWindow_, placeHexWindowBeside(outerRect(*this, *this), hexFrame, area, hexWindow_->wantedWidth()),
                hexFrame, area);
    hexWindow_->raise();  // widened over other windows, it stays in view whole
}

Rect MainWindow::sideWindowPlace(const QWidget& window, SideWindowWidth width) const
{
    const Rect main = outerRect(*this, *this);
    const Rect area = usableArea(window);
    // The hex window where it stands, or where it would stand beside the main window.
    const QWidget& hexOrMain = hexWindow_ ? static_cast<const QWidget&>(*hexWindow_) : *this;
    const Margins hexFrame = frameMargins(hexOrMain, *this);
    const int hexWidth = (hexWindow_ ? hexWindow_->wantedWidth() : hexWindowWidth) + hexFrame.left + hexFrame.right;
    const Rect hex = hexWindow_ && hexWindow_->isVisible() ? outerRect(*hexWindow_, *this)
                                                            : Rect{main.right(), main.top, hexWidth, main.height};
    return placeBesideMainWindow(main, hex, width, area);
}

void MainWindow::placeBeside(QWidget& window, SideWindowWidth width)
{
    // Until the window manager has framed the window, its frame is taken to be the main window's.
    placeWindow(window, sideWindowPlace(window, width), frameMargins(window, *this), usableArea(window));
}

void MainWindow::placeNewWindowBeside(QWidget& window, SideWindowWidth width)
{
    placeBeside(window, width);
    onFrameKnown(window, [this, &window, width] { handle([&] { placeBeside(window, width); }); });
}

void MainWindow::refreshHexWindow()
{
    if (followingBytes_)
        return;
    if (hexLink_)
        hexLink_->refreshHexWindow();
}

void MainWindow::previewField(Pos pos, Pos len)
{
    if (followingBytes_)
        return;
    if (HexLink* link = hexLink())
        link->previewField(pos, len);
}

void MainWindow::highlightField(Pos pos, Pos len, CaretMove move)
{
    if (followingBytes_)
        return;
    if (HexLink* link = hexLink())
        link->highlightField(pos, len, move);
}

// ---- the information dialogs ------------------------------------------------

void MainWindow::showAboutDialog() { bringToFront(infoDialogs_.about.get()); }

void MainWindow::showLegalDialog() { bringToFront(infoDialogs_.legal.get()); }

void MainWindow::showThanksDialog() { bringToFront(infoDialogs_.thanks.get()); }

void MainWindow::showHelpDialog() { bringToFront(infoDialogs_.help.get()); }

}  // namespace sorvane
