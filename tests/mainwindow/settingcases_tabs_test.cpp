// The shared table of picks made on the real tab pages, as the user makes them:
// each lands on the bytes listed there, which the field tests and the command
// line tests check as well.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "mainwindow/advancedinfotab.h"
#include "mainwindow/boottab.h"
#include "mainwindow/clocktab.h"
#include "mainwindow/fakehost.h"
#include "mainwindow/signonedit.h"
#include "mainwindow/timingtab.h"
#include "mainwindow/useractions.h"
#include "mainwindow/voltagetab.h"
#include "support/settingcases.h"

using namespace sorvane;
using namespace sorvane::test;

namespace {

// All five pages over one image, each read as when its tab is selected.
struct Pages {
    // The tabs are built in member order, after root and host, so each one gets an existing parent
    // and the one FakeHost they all share.
    explicit Pages(const Bytes& image)
        : clock(host, &root)
        , timing(host, &root)
        , voltage(host, &root)
        , advancedInfo(host, [] {}, &root)
        , boot(host, QStringLiteral("."), &root)
    {
        // The image is loaded before any read, because each read fills its page from the host's
        // store; reading first would fill the pages from whatever the host held before.
        host.load(image);
        clock.readClockRates();
        timing.readTimings();
        voltage.readMemoryVoltage();
        advancedInfo.readAdvancedInfo();
        boot.readBootSettings();
    }

    // Clears the field and types the text; '\n' is the Enter key.
    static void typeInto(QWidget* field, const std::string& utf8)
    {
        // Focus comes first so the key clicks reach this field; Ctrl+A then Backspace removes what
        // reading put there, so the typed text replaces it rather than adding to it.
        field->setFocus();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Backspace);
        // Splitting on '\n' and pressing Return between the pieces turns "ab\ncd" into a, b,
        // Return, c, d; a trailing '\n' leaves an empty last piece, so only Return is sent for it.
        const QStringList lines = QString::fromStdString(utf8).split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0)
                QTest::keyClick(field, Qt::Key_Return);
            // Each character goes as its own key event with Key_unknown and the character as text,
            // so the input does not depend on a key code existing for that character.
            for (const QChar c : lines[i])
                QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }

    // Finds the control by object name anywhere under root and drives it by its type. A list is
    // picked at action.value. A check box is clicked only when its state differs from action.value
    // == 1, so any other value means unchecked and a repeated act with the same value does
    // nothing.
    void act(const TabAction& action)
    {
        QWidget* control = root.findChild<QWidget*>(QString::fromStdString(action.control));
        // A missing control fails the row with its name as the message and returns from act, so
        // nothing is touched.
        QVERIFY2(control, action.control.c_str());
        if (auto* list = qobject_cast<QComboBox*>(control)) {
            pick(list, action.value);
        } else if (auto* box = qobject_cast<QCheckBox*>(control)) {
            if (box->isChecked() != (action.value == 1))
                box->click();
        } else if (qobject_cast<QLineEdit*>(control)) {
            typeInto(control, action.text);
        } else if (control == boot.signOnEdit) {
            typeInto(control, action.text);
            boot.applySignOnButton->click();
        } else {
            QFAIL("no action for this control");
        }
    }

    // Declared first, so it is built before and destroyed after the tabs parented to it; each tab
    // is destroyed first and leaves root's child list, so root never deletes it a second time.
    QWidget root;
    FakeHost host;
    ClockTab clock;
    TimingTab timing;
    VoltageTab voltage;
    AdvancedInfoTab advancedInfo;
    BootTab boot;
};

}  // namespace

class SettingCasesOnTheTabs : public QObject {
    Q_OBJECT

private slots:
    // One row per setting case, named after the case and carrying only its index into
    // settingCases().
    void pickWritesTheListedBytes_data()
    {
        QTest::addColumn<int>("index");
        for (std::size_t i = 0; i < settingCases().size(); ++i)
            QTest::newRow(settingCases()[i].name.c_str()) << static_cast<int>(i);
    }

    void pickWritesTheListedBytes()
    {
        QFETCH(int, index);
        const SettingCase& c = settingCases()[static_cast<std::size_t>(index)];
        const Bytes before = imageBefore(c);
        Pages pages(before);
        QCOMPARE(allBytes(pages.host.store), before);  // reading wrote nothing
        pages.act(c.action);
        // Expected image: each patch overwrites its bytes from pos onward, e.g. a two-byte patch
        // at pos 10 replaces want[10] and want[11]; every other byte must stay as before.
        Bytes want = before;
        for (const Patch& patch : c.written)
            std::copy(patch.bytes.begin(), patch.bytes.end(), want.begin() + patch.pos);
        QCOMPARE(allBytes(pages.host.store), want);
        // A listed pick must write without any message being shown.
        QVERIFY(pages.host.recorder.shown.empty());
    }
};

// QTEST_MAIN supplies the application object and runs each private slot with the rows from its
// _data slot.
QTEST_MAIN(SettingCasesOnTheTabs)
#include "settingcases_tabs_test.moc"
