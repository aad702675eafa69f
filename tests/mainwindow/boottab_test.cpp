// The Boot Settings page and its sign-on memo driven as the user drives them:
// tick boxes, pick list items, type, paste and press Apply; then look at the
// bytes, the marks, the highlights and what the page shows.

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QSet>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabWidget>
#include <QTest>

#include <cstdint>
#include <string>
#include <vector>

#include "image/layout.h"
#include "mainwindow/boottab.h"
#include "mainwindow/fakehost.h"
#include "mainwindow/signonedit.h"
#include "mainwindow/useractions.h"
#include "support/biosbuilder.h"

using namespace sorvane;
using namespace sorvane::test;

namespace {

// The common image with a sign-on text, a colour and zero bytes after the text.
BiosBuilder Bios()
{
    // Returned unbalanced so each test can lay more bytes over it before calling balanced(). The
    // display time 25 counts tenths of a second, as the displayTime rows show.
    BiosBuilder b;
    b.text(signonPos, "Hello")
        .at(dispTimePos, {25, 0x20})  // display time 2.5 s, boot messages on
        .at(tvModePos, {1})           // PAL
        .at(msgColorPos, {7});        // White
    return b;
}

struct Page {
    // The separator reaches the display-time item texts, giving "2,5 secs" with a comma. The image
    // is loaded only after the page exists, and nothing shows until a test calls readBootSettings.
    explicit Page(const Bytes& image = Bios().balanced(), const QString& separator = QStringLiteral("."))
        : page(host, separator)
    {
        host.load(image);
    }

    // The memo's text colour follows the message colour byte; messageColorRead and
    // messageColorPick check it through here.
    QColor memoColor() const { return page.signOnEdit->palette().color(QPalette::Text); }
    QString memo() const { return page.signOnEdit->toPlainText(); }
    // Counts every selection the host recorded at the flags byte, whatever its kind, so both the
    // reader's ticks and the clicks are included.
    std::vector<FakeHost::Selection> seeksOfBootFlags() const
    {
        std::vector<FakeHost::Selection> seeks;
        for (const auto& s : host.previews)
            if (s.pos == bootFlagsPos)
                seeks.push_back(s);
        return seeks;
    }
    // Sent as key clicks, so every character passes through the memo's key handling, where the
    // 59-character limit and the byte filter act.
    void type(const QString& text) { QTest::keyClicks(page.signOnEdit, text); }

    // Declared before page: members are built in declaration order, so the host exists when
    // BootTab takes it in the constructor.
    FakeHost host;
    BootTab page;
};

// What the host records when a box writes the flags byte: one byte at bootFlagsPos, of kind
// "seek".
const FakeHost::Selection bootFlagsSeek{bootFlagsPos, 1, "seek"};

}  // namespace

class BootTabTest : public QObject {
    Q_OBJECT

private slots:
    void startUp()
    {
        Page p;
        QVERIFY(!p.page.isEnabled());
        QVERIFY(!p.page.signOnTabs->isEnabled());
        QCOMPARE(p.page.signOnTabs->tabText(0), QStringLiteral("OEM Signon"));
        QVERIFY(!p.page.bootMessagesCheckBox->isChecked());
        QVERIFY(!p.page.softTvCheckBox->isChecked());
        QCOMPARE(p.page.bootMessagesCheckBox->text(), QStringLiteral("Display Boot Messages"));
        QCOMPARE(p.page.softTvCheckBox->text(), QStringLiteral("Soft setting for TV"));
        QCOMPARE(p.page.displayTimeCaption->text(), QStringLiteral("Display time:"));
        QCOMPARE(p.page.messageColorCaption->text(), QStringLiteral("Message color:"));
        QCOMPARE(p.page.tvModeCaption->text(), QStringLiteral("TV Mode:"));
        QCOMPARE(p.page.messageColorList->count(), 15);
        // Message colour starts on its first item, Blue, while display time and TV mode start with
        // no current item (-1).
        QCOMPARE(p.page.messageColorList->currentText(), QStringLiteral("Blue"));
        QCOMPARE(p.page.messageColorList->itemText(14), QStringLiteral("White intensified"));
        // 61 items: tenths of a second from 0 to 6 secs, so item i stands for i tenths.
        QCOMPARE(p.page.displayTimeList->count(), 61);
        QCOMPARE(p.page.displayTimeList->currentIndex(), -1);
        QCOMPARE(p.page.tvModeList->count(), 4);
        QCOMPARE(p.page.tvModeList->itemText(3), QStringLiteral("PAL-N"));
        QCOMPARE(p.page.tvModeList->currentIndex(), -1);
        QCOMPARE(p.memo(), QString());
        // Before a read the memo is white on black; after reading colour 7 it turns to
        // 192,192,192, and only White intensified gives 255,255,255.
        QCOMPARE(p.memoColor(), QColor(Qt::white));
        QCOMPARE(p.page.signOnEdit->palette().color(QPalette::Base), QColor(Qt::black));
        QCOMPARE(p.page.signOnEdit->lineWrapMode(), QPlainTextEdit::NoWrap);
        QCOMPARE(p.page.charCountCaption->text(), QStringLiteral("Chars:"));
        // "-" means no text has been read yet; after a read it becomes length/59.
        QCOMPARE(p.page.charCountLabel->text(), QStringLiteral("-"));
        QCOMPARE(p.page.applySignOnButton->text(), QStringLiteral("Apply"));
    }

    void readShowsEverySetting()
    {
        Page p;
        p.page.readBootSettings();
        QVERIFY(p.page.isEnabled());
        QVERIFY(p.page.signOnTabs->isEnabled());
        QCOMPARE(p.memo(), QStringLiteral("Hello"));
        // "Hello" is 5 characters of the 59 the memo holds.
        QCOMPARE(p.page.charCountLabel->text(), QStringLiteral("5/59"));
        QVERIFY(p.page.bootMessagesCheckBox->isChecked());
        QVERIFY(!p.page.softTvCheckBox->isChecked());
        QCOMPARE(p.page.messageColorList->currentText(), QStringLiteral("White"));
        // Colour 7 is the list's "White", a light grey.
        QCOMPARE(p.memoColor(), QColor(192, 192, 192));
        QCOMPARE(p.page.displayTimeList->currentText(), QStringLiteral("2.5 secs"));
        QCOMPARE(p.page.tvModeList->currentText(), QStringLiteral("PAL"));
        // Ticking the box wrote its bit back: the same byte, highlighted.
        QCOMPARE(allBytes(p.host.store), loadedBytes(p.host.store));
        QVERIFY(p.host.markedPositions().empty());
        // Exactly one seek: only the boot messages box changed state, since the soft TV box was
        // already clear and bit 0x02 is 0.
        QCOMPARE(p.host.previews, std::vector<FakeHost::Selection>{bootFlagsSeek});

        // Reading the same image again changes no box: nothing is written or highlighted.
        p.page.readBootSettings();
        // The counts are those of the first read: an unchanged box writes nothing, so nothing new
        // is previewed or refreshed.
        QCOMPARE(p.host.previews.size(), std::size_t{1});
        QCOMPARE(p.host.changedMarkRefreshes, 1);
        QVERIFY(p.host.recorder.shown.empty());
    }

    // Each row runs bootFlags once. Bit 0x20 is the boot messages box and 0x02 the soft TV box,
    // and a click flips only its own bit. Traced: 0x22 then m clears 0x20 to give 0x02, then s
    // clears 0x02 to give 0x00; 0xDD has both bits clear, so m gives 0xFD and s gives 0xFF, the
    // other six bits kept.
    void bootFlags_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("clicks");  // m: boot messages box, s: soft TV box
        QTest::addColumn<QList<int>>("after");  // the byte after each click

        QTest::newRow("0x22 both on") << 0x22 << "ms" << QList<int>{0x02, 0x00};
        QTest::newRow("0xDD both off") << 0xDD << "ms" << QList<int>{0xFD, 0xFF};
        QTest::newRow("0x20 soft TV then messages") << 0x20 << "sm" << QList<int>{0x22, 0x02};
    }

    void bootFlags()
    {
        QFETCH(int, stored);
        QFETCH(QString, clicks);
        QFETCH(QList<int>, after);

        // The stored flags byte replaces the common one before the checksum is set.
        Page p(Bios().at(bootFlagsPos, {static_cast<std::uint8_t>(stored)}).balanced());
        p.page.readBootSettings();
        QCOMPARE(p.page.bootMessagesCheckBox->isChecked(), (stored & 0x20) != 0);
        QCOMPARE(p.page.softTvCheckBox->isChecked(), (stored & 0x02) != 0);
        // Baseline taken after the read, since a read that ticks a box adds its own seek (0x22 and
        // 0x20 do, 0xDD does not).
        const std::size_t readSeeks = p.seeksOfBootFlags().size();

        for (int i = 0; i < clicks.size(); ++i) {
            QCheckBox* box = clicks[i] == 'm' ? p.page.bootMessagesCheckBox : p.page.softTvCheckBox;
            QTest::mouseClick(box, Qt::LeftButton);
            // Checked after every click, not only at the end, so each bit flip is seen on its own.
            QCOMPARE(int{p.host.store.readByte(bootFlagsPos)}, after[i]);
        }
        // Every row ends on a byte unlike the one stored, so the flags position is marked.
        QCOMPARE(p.host.markedPositions(), std::vector<Pos>{bootFlagsPos});
        // One seek per click, on top of the read's.
        QCOMPARE(p.seeksOfBootFlags().size(), readSeeks + static_cast<std::size_t>(clicks.size()));
    }

    void readerTicksABoxOnlyWhenItsStateChanges()
    {
        // The boxes are clear; an image with 0x20 ticks one box: the byte is
        // written unchanged and highlighted once. Reading it again highlights nothing.
        Page p(Bios().at(bootFlagsPos, {0x00}).balanced());
        p.page.readBootSettings();
        // 0x00 ticks neither box, so the first read writes nothing.
        QCOMPARE(p.seeksOfBootFlags().size(), std::size_t{0});

        // A new image is loaded under the same page, whose boxes are still clear from the last
        // read.
        p.host.load(Bios().at(bootFlagsPos, {0x20}).balanced());
        p.page.readBootSettings();
        QCOMPARE(p.seeksOfBootFlags(), std::vector<FakeHost::Selection>{bootFlagsSeek});
        QCOMPARE(int{p.host.store.readByte(bootFlagsPos)}, 0x20);
        // Equal to the loaded byte, so it is not marked as changed.
        QVERIFY(p.host.markedPositions().empty());

        p.page.readBootSettings();
        QCOMPARE(p.seeksOfBootFlags().size(), std::size_t{1});
    }

    void messageColorRead_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QColor>("memo");
        QTest::addColumn<QString>("placeholder");

        // After an image with colour 2 ("Green", dark green).
        QTest::newRow("4 is Red") << 4 << "Red" << QColor(128, 0, 0) << "";
        // 16 has no item, yet it still turns the memo white and gets no placeholder; 0 and 17 get
        // a placeholder and leave the memo's colour alone.
        QTest::newRow("16 is white with no item") << 16 << "" << QColor(255, 255, 255) << "";
        // No item stands for these: the number is named, the memo keeps its colour.
        QTest::newRow("0 is named") << 0 << "" << QColor(0, 128, 0) << "0 (not in list)";
        QTest::newRow("17 is named") << 17 << "" << QColor(0, 128, 0) << "17 (not in list)";
    }

    void messageColorRead()
    {
        QFETCH(int, stored);
        QFETCH(QString, shown);
        QFETCH(QColor, memo);
        QFETCH(QString, placeholder);

        // Colour 2 is read first, so a colour left unchanged can be told from one that was set.
        Page p(Bios().at(msgColorPos, {2}).balanced());
        p.page.readBootSettings();
        p.host.load(Bios().at(msgColorPos, {static_cast<std::uint8_t>(stored)}).balanced());
        p.page.readBootSettings();
        QCOMPARE(p.page.messageColorList->currentText(), shown);
        QCOMPARE(p.page.messageColorList->placeholderText(), placeholder);
        QCOMPARE(p.memoColor(), memo);
        // The read leaves the stored code as it was, even one with no item.
        QCOMPARE(int{p.host.store.readByte(msgColorPos)}, stored);
    }

    void messageColorPick()
    {
        // 16 leaves the list with no current item, so both picks are real changes.
        Page p(Bios().at(msgColorPos, {16}).balanced());
        p.page.readBootSettings();
        pick(p.page.messageColorList, 14);  // White intensified
        // Item index plus one is the code: index 14 gives 0x0F and index 0 gives 0x01.
        QCOMPARE(int{p.host.store.readByte(msgColorPos)}, 0x0F);
        QCOMPARE(p.memoColor(), QColor(255, 255, 255));
        QCOMPARE(p.host.markedPositions(), std::vector<Pos>{msgColorPos});
        pick(p.page.messageColorList, 0);  // Blue
        QCOMPARE(int{p.host.store.readByte(msgColorPos)}, 0x01);
        QCOMPARE(p.memoColor(), QColor(0, 0, 128));
        // One hex window refresh per pick.
        QCOMPARE(p.host.hexWindowRefreshes, 2);
    }

    void displayTime_data()
    {
        QTest::addColumn<QString>("separator");
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("shown");  // after an image with 1 (0.1 secs)
        QTest::addColumn<QString>("placeholder");

        // Every row exists for both separators, and the tag tells them apart.
        for (const QString& sep : {QStringLiteral("."), QStringLiteral(",")}) {
            const QByteArray tag = sep.toLatin1();
            // The code counts tenths: 25 is 2.5 secs, whole seconds print without the separator,
            // and 61 and 255 lie past the last item (60), so they appear only as a placeholder.
            QTest::newRow("25 " + tag) << sep << 25 << "2" + sep + "5 secs" << "";
            QTest::newRow("60 " + tag) << sep << 60 << QStringLiteral("6 secs") << "";
            QTest::newRow("61 is named " + tag) << sep << 61 << "" << "6" + sep + "1 secs (not in list)";
            QTest::newRow("255 is named " + tag) << sep << 255 << "" << "25" + sep + "5 secs (not in list)";
        }
    }

    void displayTime()
    {
        QFETCH(QString, separator);
        QFETCH(int, stored);
        QFETCH(QString, shown);
        QFETCH(QString, placeholder);

        // Starting at 1 (0.1 secs) makes every stored value below a change that the list must
        // show.
        Page p(Bios().at(dispTimePos, {1}).balanced(), separator);
        // Item texts before any read: whole seconds such as 0, 1 and 6 drop the separator, while
        // tenths use it.
        QCOMPARE(p.page.displayTimeList->itemText(0), QStringLiteral("0 secs"));
        QCOMPARE(p.page.displayTimeList->itemText(9), "0" + separator + "9 secs");
        QCOMPARE(p.page.displayTimeList->itemText(10), QStringLiteral("1 secs"));
        QCOMPARE(p.page.displayTimeList->itemText(60), QStringLiteral("6 secs"));
        p.page.readBootSettings();
        p.host.load(Bios().at(dispTimePos, {static_cast<std::uint8_t>(stored)}).balanced());
        p.page.readBootSettings();
        QCOMPARE(p.page.displayTimeList->currentText(), shown);
        QCOMPARE(p.page.displayTimeList->placeholderText(), placeholder);

        // Picks write the item index: 0 gives 0x00 and 60 gives 0x3C.
        pick(p.page.displayTimeList, 0);
        QCOMPARE(int{p.host.store.readByte(dispTimePos)}, 0x00);
        pick(p.page.displayTimeList, 60);
        QCOMPARE(int{p.host.store.readByte(dispTimePos)}, 0x3C);
        // The mark tracks difference from the loaded image, not writes: when 60 was stored, the
        // last pick puts it back and nothing is marked.
        QCOMPARE(p.host.markedPositions(), stored == 60 ? std::vector<Pos>{} : std::vector<Pos>{dispTimePos});
    }

    void tvMode()
    {
        // TV codes are not item indices: 5 shows PAL-M, 1 shows PAL in the common image, and
        // picking item 3, PAL-N, writes 0x09.
        Page p(Bios().at(tvModePos, {5}).balanced());
        p.page.readBootSettings();
        QCOMPARE(p.page.tvModeList->currentText(), QStringLiteral("PAL-M"));
        p.host.load(Bios().at(tvModePos, {2}).balanced());
        p.page.readBootSettings();
        QCOMPARE(p.page.tvModeList->currentText(), QString());
        QCOMPARE(p.page.tvModeList->placeholderText(), QStringLiteral("Code 2 (not in list)"));
        // Reading an unknown code marks nothing.
        QVERIFY(p.host.markedPositions().empty());
        pick(p.page.tvModeList, 3);
        QCOMPARE(int{p.host.store.readByte(tvModePos)}, 0x09);
        QCOMPARE(p.host.markedPositions(), std::vector<Pos>{tvModePos});
    }

    // Every setting says what it does when the pointer rests on it or its caption.
    void settingsSayWhatTheyDo()
    {
        Page p;
        p.page.readBootSettings();
        p.page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&p.page));
        // Check boxes and the memo have no separate caption, so each is paired with itself; the
        // lists pair with their caption labels.
        const std::pair<QWidget*, QWidget*> settings[] = {
            {p.page.bootMessagesCheckBox, p.page.bootMessagesCheckBox},
            {p.page.softTvCheckBox, p.page.softTvCheckBox},
            {p.page.displayTimeList, p.page.displayTimeCaption},
            {p.page.messageColorList, p.page.messageColorCaption},
            {p.page.tvModeList, p.page.tvModeCaption},
            {p.page.signOnEdit, p.page.signOnEdit}};
        QSet<QString> tips;
        for (const auto& [setting, caption] : settings) {
            const QString tip = hoverTip(setting);
            QVERIFY2(!tip.isEmpty(), qPrintable(setting->objectName()));
            QCOMPARE(hoverTip(caption), tip);
            tips.insert(tip);
        }
        // Six distinct tips: no two settings share one.
        QCOMPARE(tips.size(), 6);
        QCOMPARE(hoverTip(p.page.displayTimeList),
                 QStringLiteral("How long the boot messages stay on the screen when the computer starts"));
        QVERIFY(hoverTip(p.page.signOnEdit).contains(QStringLiteral("at most 59 characters")));
    }

    // Each colour shows a swatch of itself beside its name, drawn when the list is
    // first seen; the list is wide enough for the longest name with its swatch.
    void messageColorsShowTheirSwatch()
    {
        Page p;
        QVERIFY(p.page.messageColorList->itemIcon(0).isNull());  // nothing drawn for a page not seen
        p.page.readBootSettings();
        p.page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&p.page));
        QComboBox* list = p.page.messageColorList;
        for (int i = 0; i < list->count(); ++i) {
            const QImage swatch = list->itemIcon(i).pixmap(list->iconSize()).toImage();
            QVERIFY2(!swatch.isNull(), qPrintable(list->itemText(i)));
            // Item i's swatch is msgColors[i], sampled at the swatch centre.
            const Rgb& color = msgColors[static_cast<std::size_t>(i)];
            QCOMPARE(swatch.pixelColor(swatch.rect().center()), QColor(color.red, color.green, color.blue));
        }
        pick(list, 12);  // Magenta intensified, the longest name
        // The style computes the width left for text in the closed list; it must fit the icon, a
        // 4-pixel gap and the longest name.
        QStyleOptionComboBox option;
        option.initFrom(list);
        option.frame = true;
        const int textRoom =
            list->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, list).width();
        QVERIFY(textRoom >= list->iconSize().width() + 4 + list->fontMetrics().horizontalAdvance(list->currentText()));
        // What the closed list shows: the swatch beside the name.
        const QImage shown = list->grab().toImage();
        const QColor magenta(255, 0, 255);
        bool swatchShown = false;
        for (int x = 0; x < shown.width() && !swatchShown; ++x)
            swatchShown = shown.pixelColor(x, shown.height() / 2) == magenta;
        QVERIFY(swatchShown);
    }

    void dropDownsPreviewTheirByte()
    {
        Page p;
        p.page.readBootSettings();
        // The read may already have added a flags seek; clearing it leaves only the popups
        // counted.
        p.host.previews.clear();
        for (DropDownCombo* list : {p.page.displayTimeList, p.page.messageColorList, p.page.tvModeList}) {
            // Opening and closing each popup previews its byte once, in list order, without
            // changing the selection.
            list->showPopup();
            list->hidePopup();
        }
        QCOMPARE(p.host.previews, (std::vector<FakeHost::Selection>{
                                      {dispTimePos, 1, "preview"}, {msgColorPos, 1, "preview"}, {tvModePos, 1, "preview"}}));
        QCOMPARE(p.page.tvModeList->currentText(), QStringLiteral("PAL"));
        // Nothing was written, so the hex window is not refreshed.
        QCOMPARE(p.host.hexWindowRefreshes, 0);
    }

    // ---- the sign-on memo ------------------------------------------------------

    void twoLines()
    {
        Page p(Bios().text(signonPos, "ABC\r\nDEF").balanced());
        p.page.readBootSettings();
        QCOMPARE(p.page.signOnEdit->blockCount(), 2);
        QCOMPARE(p.memo(), QStringLiteral("ABC\nDEF"));
        // The counter counts CR LF as two: 3 + 2 + 3 = 8, though the memo shows a single newline.
        QCOMPARE(p.page.charCountLabel->text(), QStringLiteral("8/59"));
    }

    void applyWritesTheTextWithCrLfAndZerosUpTo571()
    {
        // A stray 0x55 sits in the field's last byte, signonPos + 59, to show that Apply zeroes
        // the whole field.
        Page p(Bios().text(signonPos, "ABC\r\nDEF").at(signonPos + 59, {0x55}).balanced());
        p.page.readBootSettings();
        p.page.signOnEdit->setFocus();
        p.page.signOnEdit->moveCursor(QTextCursor::End);
        QTest::keyClick(p.page.signOnEdit, Qt::Key_Return);
        QTest::keyClicks(p.page.signOnEdit, "g");
        // 8 stored characters, plus 2 for the new line break and 1 for g, gives 11.
        QCOMPARE(p.page.charCountLabel->text(), QStringLiteral("11/59"));
        QTest::mouseClick(p.page.applySignOnButton, Qt::LeftButton);

        QCOMPARE(readChars(p.host.store, signonPos, 11), std::string("ABC\r\nDEF\r\ng"));
        for (Pos pos = signonPos + 11; pos <= 571; ++pos)
            QCOMPARE(int{p.host.store.readByte(pos)}, 0);
        // The fill ends at 571 and leaves the colour byte, 7, alone.
        QCOMPARE(int{p.host.store.readByte(msgColorPos)}, 7);
        // Traced: "ABC\r\nDEF" fills 512-519; the new 11 bytes add CR, LF and g at 520-522, and
        // the fill turns the 0x55 at 571 to 0. Only these four bytes differ from the image.
        QCOMPARE(p.host.markedPositions(), (std::vector<Pos>{520, 521, 522, 571}));
        // One hex window refresh for the one Apply.
        QCOMPARE(p.host.hexWindowRefreshes, 1);
        QCOMPARE(p.memo(), QStringLiteral("ABC\nDEF\ng"));  // Apply leaves the memo as it is
    }

    void applyOnAnUneditedMemoChangesNothing_data()
    {
        QTest::addColumn<Bytes>("field");  // the 60 bytes at 512

        Bytes hello(60, 0);
        std::copy_n("Hello", 5, hello.begin());
        QTest::newRow("text and zeros") << hello;
        QTest::newRow("all zero") << Bytes(60, 0);
        Bytes full(60, 0);
        // 59 letters and a zero: the most text the field holds.
        for (std::size_t i = 0; i < 59; ++i)
            full[i] = static_cast<std::uint8_t>('a' + i % 26);
        QTest::newRow("full field") << full;
        // Every byte value, lone CRs and LFs and a no-break space among them.
        for (int first = 1; first < 256; first += 55) {
            Bytes any(60, 0);
            for (int i = 0; i < 55; ++i)
                any[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(first + i < 256 ? first + i : 'x');
            any[55] = '\r';
            any[56] = '\r';
            any[57] = '\n';
            any[58] = '\n';
            QTest::newRow(qPrintable(QStringLiteral("bytes from %1").arg(first))) << any;
        }
    }

    void applyOnAnUneditedMemoChangesNothing()
    {
        QFETCH(Bytes, field);
        BiosBuilder b = Bios();
        // All 60 bytes of the field are laid over the common image's "Hello", one at a time.
        for (std::size_t i = 0; i < field.size(); ++i)
            b.at(signonPos + i, {field[i]});
        Page p(b.balanced());
        p.page.readBootSettings();
        QTest::mouseClick(p.page.applySignOnButton, Qt::LeftButton);
        // Read then Apply must give back every byte exactly, including the lone CRs and LFs and
        // the high bytes.
        QCOMPARE(slice(p.host.store, signonPos, 60), field);
        QVERIFY(p.host.markedPositions().empty());
        QVERIFY(p.host.recorder.shown.empty());
    }

    void clearedMemoStoresSixtyZeros()
    {
        // 60 'x' fill every byte of the field, but the memo takes only 59.
        Page p(Bios().text(signonPos, std::string(60, 'x')).balanced());
        p.page.readBootSettings();
        QCOMPARE(p.page.charCountLabel->text(), QStringLiteral("59/59"));
        p.page.signOnEdit->selectAll();
        QTest::keyClick(p.page.signOnEdit, Qt::Key_Delete);
        QTest::mouseClick(p.page.applySignOnButton, Qt::LeftButton);
        // A cleared memo writes zeros over all 60 bytes, the sixtieth too.
        QCOMPARE(slice(p.host.store, signonPos, 60), Bytes(60, 0));
        QCOMPARE(int{p.host.store.readByte(msgColorPos)}, 7);
    }

    void typingStopsAtTheLimit()
    {
        // A zero first byte gives an empty memo.
        Page p(Bios().at(signonPos, {0}).balanced());
        p.page.readBootSettings();
        // 70 typed, 59 kept: the rest is refused.
        p.type(QString(70, 'a'));
        QCOMPARE(p.memo(), QString(59, 'a'));
        QCOMPARE(p.page.charCountLabel->text(), QStringLiteral("59/59"));

        p.page.signOnEdit->clear();
        // Two line breaks take four of the 59 (CR LF each), leaving room for 55 of the 60 b's;
        // length() counts them the same way.
        QTest::keyClick(p.page.signOnEdit, Qt::Key_Return);
        QTest::keyClick(p.page.signOnEdit, Qt::Key_Return);
        p.type(QString(60, 'b'));
        QCOMPARE(p.page.signOnEdit->length(), 59);
        QCOMPARE(p.memo(), QStringLiteral("\n\n") + QString(55, 'b'));
        // A line break needs two characters: with one left it is refused.
        QTest::keyClick(p.page.signOnEdit, Qt::Key_Backspace);
        QTest::keyClick(p.page.signOnEdit, Qt::Key_Return);
        QCOMPARE(p.page.signOnEdit->length(), 58);
        // Typing over a selection has the selection's room.
        p.page.signOnEdit->selectAll();
        p.type(QStringLiteral("new"));
        QCOMPARE(p.memo(), QStringLiteral("new"));
    }

    void pasteIsCutAtTheLimit()
    {
        Page p(Bios().text(signonPos, std::string(50, 'a')).balanced());
        p.page.readBootSettings();
        p.page.signOnEdit->moveCursor(QTextCursor::End);
        // The room left is 9: "0123" (4), the CR LF (2) and "456" (3) fill it, and "789" is
        // dropped.
        QApplication::clipboard()->setText(QStringLiteral("0123\r\n456789"));
        p.page.signOnEdit->paste();
        QCOMPARE(p.memo(), QString(50, 'a') + QStringLiteral("0123\n456"));
        QCOMPARE(p.page.signOnEdit->length(), 59);
        // The counter follows at the next key release.
        QCOMPARE(p.page.charCountLabel->text(), QStringLiteral("50/59"));
        QTest::keyClick(p.page.signOnEdit, Qt::Key_Shift);
        QCOMPARE(p.page.charCountLabel->text(), QStringLiteral("59/59"));
    }

    void charactersWithoutAByteAreRefused()
    {
        Page p;
        p.page.readBootSettings();
        p.page.signOnEdit->moveCursor(QTextCursor::End);
        // The euro sign has no Latin-1 byte, so neither the key nor a paste holding it changes the
        // memo; the whole paste is refused, its Latin-1 part too.
        QTest::sendKeyEvent(QTest::Click, p.page.signOnEdit, Qt::Key_unknown, QStringLiteral("\u20AC"), Qt::NoModifier);
        QApplication::clipboard()->setText(QStringLiteral(" costs 5\u20AC"));
        p.page.signOnEdit->paste();
        QCOMPARE(p.memo(), QStringLiteral("Hello"));
        // Latin-1 letters are bytes of their own.
        QTest::sendKeyEvent(QTest::Click, p.page.signOnEdit, Qt::Key_unknown, QStringLiteral("\u00E9"), Qt::NoModifier);
        QApplication::clipboard()->setText(QStringLiteral("\u00A0\u00FF"));
        p.page.signOnEdit->paste();
        QTest::mouseClick(p.page.applySignOnButton, Qt::LeftButton);
        // Apply stores each as one byte, so E9, A0 and FF follow "Hello", then a zero.
        QCOMPARE(readChars(p.host.store, signonPos, 9), std::string("Hello\xE9\xA0\xFF", 8) + '\0');
    }

    // Text typed but not applied is pending until applied or given up: a read of
    // the page (a tab switch, an edit elsewhere) keeps it; typing back to the
    // image's text leaves nothing pending; reading the text drops it.
    void anEditNotAppliedStaysPendingThroughAReadOfThePage()
    {
        Page p;
        p.page.readBootSettings();
        QVERIFY(!p.page.signOnPending());
        p.page.signOnEdit->moveCursor(QTextCursor::End);
        p.type(QStringLiteral(" world"));
        QCOMPARE(p.page.charCountLabel->text(), QStringLiteral("11/59"));
        QVERIFY(p.page.signOnPending());
        p.page.readBootSettings();
        QCOMPARE(p.memo(), QStringLiteral("Hello world"));
        QCOMPARE(p.page.charCountLabel->text(), QStringLiteral("11/59"));
        QVERIFY(p.page.signOnPending());
        for (int i = 0; i < 6; ++i)
            QTest::keyClick(p.page.signOnEdit, Qt::Key_Backspace);
        QVERIFY(!p.page.signOnPending());

        p.type(QStringLiteral("!"));
        p.page.readSignOnText();
        QCOMPARE(p.memo(), QStringLiteral("Hello"));
        QCOMPARE(p.page.charCountLabel->text(), QStringLiteral("5/59"));
        QVERIFY(!p.page.signOnPending());
        // No byte changed through all of it, since nothing was applied.
        QCOMPARE(allBytes(p.host.store), loadedBytes(p.host.store));
    }

    void clickInTheMemoSeeksTheField()
    {
        Page p;
        p.page.readBootSettings();
        // Cleared so only the click's selection is left.
        p.host.previews.clear();
        QTest::mouseClick(p.page.signOnEdit->viewport(), Qt::LeftButton);
        // The click selects the whole field, signonLen bytes from signonPos, as a seek.
        QCOMPARE(p.host.previews, (std::vector<FakeHost::Selection>{{signonPos, signonLen, "seek"}}));
    }

    // ---- short images ----------------------------------------------------------

    void shortImage_data()
    {
        QTest::addColumn<int>("size");
        // The sizes bracket the positions the page reads: 0 holds none of them, and 572 is the
        // first size holding the whole memo field.
        for (int size : {0, 86, 87, 88, 95, 96, 571, 572, 573})
            QTest::newRow(qPrintable(QStringLiteral("%1 bytes").arg(size))) << size;
    }

    void shortImage()
    {
        QFETCH(int, size);
        // A full image is read first, so every control holds a value that the short image must
        // clear.
        Page p(Bios().at(bootFlagsPos, {0x22}).balanced());
        p.page.readBootSettings();  // every control shows a value

        Bytes image = Bios().at(bootFlagsPos, {0x22}).balanced();
        // Truncated, so every position at or past size is missing from the image.
        image.resize(static_cast<std::size_t>(size));
        p.host.load(image);
        p.host.previews.clear();
        p.page.readBootSettings();

        const auto expectList = [&](QComboBox* list, Pos pos) {
            // A list is usable and shows a value only when its byte lies inside, that is size >
            // pos.
            const bool inside = size > pos;
            QVERIFY2(list->isEnabled() == inside, qPrintable(list->objectName()));
            QVERIFY2((list->currentIndex() == -1) == !inside, qPrintable(list->objectName()));
        };
        expectList(p.page.displayTimeList, dispTimePos);
        expectList(p.page.tvModeList, tvModePos);
        expectList(p.page.messageColorList, msgColorPos);
        for (QCheckBox* box : {p.page.bootMessagesCheckBox, p.page.softTvCheckBox}) {
            QCOMPARE(box->isEnabled(), size > bootFlagsPos);
            // With 0x22 both boxes stay ticked while their byte is inside, and are cleared when it
            // is not.
            QCOMPARE(box->isChecked(), size > bootFlagsPos);
        }
        // The memo needs the whole field, which ends at byte 571, so 572 bytes.
        const bool memoInside = size >= 572;
        QCOMPARE(p.page.signOnTabs->isEnabled(), memoInside);
        QCOMPARE(p.memo(), memoInside ? QStringLiteral("Hello") : QString());
        QCOMPARE(p.page.charCountLabel->text(), memoInside ? QStringLiteral("5/59") : QStringLiteral("-"));
        QVERIFY(p.host.previews.empty());  // no box changed state: nothing written
        QVERIFY(p.host.recorder.shown.empty());

        // What is disabled takes no input.
        for (QComboBox* list : p.page.findChildren<QComboBox*>())
            if (!list->isEnabled())
                QTest::keyClick(list, Qt::Key_End);
        for (QCheckBox* box : p.page.findChildren<QCheckBox*>())
            if (!box->isEnabled())
                QTest::mouseClick(box, Qt::LeftButton);
        if (!memoInside)
            QTest::mouseClick(p.page.applySignOnButton, Qt::LeftButton);
        // The store still holds exactly the short image, and neither the hex window nor the
        // previews moved.
        QCOMPARE(allBytes(p.host.store), image);
        QCOMPARE(p.host.hexWindowRefreshes, 0);
        QVERIFY(p.host.previews.empty());

        // The next full image brings everything back.
        p.host.load(Bios().balanced());
        p.page.readBootSettings();
        for (QWidget* w : std::initializer_list<QWidget*>{p.page.displayTimeList, p.page.tvModeList,
                                                         p.page.messageColorList, p.page.bootMessagesCheckBox,
                                                         p.page.signOnTabs})
            QVERIFY2(w->isEnabled(), qPrintable(w->objectName()));
        QCOMPARE(p.memo(), QStringLiteral("Hello"));
    }
};

// QTEST_MAIN builds the QApplication that the widgets and clipboard need, then runs each private
// slot, with the _data slots feeding their namesakes.
QTEST_MAIN(BootTabTest)
#include "boottab_test.moc"
