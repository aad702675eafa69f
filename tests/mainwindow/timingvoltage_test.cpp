// The Timings and Voltages pages, driven as the user drives them: read an image,
// pick list items; then look at the bytes, the changed marks and what the lists show.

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

// Registering the byte vector as a metatype lets the data rows of voltageRead_data carry it in a
// column and QFETCH read it back.
Q_DECLARE_METATYPE(Bytes)

class TimingVoltageTest : public QObject {
    Q_OBJECT

private slots:
    void timingNibblesShareAByte();
    // Each _data slot fills a table of named rows, and QTest runs the slot of the same name once
    // per row, with QFETCH reading that row's columns.
    void timingWholeByte_data();
    void timingWholeByte();
    void timingPickMarksAndUnmarks_data();
    void timingPickMarksAndUnmarks();
    void timingsSayWhatTheyAre();
    void voltageRead_data();
    void voltageRead();
    void voltageSwitchMarksAndUnmarks();
    void voltageNeitherPatternKeepsSelection();
};

// Each timing list and its caption tell in one line what the timing is, in
// memory-timing terms; no two say the same.
void TimingVoltageTest::timingsSayWhatTheyAre()
{
    // The window is shown and waited for because hoverTip reports a tip only when QToolTip is
    // actually visible.
    Pages pages;
    pages.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pages.window));
    QCOMPARE(hoverTip(pages.timing->trpList),
             QStringLiteral("Row precharge time: clocks from a precharge to the next activate of the same bank"));
    QSet<QString> tips;
    // Lists and captions are indexed in step with sorvane::timings, so caption i must carry the
    // same tip as list i.
    for (std::size_t i = 0; i < sorvane::timings.size(); ++i) {
        const QString tip = hoverTip(pages.timing->lists[i]);
        QVERIFY2(tip.contains(QStringLiteral(": clocks ")) && !tip.contains(QLatin1Char('\n')), qPrintable(tip));
        QCOMPARE(hoverTip(pages.timing->captions[i]), tip);
        tips.insert(tip);
    }
    // The set drops equal tips, so its size matches the timing count only when every tip differs
    // from the others.
    QCOMPARE(tips.size(), static_cast<qsizetype>(sorvane::timings.size()));
}

void TimingVoltageTest::timingNibblesShareAByte()
{
    Pages pages;  // 5A at 368
    // Byte 0x5A splits into halves: the high half 5 goes to tRP and the low half A, which is 10,
    // goes to tRRD.
    pages.timing->readTimings();
    QCOMPARE(pages.timing->trpList->currentText(), QStringLiteral("5"));
    QCOMPARE(pages.timing->trrdList->currentText(), QStringLiteral("10"));

    // Item 12 of tRRD rewrites only the low half: 0x5A becomes 0x5C.
    pick(pages.timing->trrdList, 12);
    QCOMPARE(pages.host.store.readByte(368), 0x5C);
    // Item 3 of tRP then rewrites only the high half of the byte tRRD just changed: 0x5C becomes
    // 0x3C.
    pick(pages.timing->trpList, 3);
    QCOMPARE(pages.host.store.readByte(368), 0x3C);
    // The other list of the byte still shows its half without being read again.
    QCOMPARE(pages.timing->trrdList->currentText(), QStringLiteral("12"));
    // Two edits to the same byte leave one mark, not one per list.
    QCOMPARE(pages.host.markedPositions(), std::vector<Pos>{368});

    // Reading 0x3C again splits it into 3 and 12, which matches what the lists already show.
    pages.timing->readTimings();
    QCOMPARE(pages.timing->trpList->currentText(), QStringLiteral("3"));
    QCOMPARE(pages.timing->trrdList->currentText(), QStringLiteral("12"));
}

void TimingVoltageTest::timingWholeByte_data()
{
    QTest::addColumn<std::uint8_t>("stored");
    QTest::addColumn<QString>("shown");

    // tRAS takes the whole byte, and its last item is 64. Any byte above 0x40 matches no item, so
    // the list shows an empty text.
    QTest::newRow("64, the last item") << std::uint8_t{0x40} << "64";
    QTest::newRow("65, no item") << std::uint8_t{0x41} << "";
    QTest::newRow("255, no item") << std::uint8_t{0xFF} << "";
}

void TimingVoltageTest::timingWholeByte()
{
    QFETCH(std::uint8_t, stored);
    QFETCH(QString, shown);

    Pages pages(Bios().at(sorvane::timingPos3, {stored}).balanced());
    // An item chosen beforehand must not survive a read that finds no matching item.
    pages.timing->trasList->setCurrentIndex(7);  // left from an earlier image
    pages.timing->readTimings();
    QCOMPARE(pages.timing->trasList->currentText(), shown);
    // A value out of range still leaves the list enabled and shows no message.
    QVERIFY(pages.timing->trasList->isEnabled());
    QVERIFY(pages.host.recorder.shown.empty());

    // Item 0 writes 0x00 over whatever was read, and only that byte is marked.
    pick(pages.timing->trasList, 0);
    QCOMPARE(pages.host.store.readByte(sorvane::timingPos3), 0x00);
    QCOMPARE(pages.host.markedPositions(), std::vector<Pos>{sorvane::timingPos3});
}

void TimingVoltageTest::timingPickMarksAndUnmarks_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<Pos>("pos");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("loaded");  // the value as read from the file
    QTest::addColumn<std::uint8_t>("written");

    // Loaded bytes: 368=5A 376=37 384=40 392=96 400=20 408=30 416=02.
    QTest::newRow("tRP:") << "trpList" << Pos{368} << 1 << 5 << std::uint8_t{0x1A};
    QTest::newRow("tRRD:") << "trrdList" << Pos{368} << 1 << 10 << std::uint8_t{0x51};
    QTest::newRow("tRCDRD:") << "trcdrdList" << Pos{376} << 15 << 3 << std::uint8_t{0xF7};
    QTest::newRow("tRCDWR:") << "trcdwrList" << Pos{376} << 0 << 7 << std::uint8_t{0x30};
    QTest::newRow("tRAS:") << "trasList" << Pos{384} << 33 << 64 << std::uint8_t{0x21};
    QTest::newRow("tDPL (tWR):") << "tdplList" << Pos{392} << 4 << 9 << std::uint8_t{0x46};
    QTest::newRow("tCDLR (tWTR):") << "tcdlrList" << Pos{392} << 15 << 6 << std::uint8_t{0x9F};
    QTest::newRow("tRC:") << "trcList" << Pos{400} << 64 << 32 << std::uint8_t{0x40};
    QTest::newRow("tFRC:") << "tfrcList" << Pos{408} << 0 << 48 << std::uint8_t{0x00};
    QTest::newRow("tMRD:") << "tmrdList" << Pos{416} << 10 << 2 << std::uint8_t{0x0A};
}

void TimingVoltageTest::timingPickMarksAndUnmarks()
{
    QFETCH(QString, list);
    QFETCH(Pos, pos);
    QFETCH(int, value);
    QFETCH(int, loaded);
    QFETCH(std::uint8_t, written);

    Pages pages;
    pages.timing->readTimings();
    sorvane::DropDownCombo* combo = pages.list(list);
    QCOMPARE(combo->currentIndex(), loaded);
    // The bytes as loaded are kept so that later checks can compare the whole image against them.
    const Bytes before = pages.host.store.referenceCopy();

    pick(combo, value);
    QCOMPARE(pages.host.store.readByte(pos), written);
    QCOMPARE(pages.host.markedPositions(), std::vector<Pos>{pos});
    QCOMPARE(pages.host.changedMarkRefreshes, 1);
    QCOMPARE(pages.host.hexWindowRefreshes, 1);
    Bytes expected = before;
    expected[static_cast<std::size_t>(pos)] = written;
    // Comparing the whole image proves that no byte other than pos moved.
    QVERIFY(Bytes(pages.host.store.bytes().begin(), pages.host.store.bytes().end()) == expected);

    // Picking the loaded item again writes the old half back, so the byte equals the loaded one
    // and its mark is dropped. This still costs one more hex refresh.
    pick(combo, loaded);
    QCOMPARE(pages.host.store.readByte(pos), before[static_cast<std::size_t>(pos)]);
    QVERIFY(pages.host.markedPositions().empty());
    QCOMPARE(pages.host.hexWindowRefreshes, 2);
}

void TimingVoltageTest::voltageRead_data()
{
    QTest::addColumn<Bytes>("stored");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("shown");

    // The list knows two four-byte patterns. Item 0 is 02 82 02 82 and item 1 is 03 83 03 83; any
    // other four bytes disable the list with nothing selected.
    QTest::newRow("Hynix") << Bytes{0x02, 0x82, 0x02, 0x82} << true << "Hynix";
    QTest::newRow("Samsung") << Bytes{0x03, 0x83, 0x03, 0x83} << true << "Samsung";
    QTest::newRow("half of each") << Bytes{0x02, 0x82, 0x03, 0x83} << false << "";
    QTest::newRow("all zero") << Bytes{0x00, 0x00, 0x00, 0x00} << false << "";
}

void TimingVoltageTest::voltageRead()
{
    QFETCH(Bytes, stored);
    QFETCH(bool, enabled);
    QFETCH(QString, shown);

    Pages pages(Bios().at(sorvane::memVoltPos, {stored[0], stored[1], stored[2], stored[3]}).balanced());
    pages.voltage->readMemoryVoltage();
    QCOMPARE(pages.voltage->memoryVoltageList->isEnabled(), enabled);
    QCOMPARE(pages.voltage->memoryVoltageList->currentText(), shown);
    // Reading the voltage bytes never marks anything as changed.
    QVERIFY(pages.host.markedPositions().empty());
}

void TimingVoltageTest::voltageSwitchMarksAndUnmarks()
{
    Pages pages;  // Hynix
    pages.voltage->readMemoryVoltage();

    // Switching the voltage pattern rewrites all four bytes from memVoltPos and marks each of
    // them, with a single hex refresh.
    pick(pages.voltage->memoryVoltageList, 1);
    QCOMPARE(slice(pages.host.store, sorvane::memVoltPos, 4), (Bytes{0x03, 0x83, 0x03, 0x83}));
    QCOMPARE(pages.host.markedPositions(), (std::vector<Pos>{1342, 1343, 1344, 1345}));
    QCOMPARE(pages.host.hexWindowRefreshes, 1);

    // Returning to the loaded pattern restores the four bytes and clears all four marks.
    pick(pages.voltage->memoryVoltageList, 0);
    QCOMPARE(slice(pages.host.store, sorvane::memVoltPos, 4), (Bytes{0x02, 0x82, 0x02, 0x82}));
    QVERIFY(pages.host.markedPositions().empty());
    QCOMPARE(pages.host.hexWindowRefreshes, 2);
}

void TimingVoltageTest::voltageNeitherPatternKeepsSelection()
{
    Pages pages(Bios().at(sorvane::memVoltPos, {0x03, 0x83, 0x03, 0x83}).balanced());
    pages.voltage->readMemoryVoltage();
    QVERIFY(pages.voltage->memoryVoltageList->isEnabled());

    // The second image matches neither pattern. The list is disabled but keeps the Samsung item
    // from the first image, unlike a timing list, which clears its selection.
    pages.host.load(Bios().at(sorvane::memVoltPos, {0x03, 0x83, 0x03, 0x00}).balanced());
    pages.voltage->readMemoryVoltage();
    QVERIFY(!pages.voltage->memoryVoltageList->isEnabled());
    QCOMPARE(pages.voltage->memoryVoltageList->currentText(), QStringLiteral("Samsung"));

    // A disabled list takes no input.
    QTest::keyClick(pages.voltage->memoryVoltageList, Qt::Key_Up);
    QCOMPARE(slice(pages.host.store, sorvane::memVoltPos, 4), (Bytes{0x03, 0x83, 0x03, 0x00}));
    QCOMPARE(pages.host.hexWindowRefreshes, 0);
}

QTEST_MAIN(TimingVoltageTest)
#include "timingvoltage_test.moc"
