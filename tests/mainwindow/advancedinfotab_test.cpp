// The Adv. Info page driven as the user drives it: type into the ID fields,
// click into them, press "Rescan BIOS"; then look at the bytes, the marks, the
// messages and what the page shows.

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <cstdint>
#include <string>
#include <vector>

#include "image/layout.h"
#include "mainwindow/advancedinfotab.h"
#include "mainwindow/fakehost.h"
#include "mainwindow/useractions.h"
#include "support/biosbuilder.h"

using namespace sorvane;
using namespace sorvane::test;

// Drives the Adv. Info page through a FakeHost that loads an image into its byte store and records
// mark refreshes, hex window refreshes, seeks and shown messages. Each test builds a Page, calls
// readAdvancedInfo to fill the fields, then types, clicks or tabs with QTest and compares the
// store's bytes, the page's labels and the host's records. Until the first read, the page is
// disabled and every field shows a dash. The byte vector is declared as a metatype so that the
// data-driven tests can carry whole images in QTest columns (addColumn<Bytes>, QFETCH).
Q_DECLARE_METATYPE(std::vector<std::uint8_t>)

namespace {

// Members initialize in declaration order, so host and rescans exist before the page that takes
// them. The image is loaded in the constructor body, after the page is built, and the page shows
// nothing of it until readAdvancedInfo.
struct Page {
    // Unless a test passes its own image, this is the builder's balanced image, whose ID bytes the
    // tests below treat as CA 18 at 74 and 40 00 after it.
    explicit Page(const Bytes& image = BiosBuilder().balanced()) { host.load(image); }

    FakeHost host;
    // Counts each call of the callback handed to the page, which is how the Rescan BIOS button is
    // observed.
    int rescans = 0;
    AdvancedInfoTab page{host, [this] { ++rescans; }};
};

// The order is projected size, actual size, calculated checksum, actual checksum. The figuresShown
// rows and the indexes 2 and 3 used in figuresStayUntilTheNextRead depend on it.
QStringList shownFigures(const AdvancedInfoTab& page)
{
    return {page.projectedSizeLabel->text(), page.actualSizeLabel->text(), page.calculatedChecksumLabel->text(),
            page.actualChecksumLabel->text()};
}

// Select all, then Backspace, empties the field in a single edit. An emptied field writes nothing,
// so the bytes keep their old value until the next key.
void clearField(QLineEdit* edit)
{
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Backspace);
}

}  // namespace

class AdvancedInfoTabTest : public QObject {
    Q_OBJECT

private slots:
    // A page that has read nothing stays disabled and shows its captions and dashes, and it raises
    // no message.
    void startUp()
    {
        Page p;
        QVERIFY(!p.page.isEnabled());
        QCOMPARE(p.page.objectName(), QStringLiteral("advancedInfoTab"));
        QCOMPARE(p.page.vendorIdCaption->text(), QStringLiteral("Sub Vendor ID:"));
        QCOMPARE(p.page.subsystemIdCaption->text(), QStringLiteral("Sub System ID:"));
        QCOMPARE(p.page.projectedSizeCaption->text(), QStringLiteral("Projected Filesize:"));
        QCOMPARE(p.page.actualSizeCaption->text(), QStringLiteral("Actual Filesize:"));
        QCOMPARE(p.page.calculatedChecksumCaption->text(), QStringLiteral("Calculated checksum:"));
        QCOMPARE(p.page.actualChecksumCaption->text(), QStringLiteral("Actual checksum:"));
        QCOMPARE(p.page.rescanButton->text(), QStringLiteral("Rescan BIOS"));
        QCOMPARE(p.page.vendorIdEdit->text(), QStringLiteral("-"));
        QCOMPARE(p.page.subsystemIdEdit->text(), QStringLiteral("-"));
        QCOMPARE(p.page.vendorIdEdit->maxLength(), 6);  // four digits after "0x"
        QCOMPARE(shownFigures(p.page), (QStringList{"-", "-", "-", "-"}));
        QVERIFY(p.host.recorder.shown.empty());
    }

    void firstReadRewritesTheIdsLaterReadsWriteNothing()
    {
        // The vendor bytes are stored low byte first: CA 18 is shown as 18CA, and the zero
        // subsystem bytes are shown as 0000.
        Page p(BiosBuilder().at(vendorIdPos, {0xCA, 0x18, 0x00, 0x00}).balanced());
        p.page.readAdvancedInfo();
        QVERIFY(p.page.isEnabled());
        QCOMPARE(p.page.vendorIdEdit->text(), QStringLiteral("18CA"));
        QCOMPARE(p.page.subsystemIdEdit->text(), QStringLiteral("0000"));
        // Both fields changed from "-": each wrote its own bytes back.
        QCOMPARE(p.host.changedMarkRefreshes, 2);
        QCOMPARE(p.host.hexWindowRefreshes, 2);
        QCOMPARE(allBytes(p.host.store), loadedBytes(p.host.store));
        QVERIFY(p.host.markedPositions().empty());

        // A second read of unchanged bytes adds no refresh, so the count stays at the 2 left by
        // the first read.
        p.page.readAdvancedInfo();
        QCOMPARE(p.host.changedMarkRefreshes, 2);
        QVERIFY(p.host.recorder.shown.empty());
    }

    // Each row gives an image and the four strings shownFigures should return after one read.
    void figuresShown_data()
    {
        QTest::addColumn<Bytes>("image");
        QTest::addColumn<QStringList>("shown");

        const Bytes typical = BiosBuilder().balanced();
        // The stored checksum is the image's last byte, shown as two hex digits. In a balanced
        // image the calculated sum shows the same digits.
        const QString sum = QString::fromStdString(toHex(typical.back(), 2));
        QTest::newRow("size and checksum right") << typical << QStringList{"65536", "65536", sum, sum};
        Bytes lowSum = BiosBuilder().balanced();
        lowSum[100] = static_cast<std::uint8_t>(lowSum[100] + lowSum.back() - 0x0A);  // calculated sum 0A
        QTest::newRow("checksum below 16 keeps two digits") << lowSum << QStringList{"65536", "65536", "0A", sum};
        const Bytes halfSize = BiosBuilder().sizeByte(0x40).balanced();
        const QString halfSum = QString::fromStdString(toHex(halfSize.back(), 2));
        // The size byte counts 512-byte blocks: 0x40 × 512 = 32768, while the image itself is
        // still 65536 bytes long.
        QTest::newRow("size byte 0x40") << halfSize << QStringList{"32768", "65536", halfSum, halfSum};
        // With fewer than 3 bytes there is no size byte, so the projected size is a dash and only
        // the actual size is a number.
        QTest::newRow("no size byte") << Bytes{0x55, 0xAA} << QStringList{"-", "2", "AB", "AA"};
        QTest::newRow("empty image") << Bytes{} << QStringList{"-", "0", "-", "-"};
    }

    void figuresShown()
    {
        QFETCH(Bytes, image);
        QFETCH(QStringList, shown);
        Page p(image);
        p.page.readAdvancedInfo();
        QCOMPARE(shownFigures(p.page), shown);
    }

    // Typing changes the bytes but not the figures. They follow the bytes only at the next
    // readAdvancedInfo.
    void figuresStayUntilTheNextRead()
    {
        Page p;
        p.page.readAdvancedInfo();
        const QStringList before = shownFigures(p.page);
        clearField(p.page.vendorIdEdit);
        QTest::keyClicks(p.page.vendorIdEdit, "1234");
        QCOMPARE(shownFigures(p.page), before);

        p.page.readAdvancedInfo();
        const QStringList after = shownFigures(p.page);
        QVERIFY(after[2] != before[2]);  // the calculated checksum follows the bytes
        QCOMPARE(after[3], before[3]);   // the stored one is the last byte, not written

        // A byte added in the hex window: the stored checksum is the image's last
        // byte as it stands, the zero added.
        p.host.store.setByteCount(65537);
        p.page.readAdvancedInfo();
        QCOMPARE(p.page.actualSizeLabel->text(), QStringLiteral("65537"));
        QCOMPARE(p.page.actualChecksumLabel->text(), QStringLiteral("00"));
    }

    // After each key, the field's whole value is written low byte first. For "abc", the text ABC
    // is read as 0ABC and stored as BC 0A. For "18CA", the first key gives 0001, stored as 01 00.
    void typing_data()
    {
        QTest::addColumn<QString>("keys");  // typed into the emptied vendor field
        QTest::addColumn<QStringList>("stored");  // bytes 74, 75 after each key

        QTest::newRow("ab") << "ab" << QStringList{"0A00", "AB00"};
        QTest::newRow("abc") << "abc" << QStringList{"0A00", "AB00", "BC0A"};
        QTest::newRow("18CA") << "18CA" << QStringList{"0100", "1800", "8C01", "CA18"};
        QTest::newRow("fF0") << "fF0" << QStringList{"0F00", "FF00", "F00F"};
        // The usual way to write a hex number: the bare "0x" writes nothing and says nothing.
        QTest::newRow("0x18CA") << "0x18CA" << QStringList{"0000", "0000", "0100", "1800", "8C01", "CA18"};
        // An upper-case X prefix works like the lower-case one: "0" writes 00 00, "0X" writes
        // nothing, and "0X1" writes 01 00.
        QTest::newRow("0X1") << "0X1" << QStringList{"0000", "0000", "0100"};
    }

    void typing()
    {
        QFETCH(QString, keys);
        QFETCH(QStringList, stored);

        Page p;  // CA 18 at 74
        p.page.readAdvancedInfo();
        clearField(p.page.vendorIdEdit);
        QCOMPARE(readHex(p.host.store, vendorIdPos, 2), std::string("CA18"));  // empty: nothing written
        for (int i = 0; i < keys.size(); ++i) {
            // One key at a time, so that the stored bytes can be checked after every key and not
            // only at the end.
            QTest::keyClick(p.page.vendorIdEdit, keys[i].toLatin1());
            QCOMPARE(QString::fromStdString(readHex(p.host.store, vendorIdPos, 2)), stored[i]);
        }
        QCOMPARE(p.page.vendorIdEdit->text(), keys);  // as typed, lower case kept
        // The subsystem bytes stay at 40 00: typing into one field touches only its own two bytes.
        QCOMPARE(readHex(p.host.store, subsysIdPos, 2), std::string("4000"));
        QVERIFY(p.host.recorder.shown.empty());
    }

    void deletingDigitByDigit()
    {
        Page p;  // CA 18 at 74: the field shows 18CA
        p.page.readAdvancedInfo();
        QLineEdit* edit = p.page.vendorIdEdit;
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_End);
        // Backspace from the end of 18CA gives 18C, which is 018C stored as 8C 01, then 18 and
        // then 1. The last Backspace empties the field, and an empty field writes nothing, so 01
        // 00 stays.
        const QStringList stored{"8C01", "1800", "0100", "0100"};
        const QStringList shown{"18C", "18", "1", ""};
        for (int i = 0; i < stored.size(); ++i) {
            QTest::keyClick(edit, Qt::Key_Backspace);
            QCOMPARE(edit->text(), shown[i]);
            QCOMPARE(QString::fromStdString(readHex(p.host.store, vendorIdPos, 2)), stored[i]);
        }
        // Both ID bytes now differ from the loaded CA 18, so both are marked. Typing 18CA again
        // restores the loaded bytes and clears the marks.
        QCOMPARE(p.host.markedPositions(), (std::vector<Pos>{74, 75}));
        QTest::keyClicks(edit, "18CA");
        QVERIFY(p.host.markedPositions().empty());
    }

    void notHexIsReportedAndWritesNothing()
    {
        Page p;
        p.page.readAdvancedInfo();
        const int refreshes = p.host.changedMarkRefreshes;
        clearField(p.page.subsystemIdEdit);
        QTest::keyClick(p.page.subsystemIdEdit, 'G');
        // A character that is not hex keeps its place in the field and produces one message for
        // this edit.
        QCOMPARE(p.host.recorder.shown, std::vector<std::string>{"Error! Not HEX format."});
        QCOMPARE(p.page.subsystemIdEdit->text(), QStringLiteral("G"));
        // Every change that leaves the bad character in the text says so again.
        QTest::keyClick(p.page.subsystemIdEdit, '1');
        QCOMPARE(p.host.recorder.shown.size(), std::size_t{2});
        QCOMPARE(allBytes(p.host.store), loadedBytes(p.host.store));
        QCOMPARE(p.host.changedMarkRefreshes, refreshes + 1);  // only the emptied field refreshed
        // Removing it writes again.
        QTest::keyClick(p.page.subsystemIdEdit, Qt::Key_Home);
        // Home then Delete removes the G and leaves "1", which is written as 0001, stored as 01
        // 00.
        QTest::keyClick(p.page.subsystemIdEdit, Qt::Key_Delete);
        QCOMPARE(readHex(p.host.store, subsysIdPos, 2), std::string("0100"));
    }

    void aFifthDigitIsRefused_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("shown");
        QTest::newRow("digits") << "12345" << "1234";
        QTest::newRow("after 0x") << "0x123456" << "0x1234";
    }

    // The field holds four digits at most, with or without a 0x prefix. In both rows "1234" is
    // what gets written, stored low byte first as 34 12.
    void aFifthDigitIsRefused()
    {
        QFETCH(QString, keys);
        QFETCH(QString, shown);
        Page p;
        p.page.readAdvancedInfo();
        clearField(p.page.vendorIdEdit);
        QTest::keyClicks(p.page.vendorIdEdit, keys);
        QCOMPARE(p.page.vendorIdEdit->text(), shown);
        QCOMPARE(readHex(p.host.store, vendorIdPos, 2), std::string("3412"));
        QVERIFY(p.host.recorder.shown.empty());
    }

    // Leaving a field whose text stands for no ID shows the bytes' value again and
    // writes nothing; a valid text stays as typed.
    void leavingAFieldShowsWhatTheBytesHold_data()
    {
        QTest::addColumn<QString>("keys");  // typed into the emptied vendor field (CA 18)
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("messages");
        QTest::newRow("not hex") << "G" << "18CA" << "CA18" << 1;
        // The digits 1 and 12 were written before the G arrived, so the bytes hold 12 00, and
        // leaving the field shows them as 0012.
        QTest::newRow("not hex after digits") << "12G" << "0012" << "1200" << 1;
        QTest::newRow("empty") << "" << "18CA" << "CA18" << 0;
        // The "0" key wrote 00 00 and the bare prefix wrote nothing, so leaving shows 0000, read
        // back from the bytes.
        QTest::newRow("bare prefix") << "0x" << "0000" << "0000" << 0;
        QTest::newRow("not hex after the prefix") << "0xG" << "0000" << "0000" << 1;
        QTest::newRow("valid, lower case") << "ab" << "ab" << "AB00" << 0;
        QTest::newRow("valid, with prefix") << "0x1" << "0x1" << "0100" << 0;
    }

    void leavingAFieldShowsWhatTheBytesHold()
    {
        QFETCH(QString, keys);
        QFETCH(QString, shown);
        QFETCH(QString, stored);
        QFETCH(int, messages);
        Page p;
        p.page.readAdvancedInfo();
        // The page must be shown and active for Tab to move real keyboard focus and make the field
        // lose it.
        p.page.show();
        QVERIFY(QTest::qWaitForWindowActive(&p.page));
        clearField(p.page.vendorIdEdit);
        QTest::keyClicks(p.page.vendorIdEdit, keys);
        // The count is taken after typing, so only what leaving the field does is measured.
        const int refreshes = p.host.changedMarkRefreshes;

        QTest::keyClick(p.page.vendorIdEdit, Qt::Key_Tab);
        QVERIFY(p.page.subsystemIdEdit->hasFocus());
        QCOMPARE(p.page.vendorIdEdit->text(), shown);
        QCOMPARE(QString::fromStdString(readHex(p.host.store, vendorIdPos, 2)), stored);
        QCOMPARE(p.host.changedMarkRefreshes, refreshes);  // nothing written on the way out
        QCOMPARE(p.host.recorder.shown.size(), static_cast<std::size_t>(messages));
    }

    // The error box takes the focus while it is open; the text stays for the user
    // to mend when it closes.
    void aMessageBoxOverTheFieldKeepsTheText()
    {
        Page p;
        p.page.readAdvancedInfo();
        p.page.show();
        QVERIFY(QTest::qWaitForWindowActive(&p.page));
        clearField(p.page.vendorIdEdit);
        QTest::keyClicks(p.page.vendorIdEdit, "1G");
        // A modal dialog takes the focus from the field. QTRY_COMPARE waits until its button holds
        // the focus, and the field must still show the text with the bad character.
        QDialog box(&p.page);
        box.setModal(true);
        auto* okButton = new QPushButton(QStringLiteral("OK"), &box);
        box.show();
        okButton->setFocus();
        box.activateWindow();
        QTRY_COMPARE(QApplication::focusWidget(), okButton);
        QCOMPARE(p.page.vendorIdEdit->text(), QStringLiteral("1G"));
        box.close();
    }

    // Clicking into each field asks the host for a seek over that ID's two bytes, vendor first and
    // then subsystem, in the order clicked.
    void clickSeeksTheIdBytes()
    {
        Page p;
        p.page.readAdvancedInfo();
        QTest::mouseClick(p.page.vendorIdEdit, Qt::LeftButton);
        QTest::mouseClick(p.page.subsystemIdEdit, Qt::LeftButton);
        QCOMPARE(p.host.previews,
                 (std::vector<FakeHost::Selection>{{vendorIdPos, 2, "seek"}, {subsysIdPos, 2, "seek"}}));
    }

    void rescanButtonAsksForARescan()
    {
        Page p;
        p.page.readAdvancedInfo();
        QTest::mouseClick(p.page.rescanButton, Qt::LeftButton);
        QCOMPARE(p.rescans, 1);
    }

    // The sizes sit around the ID bytes' edges. The vendor ID needs bytes 74 and 75, so at least
    // 76 bytes; the subsystem ID needs 76 and 77, so at least 78. Projected size needs at least 3
    // bytes.
    void shortImage_data()
    {
        QTest::addColumn<int>("size");
        for (int size : {0, 2, 3, 75, 76, 77, 78})
            QTest::newRow(qPrintable(QStringLiteral("%1 bytes").arg(size))) << size;
    }

    void shortImage()
    {
        QFETCH(int, size);
        Page p;
        // Reading a full image first proves that the short read clears and disables fields that
        // held an ID.
        p.page.readAdvancedInfo();  // both fields show an ID

        Bytes image = BiosBuilder().balanced();
        image.resize(static_cast<std::size_t>(size));
        p.host.load(image);
        p.page.readAdvancedInfo();

        const bool vendorInside = size >= 76;
        const bool subsystemInside = size >= 78;
        QCOMPARE(p.page.vendorIdEdit->isEnabled(), vendorInside);
        QCOMPARE(p.page.vendorIdEdit->text().isEmpty(), !vendorInside);
        QCOMPARE(p.page.subsystemIdEdit->isEnabled(), subsystemInside);
        QCOMPARE(p.page.subsystemIdEdit->text().isEmpty(), !subsystemInside);
        QCOMPARE(p.page.actualSizeLabel->text(), QString::number(size));
        QCOMPARE(p.page.projectedSizeLabel->text() == QStringLiteral("-"), size < 3);
        // Neither emptying nor disabling a field may write to the image, so the bytes stay exactly
        // as loaded and nothing is marked.
        QCOMPARE(allBytes(p.host.store), image);
        QVERIFY(p.host.markedPositions().empty());
        QVERIFY(p.host.recorder.shown.empty());

        // A disabled field takes no input.
        QTest::keyClicks(p.page.subsystemIdEdit, "12");
        QCOMPARE(allBytes(p.host.store), image);

        // The next full image brings both back.
        p.host.load(BiosBuilder().balanced());
        p.page.readAdvancedInfo();
        QVERIFY(p.page.vendorIdEdit->isEnabled());
        QCOMPARE(p.page.subsystemIdEdit->text(), QStringLiteral("0040"));
        QVERIFY(p.host.markedPositions().empty());
    }
};

// Builds a main that creates the QApplication and runs each private slot as a test. The moc
// include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(AdvancedInfoTabTest)
#include "advancedinfotab_test.moc"
