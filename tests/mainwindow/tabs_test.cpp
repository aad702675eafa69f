// The Clockrates page, and what every page does, driven as the user drives them:
// read an image, pick list items, drop lists down; then look at the bytes, the
// changed marks and what the lists show.

#include <QComboBox>
#include <QLabel>
#include <QSet>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "fields/timings.h"
#include "image/layout.h"
#include "mainwindow/clocktab.h"
#include "mainwindow/fakehost.h"
#include "support/biosbuilder.h"
#include "mainwindow/timingtab.h"
#include "mainwindow/useractions.h"
#include "mainwindow/voltagetab.h"
#include "pagesfixture.h"

using sorvane::Pos;
using sorvane::test::Bios;
using sorvane::test::FakeHost;
using sorvane::test::Pages;
using sorvane::test::hoverTip;
using sorvane::test::pick;
using sorvane::test::slice;
using Bytes = std::vector<std::uint8_t>;

// Registered so a byte vector can be a QTest data column and be fetched with QFETCH.
Q_DECLARE_METATYPE(Bytes)

class TabsTest : public QObject {
    Q_OBJECT

private slots:
    // Each slot named X_data supplies the rows for the slot X of the same name.
    void startUp();

    void clockRead_data();
    void clockRead();
    void clockPick_data();
    void clockPick();
    void clockPickByKeyboard();
    void wheelOverAListWritesNothingWithoutFocus();

    void readingWritesNothing();
    void unlistedValuesAreNamedInGrey();
    void dropDownPreviewsTheField_data();
    void dropDownPreviewsTheField();

    void shortImage_data();
    void shortImage();
    void pickOutsideImageIsReported_data();
    void pickOutsideImageIsReported();
};

// Checks the pages as built, before any image is read: every list has its items but no current
// one.
void TabsTest::startUp()
{
    Pages pages;
    QCOMPARE(pages.clocks->objectName(), QStringLiteral("clockTab"));
    QCOMPARE(pages.timing->objectName(), QStringLiteral("timingTab"));
    QCOMPARE(pages.voltage->objectName(), QStringLiteral("voltageTab"));

    for (QComboBox* list : {pages.clocks->coreClockList, pages.clocks->memoryClockList}) {
        // 236 items: 85 to 300 MHz in steps of 1 (indices 0–215, 216 items), then 305 to 400 in
        // steps of 5 (indices 216–235, 20 items).
        QCOMPARE(list->count(), 236);
        QCOMPARE(list->itemText(0), QStringLiteral("85 Mhz"));
        QCOMPARE(list->itemText(215), QStringLiteral("300 Mhz"));
        QCOMPARE(list->itemText(216), QStringLiteral("305 Mhz"));
        QCOMPARE(list->itemText(235), QStringLiteral("400 Mhz"));
        QCOMPARE(list->currentIndex(), -1);
        QVERIFY(!list->isEditable());
    }
    QCOMPARE(pages.clocks->coreCaption->text(), QStringLiteral("Core"));
    QCOMPARE(pages.clocks->memoryCaption->text(), QStringLiteral("Memory"));
    QCOMPARE(pages.clocks->threeDCaption->text(), QStringLiteral("3D"));
    QCOMPARE(pages.clocks->memoryRateLabel->text(), QStringLiteral("--"));

    for (std::size_t i = 0; i < sorvane::timings.size(); ++i) {
        const auto& timing = sorvane::timings[i];
        QComboBox* list = pages.list(QString::fromLatin1(timing.list.data(), timing.list.size()));
        // Whole-byte timings list 0 to 64, so 65 items; nibble timings list 0 to 15, so 16 items;
        // each item's text equals its index.
        const int last = timing.part == sorvane::TimingPart::WholeByte ? 64 : 15;
        QCOMPARE(list->count(), last + 1);
        QCOMPARE(list->itemText(last), QString::number(last));
        QCOMPARE(list->currentIndex(), -1);
        QCOMPARE(pages.timing->captions[i]->text(),
                 QString::fromLatin1(timing.caption.data(), timing.caption.size()));
    }

    QCOMPARE(pages.voltage->memoryVoltageCaption->text(), QStringLiteral("Memory Voltage:"));
    QCOMPARE(pages.voltage->memoryVoltageList->count(), 2);
    QCOMPARE(pages.voltage->memoryVoltageList->itemText(0), QStringLiteral("Hynix"));
    QCOMPARE(pages.voltage->memoryVoltageList->itemText(1), QStringLiteral("Samsung"));
    QCOMPARE(pages.voltage->memoryVoltageList->currentIndex(), -1);
    // The voltage list stays disabled until an image holding its field is read.
    QVERIFY(!pages.voltage->memoryVoltageList->isEnabled());
}

// Clock values are stored low byte first: the row "core 300" stores 2C 01, which is 0x012C = 300.
// A stored 402 still selects the 400 MHz item, while 403 and 84 select none.
void TabsTest::clockRead_data()
{
    QTest::addColumn<Pos>("pos");
    QTest::addColumn<Bytes>("stored");
    QTest::addColumn<QString>("shown");  // empty: no item
    QTest::addColumn<QString>("ddr");    // memory only

    QTest::newRow("core 300") << sorvane::coreClockPos << Bytes{0x2C, 0x01} << "300 Mhz" << QString();
    QTest::newRow("core 305") << sorvane::coreClockPos << Bytes{0x31, 0x01} << "305 Mhz" << QString();
    QTest::newRow("core 400") << sorvane::coreClockPos << Bytes{0x90, 0x01} << "400 Mhz" << QString();
    QTest::newRow("core 402 rounds to 400") << sorvane::coreClockPos << Bytes{0x92, 0x01} << "400 Mhz" << QString();
    QTest::newRow("core 403 above the list") << sorvane::coreClockPos << Bytes{0x93, 0x01} << "" << QString();
    QTest::newRow("core 84 below the list") << sorvane::coreClockPos << Bytes{0x54, 0x00} << "" << QString();
    // The DDR label shows twice the stored memory clock, also for values with no item: 0 gives 0,
    // and 403 gives 806.
    QTest::newRow("memory 250") << sorvane::memClockPos << Bytes{0xFA, 0x00} << "250 Mhz" << "(500 Mhz DDR)";
    QTest::newRow("memory 0") << sorvane::memClockPos << Bytes{0x00, 0x00} << "" << "(0 Mhz DDR)";
    QTest::newRow("memory 403 keeps the raw DDR figure")
        << sorvane::memClockPos << Bytes{0x93, 0x01} << "" << "(806 Mhz DDR)";
}

void TabsTest::clockRead()
{
    QFETCH(Pos, pos);
    QFETCH(Bytes, stored);
    QFETCH(QString, shown);
    QFETCH(QString, ddr);

    // Only the tested clock's two bytes are set; the other clock keeps the builder's value.
    Pages pages(Bios().at(pos, {stored[0], stored[1]}).balanced());
    // Left from an earlier image: a value without an item clears it.
    pages.clocks->coreClockList->setCurrentIndex(100);
    pages.clocks->memoryClockList->setCurrentIndex(100);
    pages.clocks->readClockRates();

    QComboBox* list = pos == sorvane::coreClockPos ? pages.clocks->coreClockList : pages.clocks->memoryClockList;
    QComboBox* other = pos == sorvane::coreClockPos ? pages.clocks->memoryClockList : pages.clocks->coreClockList;
    QCOMPARE(list->currentText(), shown);
    // No item must mean index -1, not merely empty text.
    QCOMPARE(list->currentIndex() == -1, shown.isEmpty());
    QVERIFY(list->isEnabled());
    // The other clock shows its untouched default: memory reads 250 MHz in the core rows, and core
    // reads 200 MHz in the memory rows.
    QCOMPARE(other->currentText(), pos == sorvane::coreClockPos ? QStringLiteral("250 Mhz") : QStringLiteral("200 Mhz"));
    if (!ddr.isEmpty())
        QCOMPARE(pages.clocks->memoryRateLabel->text(), ddr);
    QVERIFY(pages.host.recorder.shown.empty());
    // Reading marks nothing and shows no message.
    QVERIFY(pages.host.markedPositions().empty());
}

// Each row gives the bytes one pick writes: two PLL bytes and two clock bytes. The DDR label
// follows only the memory clock, so the core rows keep 500.
void TabsTest::clockPick_data()
{
    QTest::addColumn<bool>("memory");
    QTest::addColumn<QString>("item");
    QTest::addColumn<Bytes>("pll");
    QTest::addColumn<Bytes>("clock");
    QTest::addColumn<QString>("ddr");

    QTest::newRow("core 200") << false << "200 Mhz" << Bytes{0x7C, 0x08} << Bytes{0xC8, 0x00} << "(500 Mhz DDR)";
    QTest::newRow("core 305") << false << "305 Mhz" << Bytes{0x3F, 0x02} << Bytes{0x31, 0x01} << "(500 Mhz DDR)";
    QTest::newRow("memory 400") << true << "400 Mhz" << Bytes{0x37, 0x01} << Bytes{0x90, 0x01} << "(800 Mhz DDR)";
    QTest::newRow("memory 305") << true << "305 Mhz" << Bytes{0x3F, 0x02} << Bytes{0x31, 0x01} << "(610 Mhz DDR)";
}

void TabsTest::clockPick()
{
    QFETCH(bool, memory);
    QFETCH(QString, item);
    QFETCH(Bytes, pll);
    QFETCH(Bytes, clock);
    QFETCH(QString, ddr);

    // Both clocks start at 85 MHz with a foreign PLL setting, so every picked byte differs.
    Pages pages(Bios()
                    .at(144, {0xEE, 0xEE, 0x5A, 0x55, 0x00})
                    .at(184, {0xEE, 0xEE, 0xA5, 0x55, 0x00})
                    .at(sorvane::memClockPos, {0xFA, 0x00})
                    .balanced());
    pages.clocks->readClockRates();
    // The PLL pair sits three bytes before the clock, and the byte between them is kept: for a
    // clock at 187, the PLL is at 184–185, 186 is unchanged and the clock is at 187–188.
    const Pos pos = memory ? sorvane::memClockPos : sorvane::coreClockPos;
    // This copy of the store, taken before the pick, is the baseline for the unchanged-byte check
    // and the marks check.
    const Bytes before = pages.host.store.referenceCopy();

    QComboBox* list = memory ? pages.clocks->memoryClockList : pages.clocks->coreClockList;
    pick(list, list->findText(item));

    const auto& image = pages.host.store;
    QCOMPARE(slice(image, pos - 3, 2), pll);
    QCOMPARE(image.readByte(pos - 1), before[static_cast<std::size_t>(pos - 1)]);
    QCOMPARE(slice(image, pos, 2), clock);
    QCOMPARE(pages.clocks->memoryRateLabel->text(), ddr);
    QCOMPARE(list->currentText(), item);

    // Nothing else changed, and exactly the written bytes that differ are marked.
    Bytes expected = before;
    std::copy(pll.begin(), pll.end(), expected.begin() + pos - 3);
    std::copy(clock.begin(), clock.end(), expected.begin() + pos);
    QVERIFY(Bytes(image.bytes().begin(), image.bytes().end()) == expected);
    std::vector<Pos> marked;
    // Only the four written positions can be marked, and of those only the ones whose byte now
    // differs from before.
    for (Pos p : {pos - 3, pos - 2, pos, pos + 1})
        if (expected[static_cast<std::size_t>(p)] != before[static_cast<std::size_t>(p)])
            marked.push_back(p);
    QCOMPARE(pages.host.markedPositions(), marked);
    // A pick refreshes the marks and the hex window once each, not once per byte.
    QCOMPARE(pages.host.changedMarkRefreshes, 1);
    QCOMPARE(pages.host.hexWindowRefreshes, 1);
}

void TabsTest::clockPickByKeyboard()
{
    Pages pages;
    pages.clocks->readClockRates();
    // End moves to the last item, 400 MHz, and writes it at once: PLL 37 01 at 184, A5 kept at
    // 186, clock 90 01 at 187. Position 186 is not marked because its byte did not change.
    QTest::keyClick(pages.clocks->coreClockList, Qt::Key_End);
    QCOMPARE(pages.clocks->coreClockList->currentText(), QStringLiteral("400 Mhz"));
    QCOMPARE(slice(pages.host.store, 184, 5), (Bytes{0x37, 0x01, 0xA5, 0x90, 0x01}));
    QCOMPARE(pages.host.markedPositions(), (std::vector<Pos>{184, 185, 187, 188}));

    // Down moves one item, from 250 to 251 MHz, so the DDR label reads 502 and the clock bytes
    // become FB 00.
    QTest::keyClick(pages.clocks->memoryClockList, Qt::Key_Down);
    QCOMPARE(pages.clocks->memoryClockList->currentText(), QStringLiteral("251 Mhz"));
    QCOMPARE(pages.clocks->memoryRateLabel->text(), QStringLiteral("(502 Mhz DDR)"));
    QCOMPARE(slice(pages.host.store, sorvane::memClockPos, 2), (Bytes{0xFB, 0x00}));
}

namespace {

// One notch of the mouse wheel turned down over the middle of a widget.
void wheelNotch(QWidget* target)
{
    // The event is aimed at the widget's centre, with the global position mapped from that point.
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    // An angle delta of -120 on the vertical axis is one standard wheel notch turned toward the
    // user, i.e. scrolling down.
    QWheelEvent notch(at, target->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(target, &notch);
}

}  // namespace

void TabsTest::wheelOverAListWritesNothingWithoutFocus()
{
    // A stored core clock of 450 MHz is offered by no item: a notch used to write 85 MHz.
    Pages pages(Bios().at(sorvane::coreClockPos, {0xC2, 0x01}).balanced());
    // The window is shown so the lists are visible widgets, but none of them has keyboard focus
    // yet.
    pages.window.show();
    pages.readAll();
    const Bytes before(pages.host.store.bytes().begin(), pages.host.store.bytes().end());
    // Every DropDownCombo in the window, at least 13 of them, gets one notch, and none may change
    // its item.
    const auto lists = pages.window.findChildren<sorvane::DropDownCombo*>();
    QVERIFY(lists.size() >= 13);
    for (sorvane::DropDownCombo* list : lists) {
        const int shown = list->currentIndex();
        wheelNotch(list);
        QCOMPARE(list->currentIndex(), shown);
    }
    // Nor may any byte change or be marked.
    QCOMPARE(Bytes(pages.host.store.bytes().begin(), pages.host.store.bytes().end()), before);
    QVERIFY(pages.host.markedPositions().empty());

    // With the keyboard focus the wheel steps through the list like the arrow keys.
    pages.window.activateWindow();
    // Waiting until the window is active lets the setFocus and hasFocus calls below take effect.
    QVERIFY(QTest::qWaitForWindowActive(&pages.window));
    pages.clocks->memoryClockList->setFocus();
    QVERIFY(pages.clocks->memoryClockList->hasFocus());
    // With focus, one notch down steps the memory clock from 250 to 251 MHz and writes FB 00.
    wheelNotch(pages.clocks->memoryClockList);
    QCOMPARE(pages.clocks->memoryClockList->currentText(), QStringLiteral("251 Mhz"));
    QCOMPARE(slice(pages.host.store, sorvane::memClockPos, 2), (Bytes{0xFB, 0x00}));
}

void TabsTest::unlistedValuesAreNamedInGrey()
{
    // A core clock of 403 MHz and a tRC byte of 65 both lie outside their lists.
    Pages pages(Bios().at(sorvane::coreClockPos, {0x93, 0x01}).at(sorvane::timingPos5, {0x41}).balanced());
    pages.readAll();
    QCOMPARE(pages.clocks->coreClockList->currentIndex(), -1);
    // The value is named in the placeholder, and no item is added: the count stays 236.
    QCOMPARE(pages.clocks->coreClockList->placeholderText(), QStringLiteral("403 Mhz (not in list)"));
    QCOMPARE(pages.clocks->coreClockList->count(), 236);
    QCOMPARE(pages.timing->trcList->currentIndex(), -1);
    QCOMPARE(pages.timing->trcList->placeholderText(), QStringLiteral("65 (not in list)"));
    QVERIFY(pages.host.markedPositions().empty());

    // A listed value shows its item and no placeholder.
    pages.host.load(Bios().balanced());
    pages.readAll();
    QCOMPARE(pages.clocks->coreClockList->currentText(), QStringLiteral("200 Mhz"));
    QCOMPARE(pages.clocks->coreClockList->placeholderText(), QString());
    QCOMPARE(pages.timing->trcList->placeholderText(), QString());
}

void TabsTest::readingWritesNothing()
{
    Pages pages;
    // An edit made earlier: the image differs from the file at one byte.
    pick(pages.timing->tmrdList, 9);
    const std::vector<Pos> marks = pages.host.markedPositions();
    QCOMPARE(marks, std::vector<Pos>{sorvane::timingPos7});
    const Bytes before(pages.host.store.bytes().begin(), pages.host.store.bytes().end());
    // The counters are reset so that the reads below must add none.
    pages.host.changedMarkRefreshes = pages.host.hexWindowRefreshes = 0;

    // Reading twice checks that a read over values already shown writes nothing either.
    pages.readAll();
    pages.readAll();

    QVERIFY(Bytes(pages.host.store.bytes().begin(), pages.host.store.bytes().end()) == before);
    QCOMPARE(pages.host.markedPositions(), marks);
    QCOMPARE(pages.host.changedMarkRefreshes, 0);
    QCOMPARE(pages.host.hexWindowRefreshes, 0);
    QVERIFY(pages.host.recorder.shown.empty());
    QCOMPARE(pages.clocks->coreClockList->currentText(), QStringLiteral("200 Mhz"));
    // The edited 9 is read back from the image, not reset to the file's value.
    QCOMPARE(pages.timing->tmrdList->currentText(), QStringLiteral("9"));
    QCOMPARE(pages.voltage->memoryVoltageList->currentText(), QStringLiteral("Hynix"));
}

// Each row names a list and the span it previews: a clock takes two bytes, a nibble or whole-byte
// timing takes one, and the memory voltage takes four.
void TabsTest::dropDownPreviewsTheField_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<Pos>("pos");
    QTest::addColumn<Pos>("len");

    QTest::newRow("core clock") << "coreClockList" << Pos{187} << Pos{2};
    QTest::newRow("memory clock") << "memoryClockList" << Pos{147} << Pos{2};
    QTest::newRow("tRP: high nibble") << "trpList" << Pos{368} << Pos{1};
    QTest::newRow("tCDLR (tWTR): low nibble") << "tcdlrList" << Pos{392} << Pos{1};
    QTest::newRow("tMRD: whole byte") << "tmrdList" << Pos{416} << Pos{1};
    QTest::newRow("memory voltage") << "memoryVoltageList" << Pos{1342} << Pos{4};
}

void TabsTest::dropDownPreviewsTheField()
{
    QFETCH(QString, list);
    QFETCH(Pos, pos);
    QFETCH(Pos, len);

    Pages pages;
    pages.readAll();
    sorvane::DropDownCombo* combo = pages.list(list);
    const QString shown = combo->currentText();
    QVERIFY(!shown.isEmpty());

    // Opening and closing the popup without picking must preview the field once and leave the
    // item, the image and the marks unchanged.
    combo->showPopup();
    combo->hidePopup();

    // Exactly one preview, with the row's position and length.
    QCOMPARE(pages.host.previews, (std::vector<FakeHost::Selection>{{pos, len, "preview"}}));
    QCOMPARE(combo->currentText(), shown);
    QCOMPARE(pages.host.hexWindowRefreshes, 0);
    QVERIFY(pages.host.markedPositions().empty());
}

void TabsTest::shortImage_data()
{
    QTest::addColumn<int>("size");
    // Sizes from empty up to 1000 bytes cut the image at points before, between and after the
    // fields.
    for (int size : {0, 100, 150, 200, 400, 1000})
        QTest::newRow(qPrintable(QStringLiteral("%1 bytes").arg(size))) << size;
}

void TabsTest::shortImage()
{
    QFETCH(int, size);

    // A full image is read first, so every list has a value that the short image must then clear.
    Pages pages;
    pages.readAll();  // every list shows a value from the full image

    // The full builder image is cut to size, so the leading bytes match and only the tail is
    // missing.
    Bytes shortImage = Bios().balanced();
    shortImage.resize(static_cast<std::size_t>(size));
    pages.host.load(shortImage);
    pages.readAll();

    // A short image is not an error: no message is shown.
    QCOMPARE(pages.host.recorder.shown, std::vector<std::string>{});
    // A field is readable only when the image holds its last byte, i.e. size >= end, with end
    // being position plus length. At 150 bytes the memory clock (end 149) is enabled, while the
    // core clock (end 189) is disabled and has no item.
    const auto expectField = [&](QComboBox* list, Pos end, const char* name) {
        const bool inside = size >= end;
        QVERIFY2(list->isEnabled() == inside, name);
        QVERIFY2((list->currentIndex() == -1) == !inside, name);
    };
    expectField(pages.clocks->coreClockList, 189, "coreClockList");
    expectField(pages.clocks->memoryClockList, 149, "memoryClockList");
    // The DDR label follows the memory clock and reads -- when that field lies outside the image.
    QCOMPARE(pages.clocks->memoryRateLabel->text(), size >= 149 ? QStringLiteral("(500 Mhz DDR)") : QStringLiteral("--"));
    // Each timing field is one byte, so its end is its position plus one.
    for (sorvane::DropDownCombo* list : pages.timing->lists)
        expectField(list, sorvane::TimingTab::fieldPosOf(list) + 1, qPrintable(list->objectName()));
    // The voltage field at 1342 with four bytes ends at 1346, past every size here, so it is
    // always disabled.
    QVERIFY(!pages.voltage->memoryVoltageList->isEnabled());
    QCOMPARE(pages.voltage->memoryVoltageList->currentIndex(), -1);

    // Disabled lists take no input: keys change neither the lists nor the image.
    for (QComboBox* list : pages.window.findChildren<QComboBox*>())
        if (!list->isEnabled())
            QTest::keyClick(list, Qt::Key_End);
    // The image is still exactly the cut image, and the hex window was not refreshed.
    QVERIFY(Bytes(pages.host.store.bytes().begin(), pages.host.store.bytes().end()) == shortImage);
    QCOMPARE(pages.host.hexWindowRefreshes, 0);

    // The next full image brings every list back.
    pages.host.load(Bios().balanced());
    pages.readAll();
    // After a full reload, every list is enabled and has a current item again.
    for (QComboBox* list : pages.window.findChildren<QComboBox*>()) {
        QVERIFY2(list->isEnabled(), qPrintable(list->objectName()));
        QVERIFY2(list->currentIndex() >= 0, qPrintable(list->objectName()));
    }
    QVERIFY(pages.host.recorder.shown.empty());
}

void TabsTest::pickOutsideImageIsReported_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("index");

    // Each size is just short of its field: the core clock ends at 189, so 188 bytes miss its last
    // byte; tMRD at 416 needs 417; the voltage at 1342 with four bytes needs 1346.
    QTest::newRow("core clock, 188 bytes") << 188 << "coreClockList" << 5;
    QTest::newRow("memory clock, 100 bytes") << 100 << "memoryClockList" << 5;
    QTest::newRow("tMRD:, 416 bytes") << 416 << "tmrdList" << 5;
    QTest::newRow("tRP:, empty image") << 0 << "trpList" << 5;
    QTest::newRow("voltage, 1345 bytes") << 1345 << "memoryVoltageList" << 1;
}

void TabsTest::pickOutsideImageIsReported()
{
    // The lists are disabled then; should a pick arrive all the same, it is
    // reported and writes nothing.
    QFETCH(int, size);
    QFETCH(QString, list);
    QFETCH(int, index);

    Bytes image = Bios().balanced();
    image.resize(static_cast<std::size_t>(size));
    Pages pages(image);
    pages.readAll();

    // activated is emitted directly, bypassing the disabled widget, to stand for a pick that
    // arrives anyway.
    emit pages.list(list)->activated(index);

    // Exactly one non-empty message is shown, and nothing is written, marked or refreshed.
    QCOMPARE(pages.host.recorder.shown.size(), std::size_t{1});
    QVERIFY(!pages.host.recorder.shown.front().empty());
    QVERIFY(Bytes(pages.host.store.bytes().begin(), pages.host.store.bytes().end()) == image);
    QVERIFY(pages.host.markedPositions().empty());
    QCOMPARE(pages.host.hexWindowRefreshes, 0);
    // The memory rate label keeps -- because no memory clock was read or written.
    if (list == QStringLiteral("memoryClockList"))
        QCOMPARE(pages.clocks->memoryRateLabel->text(), QStringLiteral("--"));
}

// QTEST_MAIN supplies the application object and runs each private slot with the rows from its
// _data slot.
QTEST_MAIN(TabsTest)
#include "tabs_test.moc"
