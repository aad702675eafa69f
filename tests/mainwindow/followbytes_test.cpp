// The screen follows the bytes: the active page shows what was typed in the hex
// window, the integrity light and the Adv. Info figures agree with each other and
// with the image after every change, and the device list only shows the device
// the ID bytes name.

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>

#include "fields/clocks.h"
#include "hexview/hexeditor.h"
#include "hexview/hexwindow.h"
#include "image/bytestore.h"
#include "image/imageops.h"
#include "image/layout.h"
#include "mainwindow/advancedinfotab.h"
#include "mainwindow/boottab.h"
#include "mainwindow/clocktab.h"
#include "mainwindow/indicatorlight.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/signonedit.h"
#include "mainwindow/useractions.h"
#include "support/biosbuilder.h"
#include "support/testfolder.h"
#include "support/editorwindows.h"

using namespace sorvane;
using namespace sorvane::test;

namespace {

using App = EditorWindows;

const QColor green(0, 255, 0);
const QColor yellow(255, 255, 0);
const QColor red(255, 0, 0);

// Which page a case shows, and what it reads off it.
enum class Page { Clocks, AdvancedInfo, Boot };

}  // namespace

Q_DECLARE_METATYPE(Page)

class FollowBytesTest : public QObject {
    Q_OBJECT

    TestFolder dir_;

    // The image loaded, the hex window shown with the caret at `pos`.
    static void showHexAt(App& app, Pos pos)
    {
        app.main.show();
        app.main.hexViewAction->trigger();
        app.hex.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&app.hex));
        app.hex.hexEditor->setFocus();
        app.hex.hexEditor->moveCaret(pos, CaretOrigin::Start);
    }

    static QString shownOn(App& app, Page page)
    {
        switch (page) {
        case Page::Clocks: {
            QComboBox* list = app.main.clockTab->coreClockList;
            return list->currentIndex() >= 0 ? list->currentText() : list->placeholderText();
        }
        case Page::AdvancedInfo: return app.main.advancedInfoTab()->vendorIdEdit->text();
        case Page::Boot: return app.main.bootTab()->bootMessagesCheckBox->isChecked() ? "on" : "off";
        }
        return {};
    }

    static QWidget* pageWidget(App& app, Page page)
    {
        switch (page) {
        case Page::Clocks: return app.main.clockTab;
        case Page::AdvancedInfo: return app.main.advancedInfoTab();
        case Page::Boot: return app.main.bootTab();
        }
        return nullptr;
    }

    // What the user sees of the integrity: the light, and the figures beside it on
    // the Adv. Info page. The light is green when both pairs of figures agree,
    // yellow when only the checksums differ, red when the sizes differ.
    static QColor lightTheFiguresCallFor(App& app)
    {
        const AdvancedInfoTab* info = app.main.advancedInfoTab();
        if (info->projectedSizeLabel->text() != info->actualSizeLabel->text())
            return red;
        return info->calculatedChecksumLabel->text() == info->actualChecksumLabel->text() ? green : yellow;
    }

private slots:
    // ---- pages follow the hex window ------------------------------------------

    // Bytes typed (overwriting or inserting) or deleted in the hex window: the page
    // shows them at once, and the hex caret and the keyboard stay where the user types.
    void thePageFollowsTheHexWindow_data()
    {
        QTest::addColumn<Page>("page");
        QTest::addColumn<Bytes>("image");
        QTest::addColumn<Pos>("at");
        QTest::addColumn<QString>("keys");  // "I" switches to insert mode, "D" is the Delete key
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");

        QTest::newRow("clock typed") << Page::Clocks << BiosBuilder().balanced() << coreClockPos << "2C01"
                                     << "200 Mhz"
                                     << "300 Mhz";
        QTest::newRow("clock inserted") << Page::Clocks << BiosBuilder().at(coreClockPos, {0x01, 0x00}).balanced()
                                        << coreClockPos << "I2C"
                                        << "1 Mhz (not in list)"
                                        << "300 Mhz";
        QTest::newRow("clock deleted") << Page::Clocks
                                       << BiosBuilder().at(coreClockPos, {0x2C, 0x2C, 0x01}).balanced()
                                       << coreClockPos << "ID"
                                       << "11308 Mhz (not in list)"
                                       << "300 Mhz";
        QTest::newRow("sub vendor ID typed") << Page::AdvancedInfo << BiosBuilder().balanced() << vendorIdPos << "3412"
                                             << "18CA"
                                             << "1234";
        QTest::newRow("boot flag typed") << Page::Boot << BiosBuilder().at(bootFlagsPos, {0x00}).balanced()
                                         << bootFlagsPos << "20"
                                         << "off"
                                         << "on";
    }

    void thePageFollowsTheHexWindow()
    {
        QFETCH(Page, page);
        QFETCH(Bytes, image);
        QFETCH(Pos, at);
        QFETCH(QString, keys);
        QFETCH(QString, before);
        QFETCH(QString, after);
        App app;
        app.main.file().loadFile(dir_.writeFile("f.rom", image));
        app.main.editorTabs->setCurrentWidget(pageWidget(app, page));
        QCOMPARE(shownOn(app, page), before);
        showHexAt(app, at);

        for (const QChar key : keys) {
            if (key == 'I')
                QTest::keyClick(app.hex.hexEditor, Qt::Key_Insert);
            else if (key == 'D')
                QTest::keyClick(app.hex.hexEditor, Qt::Key_Delete);
            else
                QTest::keyClicks(app.hex.hexEditor, QString(key));
        }

        QCOMPARE(shownOn(app, page), after);
        const auto digits = std::count_if(keys.begin(), keys.end(), [](QChar c) { return c.isDigit() || c == 'C'; });
        QCOMPARE(app.hex.hexEditor->caretPosition(), at + static_cast<Pos>(digits / 2));
        QCOMPARE(QApplication::focusWidget(), app.hex.hexEditor);
        QVERIFY(app.fake.messages.shown.empty());
    }

    // A keyboard step in the list goes on from the value typed in the hex window.
    void aListStepsOnFromTheTypedValue()
    {
        App app;
        app.main.file().loadFile(dir_.writeFile("step.rom", BiosBuilder().balanced()));
        showHexAt(app, coreClockPos);
        QTest::keyClicks(app.hex.hexEditor, "2C01");  // 300 Mhz over 200 Mhz
        QComboBox* list = app.main.clockTab->coreClockList;
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(readClock(app.image, coreClockPos), clockFromIndex(indexFromClock(300) + 1));
    }

    // Text typed into the sign-on box and not applied survives the page's refresh.
    void aPendingSignOnTextSurvivesHexTyping()
    {
        App app;
        app.main.file().loadFile(dir_.writeFile("s.rom", BiosBuilder().text(signonPos, "Old").balanced()));
        app.main.editorTabs->setCurrentWidget(app.main.bootTab());
        BootTab* boot = app.main.bootTab();
        boot->signOnEdit->selectAll();
        QTest::keyClicks(boot->signOnEdit, "New");
        showHexAt(app, bootFlagsPos);
        QTest::keyClicks(app.hex.hexEditor, "20");
        QVERIFY(boot->bootMessagesCheckBox->isChecked());
        QCOMPARE(boot->signOnEdit->toPlainText(), QStringLiteral("New"));
        QVERIFY(boot->signOnPending());
    }

    // ---- the integrity light and the figures ------------------------------------

    // After each step the light is the one the figures beside it call for, and both
    // describe the bytes as they stand: a save that mends the checksum turns the
    // light green, a byte typed in the hex window makes it yellow at once.
    void theLightAndTheFiguresAgree()
    {
        App app;
        Bytes bad = BiosBuilder().balanced();
        bad.back() = static_cast<std::uint8_t>(bad.back() + 1);
        const QString path = dir_.writeFile("bad.rom", bad);
        app.main.file().loadFile(path);
        app.main.editorTabs->setCurrentWidget(app.main.advancedInfoTab());
        AdvancedInfoTab* info = app.main.advancedInfoTab();
        auto expect = [&](const char* step, const QColor& light) {
            QVERIFY2(app.main.integrityLight->color() == light, step);
            QVERIFY2(lightTheFiguresCallFor(app) == light, step);
            // The figures are the bytes' own: the last byte, and the byte the
            // checksum rule asks for there.
            const Bytes bytes = app.bytes();
            QVERIFY2(info->actualChecksumLabel->text() == QString::fromStdString(toHex(bytes.back(), 2)), step);
            QVERIFY2(info->calculatedChecksumLabel->text() == QString::fromStdString(toHex(checksummed(bytes).back(), 2)),
                     step);
        };
        expect("loaded", yellow);

        QColor lightBehindTheMessage;
        app.fake.messages.whileShown = [&] { lightBehindTheMessage = app.main.integrityLight->color(); };
        app.main.saveCurrentAction->trigger();
        app.fake.messages.whileShown = nullptr;
        QCOMPARE(app.fake.messages.shown, std::vector<std::string>{"File saved. The original is kept as bad.rom.bak."});
        QCOMPARE(lightBehindTheMessage, green);
        expect("saved", green);
        QCOMPARE(slurp(QFile::encodeName(path).toStdString()), app.bytes());

        showHexAt(app, 0x900);
        QTest::keyClicks(app.hex.hexEditor, "5");
        expect("one digit typed", yellow);
        app.main.undoAction->trigger();
        expect("undone", green);
        app.main.redoAction->trigger();
        expect("redone", yellow);

        // The last byte typed over in the hex window: the stored checksum is that byte.
        app.hex.hexEditor->moveCaret(app.image.byteCount() - 1, CaretOrigin::Start);
        QTest::keyClicks(app.hex.hexEditor, QString::fromStdString(toHex(computeChecksum(app.image), 2)));
        expect("checksum byte typed", green);

        app.image.writeByte(sizeBytePos, 0x7F);  // behind the window's back
        QTest::mouseClick(info->rescanButton, Qt::LeftButton);
        expect("rescanned", red);

        app.main.editorTabs->setCurrentWidget(app.main.clockTab);
        pick(app.main.clockTab->coreClockList, 215);  // 300 Mhz over 200 Mhz
        expect("picked on another page", red);
    }

    // ---- the device list ---------------------------------------------------------

    // The device is what the ID bytes say: no click, key or wheel picks another.
    void theDeviceListTakesNoPick()
    {
        App app;
        app.main.file().loadFile(dir_.writeFile("xg40.rom", BiosBuilder().balanced()));
        app.main.show();
        QComboBox* device = app.main.deviceList;
        QCOMPARE(device->currentText(), QStringLiteral("XG40 (A1 and later)"));
        QVERIFY(device->isEnabled());  // readable, not greyed out
        QSignalSpy picks(device, &QComboBox::activated);

        QTest::mouseClick(device, Qt::LeftButton);
        QVERIFY(!device->view()->isVisible());
        QCOMPARE(device->focusPolicy(), Qt::NoFocus);
        for (Qt::Key key : {Qt::Key_Up, Qt::Key_Down, Qt::Key_Home, Qt::Key_End, Qt::Key_X, Qt::Key_F4})
            QTest::keyClick(device, key);
        QTest::keyClick(device, Qt::Key_Down, Qt::AltModifier);
        QWheelEvent wheel(QPointF(5, 5), device->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(device, &wheel);

        QVERIFY(!device->view()->isVisible());
        QCOMPARE(device->currentText(), QStringLiteral("XG40 (A1 and later)"));
        QCOMPARE(picks.size(), 0);

        // It follows the ID bytes, typed in the hex window too.
        showHexAt(app, vendorIdPos);
        QTest::keyClicks(app.hex.hexEditor, "1039");
        QCOMPARE(device->currentIndex(), -1);  // CA184000 became 10394000: no known chip
        QTest::keyClicks(app.hex.hexEditor, "4003");
        QCOMPARE(device->currentText(), QStringLiteral("XG40 (A0)"));
        QTest::keyClick(app.hex.hexEditor, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(device->currentIndex(), -1);
    }
};

QTEST_MAIN(FollowBytesTest)
#include "followbytes_test.moc"
