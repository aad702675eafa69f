// The search window driven as the user drives it: "Search..." in the hex window,
// a pattern typed and Enter pressed, the hits listed and marked, each mode, and
// input that is refused.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <new>

#include "hexview/hexwindows.h"
#include "image/imageops.h"
#include "support/fakeservices.h"
#include "searchfixture.h"

using namespace sorvane;
using namespace sorvane::test;

namespace {

// Allocations larger than this fail, as they do under a memory limit.
std::size_t allocationLimit = SIZE_MAX;

}  // namespace

// Every form of new and delete goes through malloc and free together, so that no
// allocation of the libraries is freed by another form than made it.
void* operator new(std::size_t size)
{
    if (size <= allocationLimit)
        if (void* p = std::malloc(size == 0 ? 1 : size))
            return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return size <= allocationLimit ? std::malloc(size == 0 ? 1 : size) : nullptr;
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

class TestSearch : public QObject, private SearchFixture {
    Q_OBJECT

private slots:
    void cleanup() { w_.reset(); }

    void design()
    {
        Windows& w = open(64);
        QCOMPARE(w.search.windowTitle(), QString("Search"));
        QCOMPARE(w.search.size(), QSize(435, 70));
        QCOMPARE(w.search.searchModeList->count(), 3);
        QCOMPARE(w.search.searchModeList->itemText(0), QString("HEX"));
        QCOMPARE(w.search.searchModeList->itemText(1), QString("ASCII"));
        QCOMPARE(w.search.searchModeList->itemText(2), QString("INTEGER"));
        QCOMPARE(w.search.searchModeList->currentText(), QString("HEX"));
        QCOMPARE(w.search.searchButton->text(), QString("Search"));

        QCOMPARE(w.results.windowTitle(), QString("Search results"));
        QCOMPARE(w.results.hitList->selectionMode(), QAbstractItemView::ExtendedSelection);
        const QList<QAction*> items = w.results.contextMenu->actions();
        QCOMPARE(items.size(), 6);
        QCOMPARE(items[0]->text(), QString("Copy entry to clipboard"));
        QCOMPARE(items[1]->text(), QString("Copy list to clipboard"));
        QVERIFY(items[2]->isSeparator());
        QCOMPARE(items[3]->text(), QString("Remove entry"));
        QCOMPARE(items[4]->text(), QString("Remove clones"));
        QCOMPARE(items[5]->text(), QString("Clear list"));
    }

    void searchOpensBothWindowsBelowTheHexWindow()
    {
        Windows& w = open(64);
        QVERIFY(w.hex.searchAction->isEnabled());
        QVERIFY(w.results.isVisible());
        QVERIFY(w.search.isVisible());
        QTRY_COMPARE(QApplication::focusWidget(), w.search.patternEdit);
        const QRect hex = w.hex.frameGeometry();
        QCOMPARE(w.search.frameGeometry().topLeft(),
                 QPoint(hex.left() - w.search.frameGeometry().width(), hex.top() + hex.height()));
        QCOMPARE(w.results.frameGeometry().topLeft(), QPoint(hex.left(), hex.top() + hex.height()));
        QCOMPARE(w.results.frameGeometry().width(), hex.width());
        QCOMPARE(w.results.frameGeometry().bottom() + 1,
                 QGuiApplication::primaryScreen()->availableGeometry().height() - 25);
    }

    // The program makes the three windows only when the hex window is first wanted,
    // then once, wired as above: Ctrl+F opens the search, its hits are listed, and
    // Ctrl+G asks through the prompts.
    void windowsAreMadeOnFirstUse()
    {
        sorvane::test::FakeServices fake;
        ByteStore image;
        HexWindows windows(image, fake.services);
        const auto hexWindowCount = [] {
            const QWidgetList shown = QApplication::topLevelWidgets();
            return std::count_if(shown.begin(), shown.end(), [](QWidget* w) { return qobject_cast<HexWindow*>(w); });
        };
        QVERIFY(!windows.made());
        QCOMPARE(hexWindowCount(), 0);

        HexWindow& hex = windows.hexWindow();
        QCOMPARE(&windows.hexWindow(), &hex);
        QCOMPARE(hexWindowCount(), 1);
        QVERIFY(windows.made());
        SearchWindow* search = windows.searchWindow();
        ResultsWindow* results = windows.resultsWindow();
        QVERIFY(search && results);

        fillImage(image, 64, 0x20, {0xAB, 0xCD});
        hex.hexEditor->setEnabled(true);
        hex.move(500, 40);
        hex.show();
        hex.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&hex));
        hex.hexEditor->setFocus();
        QTest::keyClick(hex.hexEditor, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(search->isVisible());
        QVERIFY(results->isVisible());
        QTest::keyClicks(search->patternEdit, "ABCD");
        QTest::keyClick(search->patternEdit, Qt::Key_Return);
        QCOMPARE(results->hitPositions, (std::vector<Pos>{2, 0x20}));

        hex.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&hex));
        hex.hexEditor->setFocus();
        fake.prompts.textAnswers = {QStringLiteral("0x1F")};
        QTest::keyClick(hex.hexEditor, Qt::Key_G, Qt::ControlModifier);
        QCOMPARE(hex.hexEditor->caretPosition(), 0x1F);
        QCOMPARE(fake.messages.shown.size(), std::size_t{0});
    }

    // A hex window at the screen's left edge and low down: the search and results
    // windows stay on the screen, over the hex window's lower part where they must.
    void searchAndResultsStayOnTheScreen()
    {
        Windows& w = open(64);
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        w.hex.move(area.left(), area.bottom() - 300);
        w.search.hide();
        w.results.hide();
        w.hex.searchAction->trigger();
        QVERIFY(area.contains(w.search.frameGeometry()));
        QVERIFY(area.contains(w.results.frameGeometry()));
    }

    void hitsAt6And300()
    {
        Windows& w = open(1024, {6, 300});
        type(SearchMode::Hex, "abcd");
        QCOMPARE(w.search.patternEdit->text(), QString("ABCD"));
        QCOMPARE(entries(), QStringList({"00000006", "0000012C"}));
        QCOMPARE(w.results.hitPositions, (std::vector<Pos>{2, 6, 300}));
        QCOMPARE(marked(), (std::vector<Pos>{6, 7, 300, 301}));
        QCOMPARE(w.hex.hexEditor->caretPosition(), 6);
        QVERIFY(w.hex.isVisible());
        QTRY_COMPARE(QApplication::focusWidget(), w.hex.hexEditor);
        QVERIFY(w.messages.shown.empty());

        // A click on an entry moves the caret there and the status bar shows it; the
        // focus stays in the list's window.
        w.results.activateWindow();
        w.results.hitList->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), w.results.hitList);
        clickEntry(1);
        QCOMPARE(w.hex.hexEditor->caretPosition(), 300);
        QCOMPARE(w.hex.statusBar->currentMessage(), QString("Position: 0x12C  Byte : 171  Word : 52651"));
        QCOMPARE(QApplication::focusWidget(), w.results.hitList);
        // So does an arrow key that moves to another entry.
        QTest::keyClick(w.results.hitList, Qt::Key_Up);
        QCOMPARE(w.hex.hexEditor->caretPosition(), 6);
        QCOMPARE(w.hex.statusBar->currentMessage(), QString("Position: 0x006  Byte : 171  Word : 52651"));
    }

    void entriesTellHitsThatEditsChanged()
    {
        Windows& w = open(1024, {6, 300});
        type(SearchMode::Hex, "abcd");
        QCOMPARE(w.hex.hexEditor->caretPosition(), 6);
        const QModelIndex first = w.results.hitModel->index(0);
        QVERIFY(!w.results.hitModel->data(first, Qt::ForegroundRole).isValid());

        // Typed over in the hex view: the entry stays, greyed, and says so.
        QTest::keyClicks(w.hex.hexEditor, "00");
        QCOMPARE(w.image.readByte(6), 0x00);
        QCOMPARE(entries(), QStringList({"00000006  (changed since the search)", "0000012C"}));
        QVERIFY(w.results.hitModel->data(first, Qt::ForegroundRole).isValid());

        // The pattern's bytes again, in the other letter case of the hex digits: a hit again.
        w.hex.hexEditor->setSelection(6, 6);
        QTest::keyClicks(w.hex.hexEditor, "ab");
        QCOMPARE(entries(), QStringList({"00000006", "0000012C"}));

        // A hit cut short by the end of the image has changed too.
        w.image.assign(std::vector<std::uint8_t>(301, 0xAB));
        QCOMPARE(entries().last(), QString("0000012C  (changed since the search)"));
    }

    void firstHitAt0LeavesTheCaret()
    {
        Windows& w = open(64, {0, 40});
        w.hex.hexEditor->moveCaret(20, CaretOrigin::Start);
        type(SearchMode::Hex, "ABCD");
        QCOMPARE(entries(), QStringList({"00000000", "00000028"}));
        QCOMPARE(marked(), (std::vector<Pos>{0, 1, 40, 41}));
        QCOMPARE(w.hex.hexEditor->caretPosition(), 20);
        clickEntry(0);
        QCOMPARE(w.hex.hexEditor->caretPosition(), 0);
    }

    void noHitsLeavesTheHexWindowAlone()
    {
        Windows& w = open(64, {10});
        type(SearchMode::Hex, "ABCD");
        QCOMPARE(marked(), (std::vector<Pos>{10, 11}));
        w.hex.hide();
        w.search.activateWindow();
        QTRY_COMPARE(QApplication::focusWidget(), w.search.patternEdit);
        type(SearchMode::Hex, "EEEE");
        QVERIFY(entries().isEmpty());
        QCOMPARE(w.results.hitPositions, std::vector<Pos>{2});
        QVERIFY(marked().empty());  // the earlier hits' marks are gone
        QVERIFY(w.results.isVisible());
        QVERIFY(!w.hex.isVisible());
        QCOMPARE(QApplication::focusWidget(), w.search.patternEdit);
        // "No hits." where the list would be.
        QVERIFY(w.results.noteLabel->isVisible());
        QCOMPARE(w.results.noteLabel->text(), QString("No hits."));
        QVERIFY(!w.results.hitList->isVisible());

        // The next search with hits shows the list again.
        type(SearchMode::Hex, "ABCD");
        QVERIFY(w.results.hitList->isVisible());
        QVERIFY(!w.results.noteLabel->isVisible());
    }

    // A search without hits while the hex window shows the last search's hits: the
    // old marks are no longer drawn.
    void noHitsRepaintsTheOldHits()
    {
        Windows& w = open(64, {10});
        type(SearchMode::Hex, "ABCD");
        HexEditor* editor = w.hex.hexEditor;
        QTRY_COMPARE(editor->viewport()->grab().toImage().pixelColor(editor->cellRect(10, false).topLeft() + QPoint(1, 1)),
                     HexWindow::hitBackground());
        // What the screen shows: the viewport's last painting, not a fresh one.
        int paints = 0;
        struct PaintCounter : QObject {
            int& count;
            explicit PaintCounter(int& c) : count(c) {}
            bool eventFilter(QObject*, QEvent* event) override
            {
                count += event->type() == QEvent::Paint;
                return false;
            }
        } counter(paints);
        editor->viewport()->installEventFilter(&counter);
        type(SearchMode::Hex, "EEEE");
        QTRY_VERIFY(paints > 0);
        QVERIFY(!w.hex.isHitMarked(10));
    }

    // 10 MiB of zeros and one more byte searched for 00: the list stops at its cap
    // and says so.
    void hitsBeyondTheCapAreNotListed()
    {
        Windows& w = open(16);
        w.image.assign(std::vector<std::uint8_t>(maxListedHits + 1, 0));
        type(SearchMode::Hex, "00");
        QVERIFY(w.messages.shown.empty());
        QCOMPARE(static_cast<std::size_t>(w.results.hitModel->rowCount()), maxListedHits);
        QVERIFY(w.hex.isHitMarked(static_cast<Pos>(maxListedHits - 1)));
        QVERIFY(!w.hex.isHitMarked(static_cast<Pos>(maxListedHits)));
        QVERIFY(w.results.noteLabel->isVisible());
        QCOMPARE(w.results.noteLabel->text(), QString("Only the first 10000000 hits are listed."));
        QCOMPARE(w.results.windowTitle(), QString("Search results: 10000000 hits, more not listed"));
        QVERIFY(w.results.hitList->isVisible());
    }

    // Out of memory the search says how much its list would need, and the last
    // list stays as it was.
    void tooLittleMemoryForTheListIsSaidInWords()
    {
        Windows& w = open(Pos{4} << 20, {10});  // counting bytes: 00 every 256 bytes
        type(SearchMode::Hex, "ABCD");
        const QStringList before = entries();
        QCOMPARE(before.size(), 1);
        w.search.patternEdit->setText(QStringLiteral("00"));
        allocationLimit = 32 * 1024;
        w.search.search();
        allocationLimit = SIZE_MAX;
        QCOMPARE(w.messages.shown, std::vector<std::string>{
            "Not enough memory to list the hits of this search: its 16384 hits need about 384 KiB. The last list "
            "stays. Search for a longer pattern, or close other programs."});
        QCOMPARE(entries(), before);
    }

    // A new image: the hits listed for the last one go, entries and marks.
    void aNewImageForgetsTheHits()
    {
        Windows& w = open(64, {10});
        type(SearchMode::Hex, "EEEE");
        type(SearchMode::Hex, "ABCD");
        fillImage(w.image, 32);
        w.hex.showNewImage();
        QVERIFY(entries().isEmpty());
        QVERIFY(w.results.hitPositions.empty());
        QVERIFY(marked().empty());
        QVERIFY(!w.results.noteLabel->isVisible());
    }

    void modes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("found");
        QTest::addColumn<QString>("shown");  // the pattern edit's text after the search

        // The image holds "Sorvane" at 100, "SORVANE" at 150, 2C 01 (300) at 10 and 1F at 31.
        QTest::newRow("ascii") << int(SearchMode::Ascii) << "Sorvane" << QStringList{"00000064"} << "Sorvane";
        QTest::newRow("ascii is case-sensitive") << int(SearchMode::Ascii) << "sorvane" << QStringList{} << "sorvane";
        QTest::newRow("integer, two bytes") << int(SearchMode::Integer) << "300" << QStringList{"0000000A"} << "300";
        QTest::newRow("integer, one byte") << int(SearchMode::Integer) << "031" << QStringList{"0000001F"} << "031";
        QTest::newRow("hex, one digit") << int(SearchMode::Hex) << "c" << QStringList{"0000000C"} << "0C";
        QTest::newRow("hex with spaces") << int(SearchMode::Hex) << "2c  01 " << QStringList{"0000000A"} << "2C 01";
    }

    void modes()
    {
        QFETCH(int, mode);
        QFETCH(QString, typed);
        QFETCH(QStringList, found);
        QFETCH(QString, shown);
        Windows& w = open(200, {10}, {0x2C, 0x01});
        writeChars(w.image, "Sorvane", 100);
        writeChars(w.image, "SORVANE", 150);
        QVERIFY(w.search.matchCaseCheckBox->isChecked());
        type(static_cast<SearchMode>(mode), typed);
        QVERIFY(w.messages.shown.empty());
        QCOMPARE(entries(), found);
        QCOMPARE(w.search.patternEdit->text(), shown);
    }

    // "Match case" unticked: the letters of a text match either case, other bytes
    // as they are; the box means nothing for hex digits and is disabled there.
    void matchCaseOff()
    {
        Windows& w = open(200);
        writeChars(w.image, "XGI xgi XgI [{ XG", 100);
        QVERIFY(!w.search.matchCaseCheckBox->isEnabled());  // HEX at first
        w.search.searchModeList->setCurrentIndex(int(SearchMode::Ascii));
        QVERIFY(w.search.matchCaseCheckBox->isEnabled());
        QTest::mouseClick(w.search.matchCaseCheckBox, Qt::LeftButton);
        QVERIFY(!w.search.matchCaseCheckBox->isChecked());

        type(SearchMode::Ascii, "xGi");
        QCOMPARE(entries(), QStringList({"00000064", "00000068", "0000006C"}));
        // [ is 32 below {, as X is below x, but neither is a letter.
        type(SearchMode::Ascii, "[");
        QCOMPARE(entries(), QStringList({"0000005B", "00000070"}));
        // 58 is the byte of X, not the letter: x (78) is not a hit.
        type(SearchMode::Hex, "58");
        QVERIFY(!w.search.matchCaseCheckBox->isEnabled());
        QCOMPARE(entries(), QStringList({"00000058", "00000064", "0000006C", "00000073"}));
    }

    void refusedInputChangesNothing_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");

        QTest::newRow("hex, not a digit") << int(SearchMode::Hex) << "12 3G" << notHex;
        QTest::newRow("hex, empty") << int(SearchMode::Hex) << "" << notHex;
        QTest::newRow("integer, sign") << int(SearchMode::Integer) << "-1"
                                       << "Error: Not valid INTEGER String for searching.";
        QTest::newRow("integer, too large") << int(SearchMode::Integer) << "2147483648"
                                            << "Error: Not an Integer value!";
        QTest::newRow("integer, 30 digits") << int(SearchMode::Integer) << "123456789012345678901234567890"
                                            << "Error: Not an Integer value!";
        QTest::newRow("ascii, no one-byte code")
            << int(SearchMode::Ascii) << QString::fromUtf8("\xE2\x82\xAC")
            << QString::fromUtf8("Error: Not valid ASCII String for searching. \"\xE2\x82\xAC\" has no one-byte code.");
        QTest::newRow("ascii, empty: nothing at all") << int(SearchMode::Ascii) << "" << QString();
    }

    void refusedInputChangesNothing()
    {
        QFETCH(int, mode);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        Windows& w = open(64, {6, 30});
        type(SearchMode::Hex, "abcd");
        const std::vector<Pos> marks = marked();

        type(static_cast<SearchMode>(mode), typed);
        if (message.isEmpty())
            QVERIFY(w.messages.shown.empty());
        else
            QCOMPARE(w.messages.shown, std::vector<std::string>{message.toStdString()});
        QCOMPARE(w.search.patternEdit->text(), typed);
        QCOMPARE(entries(), QStringList({"00000006", "0000001E"}));
        QCOMPARE(w.results.hitPositions, (std::vector<Pos>{2, 6, 30}));
        QCOMPARE(marked(), marks);
    }

    void searchButtonSearchesToo()
    {
        Windows& w = open(64, {6});
        QTest::keyClicks(w.search.patternEdit, "ABCD");
        QTest::mouseClick(w.search.searchButton, Qt::LeftButton);
        QCOMPARE(entries(), QStringList({"00000006"}));
    }
};

QTEST_MAIN(TestSearch)
#include "tst_search.moc"
