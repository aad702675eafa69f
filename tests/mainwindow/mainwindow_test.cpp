// The main window driven as the user drives it: its icon, the light, tab switches
// and picks, the hex window beside it, with services that answer in place of the user.

#include <QComboBox>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <algorithm>
#include <memory>

#include "hexview/hexeditor.h"
#include "hexview/hexwindow.h"
#include "image/bytestore.h"
#include "mainwindow/advancedinfotab.h"
#include "mainwindow/boottab.h"
#include "mainwindow/clocktab.h"
#include "mainwindow/devicedisplay.h"
#include "mainwindow/appicon.h"
#include "mainwindow/iconsonfirstuse.h"
#include "mainwindow/indicatorlight.h"
#include "mainwindow/signonedit.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/timingtab.h"
#include "mainwindow/voltagetab.h"
#include "support/biosbuilder.h"
#include "support/editorwindows.h"
#include "support/testfolder.h"
#include "typicalimage.h"

using namespace sorvane;
using namespace sorvane::test;

namespace {

// The program as started: one working image, the main window, then the hex window.
using App = EditorWindows;

// The darkest grey inside a field's frame: the colour of its text's strokes.
int darkestGrey(const QImage& field)
{
    // Three pixels are cut from each side so that the frame's own dark lines do not count. A
    // 100×30 field, for example, leaves a 94×24 picture to scan.
    const QImage picture = field.copy(field.rect().adjusted(3, 3, -3, -3));
    // The scan starts from white (255) and keeps the lowest grey it sees.
    int darkest = 255;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            darkest = std::min(darkest, qGray(picture.pixel(x, y)));
    // This is 255 when the trimmed picture is empty or blank, so two empty fields compare equal.
    return darkest;
}

}  // namespace

// Each test writes its images into the shared folder under fixed names. A later test that reuses a
// name such as "t.bin" writes that file again before loading it.
class MainWindowTest : public QObject {
    Q_OBJECT

    TestFolder dir;

private slots:
    // The program's icon and the help button's question mark are drawn when a
    // window first wants them, at the usual sizes.
    void iconAtEverySize_data()
    {
        // The column "help" chooses between the help icon and the program icon. The column "sides"
        // lists the square sizes the icon must report, in that order.
        QTest::addColumn<bool>("help");
        QTest::addColumn<QList<int>>("sides");
        QTest::newRow("application") << false << QList<int>{16, 24, 32, 48, 64, 128};
        QTest::newRow("help button") << true << QList<int>{16, 24, 32};
    }
    void iconAtEverySize()
    {
        QFETCH(bool, help);
        QFETCH(QList<int>, sides);
        // The icon under test is picked here, so each data row runs the same checks on a different
        // icon.
        const QIcon icon = help ? helpIcon() : appIcon();
        QVERIFY(!icon.isNull());
        QList<QSize> sizes;
        for (int side : sides)
            sizes.append(QSize(side, side));
        // The comparison is between ordered lists, so the icon must report its sizes in the same
        // order as the row gives them.
        QCOMPARE(icon.availableSizes(), sizes);
        for (const QSize& size : sizes) {
            const QImage drawn = icon.pixmap(size).toImage();
            QCOMPARE(drawn.size(), size);
            // At 16×16 this reads pixel (0,0), which must be fully transparent. The next line
            // reads pixel (8,8), which must be fully opaque.
            QCOMPARE(drawn.pixelColor(0, 0).alpha(), 0);                                // a corner stays clear
            QCOMPARE(drawn.pixelColor(size.width() / 2, size.height() / 2).alpha(), 255); // the middle is drawn
        }
        // This is checked a second time after every size has been drawn, to show that drawing
        // added no sizes and dropped none.
        QCOMPARE(icon.availableSizes(), sizes);
    }

    // An icon made on first use answers its known sizes without being made, is
    // made once when first drawn, and keeps its sharper pixmap on a scaled screen.
    void iconIsMadeOnFirstUse()
    {
        // The counter counts calls to the maker, so the test can tell when the real icon gets
        // built and how often.
        int made = 0;
        // The maker builds a real icon with a red 16-pixel pixmap and a blue 32-pixel pixmap, so
        // the colour shows which pixmap was chosen.
        auto make = [&made] {
            ++made;
            QIcon icon;
            for (int side : {16, 32}) {
                QPixmap pixmap(side, side);
                pixmap.fill(side == 16 ? Qt::red : Qt::blue);
                icon.addPixmap(pixmap);
            }
            return icon;
        };
        // The deferred icon is given the maker, a name and the sizes it must report before
        // anything is built.
        const QIcon icon(new IconOnFirstUse(make, QStringLiteral("test"), {QSize(16, 16), QSize(32, 32)}));
        QVERIFY(!icon.isNull());
        QCOMPARE(icon.availableSizes(), (QList<QSize>{QSize(16, 16), QSize(32, 32)}));
        // Asking for null-ness and sizes must answer from the given list alone, without calling
        // the maker.
        QCOMPARE(made, 0);
        // This first draw builds the icon. At 16 pixels the red pixmap is used, and (8,8) is its
        // middle.
        QCOMPARE(icon.pixmap(16).toImage().pixelColor(8, 8), QColor(Qt::red));
        // At a device pixel ratio of 2.0, a 16×16 request needs 32×32 device pixels. The blue
        // 32-pixel pixmap must be used rather than the red one scaled up.
        const QPixmap scaled = icon.pixmap(QSize(16, 16), 2.0);
        QCOMPARE(scaled.size(), QSize(32, 32));
        QCOMPARE(scaled.devicePixelRatio(), 2.0);
        QCOMPARE(scaled.toImage().pixelColor(8, 8), QColor(Qt::blue));
        // Three draws and several queries still built the icon exactly once.
        QCOMPARE(made, 1);
    }

    // The program's style draws the same standard icons as the style it wraps.
    void standardIconsLookTheSame()
    {
        // The program's style wraps the fusion style, and baseStyle() reaches the wrapped one for
        // the direct comparison.
        IconsOnFirstUseStyle style(QStyleFactory::create(QStringLiteral("fusion")));
        for (QStyle::StandardPixmap which : {QStyle::SP_MessageBoxQuestion, QStyle::SP_BrowserReload,
                                             QStyle::SP_DialogOkButton, QStyle::SP_ToolBarHorizontalExtensionButton}) {
            // These four standard pixmaps are fetched both ways: directly from the wrapped style
            // and through the deferring wrapper.
            const QIcon direct = style.baseStyle()->standardIcon(which);
            const QIcon deferred = style.standardIcon(which);
            QCOMPARE(deferred.isNull(), direct.isNull());
            QCOMPARE(deferred.availableSizes(), direct.availableSizes());
            // The images are compared pixel for pixel, at normal scale and at a ratio of 2.0. A
            // deferred icon that chose a different pixmap would fail here.
            QCOMPARE(deferred.pixmap(16).toImage(), direct.pixmap(16).toImage());
            QCOMPARE(deferred.pixmap(QSize(16, 16), 2.0).toImage(), direct.pixmap(QSize(16, 16), 2.0).toImage());
        }
    }

    void startsEmpty()
    {
        // The windows are built with no image loaded, and no dialog answers are queued.
        App app;
        QCOMPARE(app.main.windowTitle(), QStringLiteral("Sorvane 1.0"));
        QVERIFY(!app.main.editorTabs->isEnabled());
        // All five tabs exist from the start, even though most pages are only made later.
        QCOMPARE(app.main.editorTabs->count(), 5);
        QCOMPARE(app.main.editorTabs->tabText(0), QStringLiteral("Clockrates"));
        QCOMPARE(app.main.editorTabs->tabText(4), QStringLiteral("Boot Settings"));
        for (QLabel* label : {app.main.fileNameLabel, app.main.versionLabel, app.main.dateLabel, app.main.productLabel})
            QCOMPARE(label->text(), QStringLiteral("--"));
        QVERIFY(!app.main.deviceList->isEnabled());
        QCOMPARE(app.main.deviceList->currentIndex(), -1);
        // Asking for the hex view with nothing loaded must not show the hex window.
        app.main.hexViewAction->trigger();
        QVERIFY(!app.hex.isVisible());
    }

    void openFromMenuShowsTextsDeviceAndLight()
    {
        App app;
        const QString path = dir.writeFile("card.rom", typical());
        // This queues one answer for the fake open dialog: the path and the filter entry it
        // reports back. Each call the dialog receives is recorded in openCalls.
        app.fake.dialogs.openAnswers.push_back(FileChoice{path, romFilterEntry});
        app.main.openAction->trigger();

        // Exactly one dialog was opened, so the menu action did not ask twice.
        QCOMPARE(app.fake.dialogs.openCalls.size(), 1u);
        // Every usual name of a dump is one click away.
        QCOMPARE(app.fake.dialogs.openCalls[0].filterIndex, biosImagesFilterEntry);
        QCOMPARE(app.fake.dialogs.openCalls[0].filters, FileSession::biosFilters());
        QCOMPARE(app.main.fileNameLabel->text(), path);
        QCOMPARE(app.main.versionLabel->text(), QStringLiteral("1.02.07"));
        QCOMPARE(app.main.dateLabel->text(), QStringLiteral("2005/03/14 10:22:01"));
        QCOMPARE(app.main.productLabel->text(), QStringLiteral("Test card 256MB"));
        QCOMPARE(app.main.deviceList->currentText(), QStringLiteral("XG40 (A1 and later)"));
        QVERIFY(app.main.deviceList->isEnabled());
        QVERIFY(app.main.editorTabs->isEnabled());
        // Pure green is the colour the light shows when both the size and the checksum fit, as the
        // table below lays out.
        QCOMPARE(app.main.integrityLight->color(), QColor(0, 255, 0));
        // The loaded image keeps all 64 KiB of the file, and a fresh load leaves no byte marked as
        // changed.
        QCOMPARE(app.image.byteCount(), 65536);
        QVERIFY(!app.image.anyMarked());
        // The active page read the new image.
        QCOMPARE(app.main.clockTab->coreClockList->currentText(), QStringLiteral("300 Mhz"));
        QVERIFY(app.fake.messages.shown.empty());
    }

    void lightFollowsSizeAndChecksum_data()
    {
        // Each row gives the file length, the size byte to write (-1 means none), whether the
        // checksum is left fitting, and the light colour expected.
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("sizeByte");
        QTest::addColumn<bool>("balanced");
        QTest::addColumn<QColor>("light");
        // Green means the size and checksum both fit. Yellow means only the checksum is off. Red
        // means the size byte disagrees with the length, or there is no size byte at all.
        QTest::newRow("size and checksum right") << 65536 << 0x80 << true << QColor(0, 255, 0);
        QTest::newRow("checksum wrong") << 65536 << 0x80 << false << QColor(255, 255, 0);
        QTest::newRow("size byte too small") << 65536 << 0x7F << true << QColor(255, 0, 0);
        QTest::newRow("one byte too many") << 65537 << 0x80 << true << QColor(255, 0, 0);
        QTest::newRow("too short for a size byte") << 2 << -1 << true << QColor(255, 0, 0);
    }
    void lightFollowsSizeAndChecksum()
    {
        QFETCH(int, size);
        QFETCH(int, sizeByte);
        QFETCH(bool, balanced);
        QFETCH(QColor, light);
        // The builder makes an image of the given length. When a size byte is asked for it is
        // written, and balanced() returns bytes whose checksum fits.
        BiosBuilder f(static_cast<std::size_t>(size));
        if (sizeByte >= 0)
            f.sizeByte(static_cast<std::uint8_t>(sizeByte));
        Bytes bytes = f.balanced();
        if (!balanced)
            bytes.back() ^= 0x01;
        App app;
        // The file is loaded through the file session directly, so no dialog is involved.
        app.main.file().loadFile(dir.writeFile("light.bin", bytes));
        QCOMPARE(app.main.integrityLight->color(), light);
    }

    // ID bytes no known device has: no device (the previous image's chip would be
    // the wrong one), but the bytes, drawn as readable as a device's name.
    void unknownDeviceShowsItsBytes()
    {
        App app;
        app.main.show();
        // The device list is used as a DeviceDisplay, so shownText() reports what is drawn even
        // when no entry is selected.
        auto& device = static_cast<DeviceDisplay&>(*app.main.deviceList);
        // These four ID bytes match the device named "XG40 (A0)", which gives a known device to
        // compare against.
        const Bytes a0 = BiosBuilder().at(vendorIdPos, {0x10, 0x39, 0x40, 0x03}).balanced();
        app.main.file().loadFile(dir.writeFile("a0.bin", a0));
        QCOMPARE(device.shownText(), QStringLiteral("XG40 (A0)"));
        // The text darkness of a named device is recorded here, so the unknown case can be held to
        // the same look.
        const int known = darkestGrey(device.grab().toImage());
        const Bytes other = BiosBuilder().text(versionPos, "9.99").at(vendorIdPos, {0xCA, 0x18, 0, 0}).balanced();
        app.main.file().loadFile(dir.writeFile("b.bin", other));
        // No entry is selected, so a chip from the previous image is not left showing. The list
        // stays enabled and shows the raw bytes in hex.
        QCOMPARE(device.currentIndex(), -1);
        QCOMPARE(device.shownText(), QStringLiteral("unknown (CA 18 00 00)"));
        QVERIFY(device.isEnabled());
        // The bytes are drawn as dark as a device's name, so their text is not greyed like a
        // disabled field.
        QCOMPARE(darkestGrey(device.grab().toImage()), known);
        QCOMPARE(app.main.versionLabel->text(), QStringLiteral("9.99"));
        // Too short to hold the ID bytes: nothing to name.
        app.main.file().loadFile(dir.writeFile("a0.bin", a0));
        // Five bytes cannot reach the ID bytes, so there is nothing to name and the placeholder
        // returns.
        app.main.file().loadFile(dir.writeFile("text.txt", Bytes{'h', 'e', 'l', 'l', 'o'}));
        QCOMPARE(device.currentIndex(), -1);
        QCOMPARE(device.shownText(), QStringLiteral("--"));
    }

    void loadingWhileTheHexWindowIsShown()
    {
        App app;
        app.main.file().loadFile(dir.writeFile("first.bin", typical()));
        // The main window is shown before the hex view is asked for, so the hex window appears as
        // a real window beside it.
        app.main.show();
        app.main.hexViewAction->trigger();
        QVERIFY(app.hex.isVisible());
        app.hex.activateWindow();
        // The test waits until the hex window is active, so the Insert key below reaches the hex
        // editor.
        QVERIFY(QTest::qWaitForWindowActive(&app.hex));
        // Insert mode on, caret far into the first image.
        app.hex.hexEditor->moveCaret(0xBD, CaretOrigin::Start);
        QTest::keyClick(app.hex.hexEditor, Qt::Key_Insert);
        QVERIFY(app.image.insertMode());

        // The second image is only 4096 bytes long, so the image size shown must follow the new
        // load.
        const Bytes second = BiosBuilder(4096).text(versionPos, "second").balanced();
        app.main.file().loadFile(dir.writeFile("second.bin", second));
        // The 50 ms wait lets queued window events run before the test checks which window is
        // active.
        QTest::qWait(50);
        QCOMPARE(QApplication::activeWindow(), &app.hex);  // the keyboard stays where it was
        // Loading a new image turns insert mode off.
        QVERIFY(!app.image.insertMode());
        QCOMPARE(app.image.byteCount(), 4096);
        // The status line shows the caret's position, the byte there, and a little-endian word
        // from the byte there plus 256 times the next byte. For bytes 0x34 and 0x12 it reads "Byte
        // : 52  Word : 4660".
        QCOMPARE(app.hex.statusBar->currentMessage(),
                 QStringLiteral("Position: ") + app.hex.hexEditor->positionText(app.hex.hexEditor->caretPosition()) +
                     QStringLiteral("  Byte : ") + QString::number(app.image.readByte(app.hex.hexEditor->caretPosition())) +
                     QStringLiteral("  Word : ") +
                     QString::number(app.image.readByte(app.hex.hexEditor->caretPosition()) +
                                     256 * app.image.readByte(app.hex.hexEditor->caretPosition() + 1)));
        // A later pick is marked: insert mode would hide it.
        app.main.editorTabs->setCurrentWidget(app.main.timingTab());
        // setCurrentIndex alone does not emit activated, so the signal is emitted by hand, as a
        // user's pick would emit it.
        app.main.timingTab()->tmrdList->setCurrentIndex(9);
        emit app.main.timingTab()->tmrdList->activated(9);
        QVERIFY(app.image.isByteChanged(timingPos7));
        // The column and row come from the position: each is the position's place in its row or
        // its row number, plus one. With 16 bytes per row, position 0x25 would be column 6, row 3.
        QCOMPARE(app.hex.hexEditor->cellColors(1 + timingPos7 % app.hex.hexEditor->bytesPerRow(),
                                               1 + timingPos7 / app.hex.hexEditor->bytesPerRow(), timingPos7)
                     .text,
                 HexEditor::changedTextColor());
    }

    // As the program starts: the hex window is made the first time it is needed,
    // not for the first frame. Made after a load and a comparison began, it
    // starts with both, and what is typed in it is an edit like any other.
    void hexWindowIsMadeWhenFirstNeeded()
    {
        // The main window is built by hand here, instead of through App, so the factory for the
        // hex window can be watched.
        FakeServices fake;
        ByteStore image;
        MainWindow main{image, fake.services};
        std::unique_ptr<HexWindow> hex;
        int made = 0;
        // The factory builds the hex window over the same image and counts each call. The
        // unique_ptr owns the window the factory builds.
        main.attachHexWindow([&]() -> HexWindow& {
            ++made;
            hex = std::make_unique<HexWindow>(image, fake.clipboard, fake.messages);
            return *hex;
        });
        main.show();
        main.file().loadFile(dir.writeFile("lazy.rom", typical()));
        const QString other = dir.writeFile("other.rom", BiosBuilder().text(versionPos, "other").balanced());
        // The comparison is given the file name encoded for the file system, along with the path
        // as text.
        main.compareWithPath(QFile::encodeName(other), other);
        main.editorTabs->setCurrentWidget(main.timingTab());
        // A load, a comparison, a tab switch and a rescan all run without needing the hex window.
        main.rescan();
        QCOMPARE(made, 0);
        QVERIFY(!main.madeHexWindow());

        // The first request for the hex view calls the factory once. The window starts with the
        // loaded image and the comparison already in place.
        main.hexViewAction->trigger();
        QCOMPARE(made, 1);
        QCOMPARE(main.madeHexWindow(), hex.get());
        QVERIFY(hex->isVisible());
        QCOMPARE(hex->hexEditor->byteCount(), image.byteCount());
        // "Next difference" is enabled because the comparison began before the window existed.
        QVERIFY(hex->nextDifferenceAction->isEnabled());
        QVERIFY(hex->statusBar->currentMessage().startsWith(QStringLiteral("Position: ")));

        hex->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(hex.get()));
        hex->hexEditor->moveCaret(timingPos1, CaretOrigin::Start);
        // Typing the two hex digits 7 and B over the caret writes 0x7B into the image.
        QTest::keyClicks(hex->hexEditor, QStringLiteral("7B"));
        QCOMPARE(image.readByte(timingPos1), 0x7B);
        // The typed edit enables undo and marks the main window as modified, just like an edit
        // made on a page.
        QVERIFY(main.undoAction->isEnabled());
        QVERIFY(main.isWindowModified());
        // A second request reuses the same window, so the factory count stays at one.
        main.hexViewAction->trigger();
        QCOMPARE(made, 1);
    }

    void hexWindowStandsBesideTheMainWindow_data()
    {
        // mainWidth and mainLeft place the main window. "fits" says whether a 408-pixel hex window
        // fits to its right without moving it.
        QTest::addColumn<int>("mainWidth");
        QTest::addColumn<int>("mainLeft");
        QTest::addColumn<bool>("fits");
        // The test screen is 1280 pixels wide (widescreen.json).
        QTest::newRow("the pair fits") << 300 << 40 << true;
        QTest::newRow("the main window must move left") << 495 << 600 << false;
    }
    void hexWindowStandsBesideTheMainWindow()
    {
        QFETCH(int, mainWidth);
        QFETCH(int, mainLeft);
        QFETCH(bool, fits);
        App app;
        app.main.file().loadFile(dir.writeFile("h.bin", typical()));
        app.main.resize(mainWidth, 619);
        app.main.move(mainLeft, 60);
        app.main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app.main));
        const int screenWidth = QGuiApplication::primaryScreen()->geometry().width();
        const QRect before = app.main.frameGeometry();
        // This confirms that the row's "fits" matches the real frame on this screen, so the row
        // tests the case it claims to.
        QCOMPARE(before.right() + 1 + 408 <= screenWidth, fits);

        app.main.hexViewAction->trigger();
        const QRect main = app.main.frameGeometry();
        const QRect hex = app.hex.frameGeometry();
        // The hex window's frame counts: its right border ends at the screen's edge.
        QCOMPARE(main.left(), fits ? before.left() : screenWidth - before.width() - hex.width());
        QCOMPARE(main.top(), before.top());
        // Side by side: the hex window starts where the main window ends, at its height.
        QCOMPARE(hex.left(), main.right() + 1);
        QCOMPARE(hex.top(), main.top());
        // The hex window's frame takes the main window's top and height.
        QCOMPARE(hex.height(), main.height());
        QCOMPARE(app.hex.width(), 408);
        QVERIFY(!main.intersects(hex));
        // The hex window's whole frame lies inside the screen's available area.
        QVERIFY(QGuiApplication::primaryScreen()->availableGeometry().contains(hex));
    }

    void tabSwitchReadsThePageThatBecomesActive()
    {
        App app;
        // The spy records each pageRead emission, with the page widget that was read as its only
        // argument.
        QSignalSpy reads(&app.main, &MainWindow::pageRead);
        app.main.file().loadFile(dir.writeFile("t.bin", typical()));
        app.main.editorTabs->setCurrentWidget(app.main.timingTab());
        app.main.editorTabs->setCurrentWidget(app.main.bootTab());
        app.main.editorTabs->setCurrentWidget(app.main.timingTab());
        // The load reads the active page only; each switch reads the new page once.
        const QList<QWidget*> expected{app.main.clockTab, app.main.timingTab(), app.main.bootTab(), app.main.timingTab()};
        QCOMPARE(reads.size(), expected.size());
        for (qsizetype i = 0; i < reads.size(); ++i)
            QCOMPARE(reads[i][0].value<QWidget*>(), expected[i]);
    }

    // Only the first page is made with the window; a click on another tab makes
    // that page in its place and reads it, the others stay unmade.
    void pagesAreMadeWhenFirstShown()
    {
        App app;
        app.main.show();
        app.main.file().loadFile(dir.writeFile("t.bin", typical()));
        // Loading has not made the timing page or the boot page yet.
        QVERIFY(app.main.findChildren<TimingTab*>().isEmpty());
        QVERIFY(app.main.findChildren<BootTab*>().isEmpty());
        QSignalSpy reads(&app.main, &MainWindow::pageRead);

        QTabBar* tabs = app.main.editorTabs->tabBar();
        // The click lands in the middle of tab 3's rectangle, as a user's click would, and is not
        // a call to setCurrentIndex.
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(3).center());
        const QList<TimingTab*> made = app.main.findChildren<TimingTab*>();
        QCOMPARE(made.size(), 1);
        QCOMPARE(app.main.editorTabs->currentIndex(), 3);
        QCOMPARE(app.main.editorTabs->currentWidget(), made[0]);
        QCOMPARE(app.main.timingTab(), made[0]);
        QVERIFY(made[0]->isVisible());
        // The new page has already read the image, so its trp list shows the loaded value.
        QCOMPARE(made[0]->trpList->currentText(), QStringLiteral("5"));
        QCOMPARE(reads.size(), 1);

        // Asked for without a switch: made in its place, nothing read, the tab stays.
        BootTab* boot = app.main.bootTab();
        QCOMPARE(app.main.editorTabs->indexOf(boot), 4);
        QCOMPARE(app.main.editorTabs->currentIndex(), 3);
        QCOMPARE(reads.size(), 1);
        QStringList titles;
        for (int i = 0; i < app.main.editorTabs->count(); ++i)
            titles << app.main.editorTabs->tabText(i);
        // Pages made later take their own tab's place, so the tab titles keep their original
        // order.
        QCOMPARE(titles, (QStringList{"Clockrates", "Adv. Info", "Voltages", "Timings", "Boot Settings"}));
        // The voltage page was never asked for, so it has never been made.
        QVERIFY(app.main.findChildren<VoltageTab*>().isEmpty());
    }

    void tabSwitchShowsTheImageAsItIsNow()
    {
        App app;
        app.main.file().loadFile(dir.writeFile("t.bin", typical()));
        app.main.editorTabs->setCurrentWidget(app.main.timingTab());
        QCOMPARE(app.main.timingTab()->trpList->currentText(), QStringLiteral("5"));
        // Bytes changed behind the page's back show up at the next switch to it.
        app.image.writeByte(timingPos1, 0x3C);
        app.main.editorTabs->setCurrentWidget(app.main.bootTab());
        QVERIFY(app.main.bootTab()->isEnabled());
        app.main.editorTabs->setCurrentWidget(app.main.timingTab());
        // The trp and trrd lists now show values read from the rewritten byte, not the values seen
        // before the switch.
        QCOMPARE(app.main.timingTab()->trpList->currentText(), QStringLiteral("3"));
        QCOMPARE(app.main.timingTab()->trrdList->currentText(), QStringLiteral("12"));
        // Neither the direct write nor the page reads leave any byte marked as changed.
        QVERIFY(!app.image.anyMarked());  // reading never writes
    }

    void picksOnEveryTabLandInBytesAndMarks()
    {
        App app;
        app.main.file().loadFile(dir.writeFile("p.bin", typical()));

        // The helper sets the index and then emits activated, which is the signal the pages act
        // on.
        auto pick = [](QComboBox* list, int index) {
            list->setCurrentIndex(index);
            emit list->activated(index);
        };
        // Entry 235 is labelled 400 Mhz. Picking it writes two bytes, three apart, and marks the
        // byte at memClockPos.
        pick(app.main.clockTab->memoryClockList, 235);  // 400 Mhz
        QCOMPARE(app.image.readByte(memClockPos - 3), std::uint8_t{0x37});
        QCOMPARE(app.image.readByte(memClockPos), std::uint8_t{0x90});
        QVERIFY(app.image.isByteChanged(memClockPos));

        app.main.editorTabs->setCurrentWidget(app.main.timingTab());
        pick(app.main.timingTab()->trrdList, 12);
        QCOMPARE(app.image.readByte(timingPos1), std::uint8_t{0x5C});
        QVERIFY(app.image.isByteChanged(timingPos1));

        app.main.editorTabs->setCurrentWidget(app.main.voltageTab());
        pick(app.main.voltageTab()->memoryVoltageList, 1);
        QCOMPARE(app.image.readByte(memVoltPos), std::uint8_t{0x03});
        // One voltage pick marks four bytes in a row, starting at memVoltPos.
        for (Pos p = memVoltPos; p < memVoltPos + 4; ++p)
            QVERIFY(app.image.isByteChanged(p));
        // After going back to entry 0, the byte at memVoltPos no longer counts as changed.
        pick(app.main.voltageTab()->memoryVoltageList, 0);
        QVERIFY(!app.image.isByteChanged(memVoltPos));
    }

    void hexViewIsPlacedAndPreviewsHighlightTheField()
    {
        App app;
        app.main.file().loadFile(dir.writeFile("h.bin", typical()));
        app.main.show();
        app.main.hexViewAction->trigger();
        QVERIFY(app.hex.isVisible());
        QVERIFY(app.hex.hexEditor->isEnabled());
        QCOMPARE(app.hex.width(), 408);

        // The dropdown opening as a preview makes the hex window highlight the field's two bytes
        // and move its caret there. The list's choice stays as it was.
        emit app.main.clockTab->coreClockList->droppedDown();
        QCOMPARE(app.hex.fieldRange(), (ByteRange{coreClockPos, 2}));
        QCOMPARE(app.hex.hexEditor->caretPosition(), coreClockPos);
        QCOMPARE(app.main.clockTab->coreClockList->currentText(), QStringLiteral("300 Mhz"));
    }

    void rescanReadsTheImageAndTheLightAgain()
    {
        App app;
        app.main.file().loadFile(dir.writeFile("r.bin", typical()));
        app.main.show();
        app.main.editorTabs->setCurrentWidget(app.main.advancedInfoTab());
        // The vendor ID is shown from the image's bytes as four hex digits.
        QCOMPARE(app.main.advancedInfoTab()->vendorIdEdit->text(), QStringLiteral("18CA"));
        // The calculated checksum is saved now, so it can be shown to change after the bytes are
        // edited.
        const QString loadedSum = app.main.advancedInfoTab()->calculatedChecksumLabel->text();

        // Bytes changed in the hex window: a new version text and device.
        app.image.writeByte(versionPos, '9');
        app.image.writeByte(vendorIdPos, 0x10);
        app.image.writeByte(vendorIdPos + 1, 0x39);
        app.image.writeByte(vendorIdPos + 3, 0x03);
        QSignalSpy reads(&app.main, &MainWindow::pageRead);
        // Clicking rescan reads the header, the device, the light and the active page again from
        // the edited image.
        QTest::mouseClick(app.main.advancedInfoTab()->rescanButton, Qt::LeftButton);

        QCOMPARE(app.main.versionLabel->text(), QStringLiteral("9.02.07"));
        QCOMPARE(app.main.deviceList->currentText(), QStringLiteral("XG40 (A0)"));
        QCOMPARE(app.main.advancedInfoTab()->vendorIdEdit->text(), QStringLiteral("3910"));
        QVERIFY(app.main.advancedInfoTab()->calculatedChecksumLabel->text() != loadedSum);
        // The rescan reads only the active page, and reads it once.
        QCOMPARE(reads.size(), 1);
        QCOMPARE(reads[0][0].value<QWidget*>(), app.main.advancedInfoTab());
        // The light agrees with the figures beside it: the checksum no longer fits.
        QVERIFY(app.main.advancedInfoTab()->calculatedChecksumLabel->text() !=
                app.main.advancedInfoTab()->actualChecksumLabel->text());
        // The size still fits but the checksum does not, so the light turns yellow.
        QCOMPARE(app.main.integrityLight->color(), QColor(255, 255, 0));
        QVERIFY(app.fake.messages.shown.empty());
    }

    void readingABootFlagThatChangesABoxHighlightsIt()
    {
        App app;
        // The first image has every boot flag clear, so the boot messages box starts unchecked.
        app.main.file().loadFile(dir.writeFile("flags0.bin", BiosBuilder().at(bootFlagsPos, {0x00}).balanced()));
        app.main.editorTabs->setCurrentWidget(app.main.bootTab());
        QVERIFY(!app.main.bootTab()->bootMessagesCheckBox->isChecked());
        app.main.show();
        app.main.hexViewAction->trigger();
        // The caret is moved away to 300, so a later jump to the flags byte is clearly caused by
        // the load.
        app.hex.hexEditor->moveCaret(300, CaretOrigin::Start);

        app.main.file().loadFile(dir.writeFile("flags20.bin", BiosBuilder().at(bootFlagsPos, {0x20}).balanced()));
        // The new image's flags byte checks the box. Because the box changed, the caret jumps to
        // the flags byte and its single byte is highlighted.
        QVERIFY(app.main.bootTab()->bootMessagesCheckBox->isChecked());
        QCOMPARE(app.image.readByte(bootFlagsPos), std::uint8_t{0x20});
        // Reading a flag into a box writes nothing back, so no byte is marked.
        QVERIFY(!app.image.anyMarked());
        QCOMPARE(app.hex.hexEditor->caretPosition(), bootFlagsPos);
        QCOMPARE(app.hex.fieldRange(), (ByteRange{bootFlagsPos, 1}));

        // The same image read again: no box changes, nothing is highlighted.
        app.hex.hexEditor->moveCaret(300, CaretOrigin::Start);
        app.main.editorTabs->setCurrentWidget(app.main.timingTab());
        app.main.editorTabs->setCurrentWidget(app.main.bootTab());
        QCOMPARE(app.hex.hexEditor->caretPosition(), 300);
        QVERIFY(app.fake.messages.shown.empty());
    }

    void shortImagesShowEmptyControls_data()
    {
        QTest::addColumn<int>("size");
        // The sizes run from empty up to 1000 bytes, so different fields fall inside or outside
        // the image. Each row is named by its size.
        for (int size : {0, 100, 200, 400, 1000})
            QTest::newRow(qPrintable(QString::number(size))) << size;
    }
    void shortImagesShowEmptyControls()
    {
        QFETCH(int, size);
        App app;
        // The image is all zero bytes, which is why a field that lies inside still shows empty
        // text.
        app.main.file().loadFile(dir.writeFile("short.bin", Bytes(static_cast<std::size_t>(size), 0)));
        QCOMPARE(app.image.byteCount(), size);
        // Only an empty image leaves the tabs disabled.
        QCOMPARE(app.main.editorTabs->isEnabled(), size > 0);
        // A text field not wholly inside shows "--"; one inside shows its text.
        QCOMPARE(app.main.productLabel->text(), size >= productPos + productLen ? QString() : QStringLiteral("--"));
        QCOMPARE(app.main.versionLabel->text(), size >= versionPos + versionLen ? QString() : QStringLiteral("--"));
        // All these sizes give red, because zero bytes cannot hold a size byte that fits.
        QCOMPARE(app.main.integrityLight->color(), QColor(255, 0, 0));  // no size byte or a wrong one
        // Visiting every tab makes and reads each page, so the checks below cover all five pages.
        for (int page = 0; page < app.main.editorTabs->count(); ++page)
            app.main.editorTabs->setCurrentIndex(page);
        QCOMPARE(app.main.clockTab->coreClockList->currentIndex(), -1);
        QCOMPARE(app.main.clockTab->coreClockList->isEnabled(), size >= coreClockPos + 2);
        // tmrd shows entry 0 once the image reaches past timingPos7, and no entry (-1) otherwise.
        QCOMPARE(app.main.timingTab()->tmrdList->currentIndex(), size > timingPos7 ? 0 : -1);
        QVERIFY(!app.main.voltageTab()->memoryVoltageList->isEnabled());
        QCOMPARE(app.main.advancedInfoTab()->subsystemIdEdit->isEnabled(), size >= subsysIdPos + 2);
        QCOMPARE(app.main.bootTab()->tvModeList->isEnabled(), size > tvModePos);
        // The sign-on tabs need the image to be longer than signonPos + signonLen. Ending exactly
        // there is not enough.
        QCOMPARE(app.main.bootTab()->signOnTabs->isEnabled(), size > signonPos + signonLen);
        QCOMPARE(app.main.bootTab()->messageColorList->isEnabled(), size > msgColorPos);
        QVERIFY(app.fake.messages.shown.empty());
    }
};

// QTEST_MAIN supplies main(), which creates the application and runs every private slot as a test.
QTEST_MAIN(MainWindowTest)
#include "mainwindow_test.moc"
