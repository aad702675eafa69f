// A list that names a stored value no item stands for ("403 Mhz (not in list)")
// shows the whole text: every such list is wide enough for the longest value its
// field can hold, on the pages as they are laid out.

#include <QComboBox>
#include <QVBoxLayout>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>

#include "image/layout.h"
#include "mainwindow/boottab.h"
#include "mainwindow/clocktab.h"
#include "mainwindow/fakehost.h"
#include "mainwindow/timingtab.h"
#include "support/biosbuilder.h"

using namespace sorvane;
using namespace sorvane::test;

namespace {

// Every field a list shows holds the largest value it can.
Bytes largestValues()
{
    return BiosBuilder()
        .at(memClockPos, {0xFF, 0xFF})
        .at(coreClockPos, {0xFF, 0xFF})
        .at(timingPos3, {0xFF})
        .at(timingPos7, {0xFF})
        .at(dispTimePos, {0xFF})
        .at(tvModePos, {0xFF})
        .at(msgColorPos, {0xFF})
        .balanced();
}

// The width the list gives its text.
int textRoom(const QComboBox* list)
{
    QStyleOptionComboBox option;
    option.initFrom(list);
    option.editable = false;
    option.frame = true;
    return list->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, list).width();
}

}  // namespace

class ListWidthTest : public QObject {
    Q_OBJECT

private slots:
    void theLongestValueNotInTheListIsShownWhole_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("shown");
        QTest::newRow("core clock") << "coreClockList" << "65535 Mhz (not in list)";
        QTest::newRow("memory clock") << "memoryClockList" << "65535 Mhz (not in list)";
        QTest::newRow("tRAS") << "trasList" << "255 (not in list)";
        QTest::newRow("tMRD") << "tmrdList" << "255 (not in list)";
        QTest::newRow("display time") << "displayTimeList" << "25.5 secs (not in list)";
        QTest::newRow("message colour") << "messageColorList" << "255 (not in list)";
        QTest::newRow("TV mode") << "tvModeList" << "Code 255 (not in list)";
    }

    void theLongestValueNotInTheListIsShownWhole()
    {
        QFETCH(QString, list);
        QFETCH(QString, shown);
        FakeHost host;
        host.load(BiosBuilder().balanced());
        QWidget window;
        auto* pages = new QVBoxLayout(&window);
        auto* clock = new ClockTab(host, &window);
        auto* timing = new TimingTab(host, &window);
        auto* boot = new BootTab(host, QStringLiteral("."), &window);
        pages->addWidget(clock);
        pages->addWidget(timing);
        pages->addWidget(boot);
        auto readAll = [&] {
            clock->readClockRates();
            timing->readTimings();
            boot->readBootSettings();
        };
        readAll();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Another image loaded into the window as it stands.
        host.load(largestValues());
        readAll();
        QCoreApplication::sendPostedEvents();  // the layout follows the lists' new size

        const auto* combo = window.findChild<QComboBox*>(list);
        QVERIFY(combo);
        QCOMPARE(combo->currentIndex(), -1);
        QCOMPARE(combo->placeholderText(), shown);
        QVERIFY2(textRoom(combo) >= combo->fontMetrics().horizontalAdvance(shown),
                 qPrintable(QStringLiteral("%1 px for %2 px").arg(textRoom(combo)).arg(
                     combo->fontMetrics().horizontalAdvance(shown))));
    }
};

QTEST_MAIN(ListWidthTest)
#include "listwidth_test.moc"
