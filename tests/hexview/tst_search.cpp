// The search window and the results window driven as the user drives them:
// "Search..." in the hex window, a pattern typed and Enter pressed, clicks on the
// entries and the commands of the list's menu.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QScreen>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

#include <algorithm>
#include <memory>
#include <random>

#include "fakes.h"
#include "hexview/hexwindow.h"
#include "hexview/hexwindows.h"
#include "hexview/hitlistmodel.h"
#include "hexview/resultswindow.h"
#include "hexview/searchwindow.h"
#include "image/imageops.h"
#include "support/fakeservices.h"

using namespace sorvane;
using sorvane::test::fillImage;
using sorvane::test::RecordingClipboard;
using sorvane::test::RecordingMessages;

namespace {

// The windows as start-up makes them: hex window, search window, results window.
struct Windows {
    ByteStore image;
    RecordingMessages messages;
    RecordingClipboard clipboard;
    HexWindow hex{image, clipboard, messages};
    SearchWindow search{image, hex, messages};
    ResultsWindow results{hex, clipboard, messages};
    Windows() { search.attachResultsWindow(results); }
};

const QString notHex = "Error: Not valid HEX String for searching.";

}  // namespace

class TestSearch : public QObject {
    Q_OBJECT

    std::unique_ptr<Windows> w_;

    // An image of n counting bytes with AB CD written at each of `at`, the hex
    // window shown, and "Search..." chosen in it.
    Windows& open(Pos n, std::initializer_list<Pos> at = {}, std::vector<std::uint8_t> pattern = {0xAB, 0xCD})
    {
        w_ = std::make_unique<Windows>();
        fillImage(w_->image, n);
        for (Pos p : at)
            for (std::size_t i = 0; i < pattern.size(); ++i)
                w_->image.writeByte(p + static_cast<Pos>(i), pattern[i]);
        w_->hex.hexEditor->setEnabled(true);
        w_->hex.move(500, 40);
        w_->hex.show();
        if (!QTest::qWaitForWindowExposed(&w_->hex))
            qWarning("hex window not exposed");
        w_->hex.searchAction->trigger();
        return *w_;
    }

    void type(SearchMode mode, const QString& text)
    {
        w_->search.searchModeList->setCurrentIndex(static_cast<int>(mode));
        w_->search.patternEdit->clear();
        // QTest types Latin-1 only; anything else arrives as a paste would.
        const bool latin1 = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() <= 0xFF; });
        if (latin1)
            QTest::keyClicks(w_->search.patternEdit, text);
        else
            w_->search.patternEdit->insert(text);
        QTest::keyClick(w_->search.patternEdit, Qt::Key_Return);
    }

    QStringList entries() const
    {
        QStringList texts;
        const HitListModel* model = w_->results.hitModel;
        for (int row = 0; row < model->rowCount(); ++row)
            texts << model->data(model->index(row)).toString();
        return texts;
    }

    std::vector<Pos> marked() const
    {
        std::vector<Pos> positions;
        for (Pos p = 0; p < w_->image.byteCount(); ++p)
            if (w_->hex.isHitMarked(p))
                positions.push_back(p);
        return positions;
    }

    // The rows of the selected entries, and the entry with the focus.
    std::pair<QList<int>, int> selectedEntry() const
    {
        QList<int> rows;
        for (const QModelIndex& index : w_->results.hitList->selectionModel()->selectedIndexes())
            rows << index.row();
        return {rows, w_->results.hitList->currentIndex().row()};
    }

    void clickEntry(int row, Qt::KeyboardModifiers modifiers = {})
    {
        QListView* list = w_->results.hitList;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, list->visualRect(list->model()->index(row, 0)).center());
    }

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

    void removeEntryClearsAllBytesOfItsHit()
    {
        Windows& w = open(64, {10, 20, 30}, {0xDE, 0xAD, 0xBE, 0xEF});
        type(SearchMode::Hex, "DEADBEEF");
        QCOMPARE(entries(), QStringList({"0000000A", "00000014", "0000001E"}));
        clickEntry(1);
        w.results.removeSelectedAction->trigger();
        QCOMPARE(entries(), QStringList({"0000000A", "0000001E"}));
        QCOMPARE(marked(), (std::vector<Pos>{10, 11, 12, 13, 30, 31, 32, 33}));

        // Several at once: the first and the last.
        clickEntry(0);
        clickEntry(1, Qt::ControlModifier);
        w.results.removeSelectedAction->trigger();
        QVERIFY(entries().isEmpty());
        QVERIFY(marked().empty());
    }

    void removeClones()
    {
        Windows& w = open(400, {6, 300});
        type(SearchMode::Hex, "ABCD");
        w.results.removeDuplicatesAction->trigger();  // one search never lists a hit twice
        QCOMPARE(entries(), QStringList({"00000006", "0000012C"}));

        w.results.hitPositions = {2, 6, 300, 6, 8, 300};
        w.results.addHits();
        w.results.removeDuplicatesAction->trigger();
        QCOMPARE(entries(), QStringList({"00000006", "0000012C", "00000008"}));
        QCOMPARE(marked(), (std::vector<Pos>{6, 7, 8, 9, 300, 301}));  // marks are not touched
    }

    void copyCommands()
    {
        Windows& w = open(400, {6, 300});
        type(SearchMode::Hex, "ABCD");
        w.results.copySelectedAction->trigger();  // nothing selected
        clickEntry(1);
        w.results.copySelectedAction->trigger();
        clickEntry(0, Qt::ControlModifier);  // selected second, still copied in list order
        w.results.copySelectedAction->trigger();
        w.results.hitList->clearSelection();
        w.results.copyAllAction->trigger();
        QCOMPARE(w.clipboard.texts,
                 (std::vector<QString>{"", "000012C\r\n", "0000006\r\n000012C\r\n", "0000006\r\n000012C\r\n"}));

        w.results.clearListAction->trigger();
        w.results.copyAllAction->trigger();
        QCOMPARE(w.clipboard.texts.back(), QString());
    }

    void clearList()
    {
        Windows& w = open(400, {6, 300});
        type(SearchMode::Hex, "ABCD");
        w.results.clearListAction->trigger();
        QVERIFY(entries().isEmpty());
        QCOMPARE(w.hex.hitMarks().size(), 400);
        QVERIFY(marked().empty());
        QCOMPARE(w.results.hitPositions, (std::vector<Pos>{2, 6, 300}));
    }

    // The caption counts the entries: after each search, and as entries go.
    void captionCountsTheHits()
    {
        Windows& w = open(400, {6, 40, 300});
        type(SearchMode::Hex, "ABCD");
        QCOMPARE(w.results.windowTitle(), QString("Search results: 3 hits"));
        clickEntry(1);
        w.results.removeSelectedAction->trigger();
        QCOMPARE(w.results.windowTitle(), QString("Search results: 2 hits"));
        type(SearchMode::Hex, "ABCD0202");
        QCOMPARE(w.results.windowTitle(), QString("Search results: 0 hits"));
        writeChars(w.image, "XGI", 100);
        type(SearchMode::Ascii, "XGI");
        QCOMPARE(w.results.windowTitle(), QString("Search results: 1 hit"));
        w.results.clearListAction->trigger();
        QCOMPARE(w.results.windowTitle(), QString("Search results: 0 hits"));
        // A new image has had no search.
        w.hex.showNewImage();
        QCOMPARE(w.results.windowTitle(), QString("Search results"));
    }

    // F3 and Shift+F3 from the hex view, the results list and the search window:
    // the caret to the hit after / before it, that entry selected, a word in the
    // status bar when it wraps round; the bytes stay as they are.
    void findNextAndPrevious()
    {
        Windows& w = open(400, {6, 40, 300});
        const std::vector<std::uint8_t> before = sorvane::test::contents(w.image);
        HexEditor* editor = w.hex.hexEditor;
        type(SearchMode::Hex, "ABCD");
        QTRY_COMPARE(QApplication::focusWidget(), editor);
        QVERIFY(w.hex.findNextAction->isEnabled());
        QCOMPARE(editor->caretPosition(), 6);

        struct Step {
            Qt::KeyboardModifiers modifiers;
            Pos caret;
            int row;
            QString note;
        };
        const auto press = [&](QWidget* where, const Step& step) {
            QTest::keyClick(where, Qt::Key_F3, step.modifiers);
            QCOMPARE(editor->caretPosition(), step.caret);
            QCOMPARE(selectedEntry(), std::make_pair(QList<int>{step.row}, step.row));
            QVERIFY(w.hex.statusBar->currentMessage().startsWith("Position: " + editor->positionText(step.caret) + "  "));
            QCOMPARE(w.hex.searchNoteLabel->text(), step.note);
        };
        press(editor, {Qt::NoModifier, 40, 1, ""});
        press(editor, {Qt::NoModifier, 300, 2, ""});
        press(editor, {Qt::NoModifier, 6, 0, "Search wrapped to the start."});
        press(editor, {Qt::ShiftModifier, 300, 2, "Search wrapped to the end."});
        press(editor, {Qt::ShiftModifier, 40, 1, ""});
        QCOMPARE(QApplication::focusWidget(), editor);

        // From the results list, which keeps the keyboard.
        w.results.activateWindow();
        w.results.hitList->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), w.results.hitList);
        press(w.results.hitList, {Qt::NoModifier, 300, 2, ""});
        QCOMPARE(QApplication::focusWidget(), w.results.hitList);
        // From the search window.
        w.search.activateWindow();
        w.search.patternEdit->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), w.search.patternEdit);
        press(w.search.patternEdit, {Qt::NoModifier, 6, 0, "Search wrapped to the start."});
        QCOMPARE(w.search.patternEdit->text(), QString("ABCD"));
        // The word goes after a few seconds, so the word's value shows again in a narrow window.
        QTRY_COMPARE_WITH_TIMEOUT(w.hex.searchNoteLabel->text(), QString(), 5000);
        press(w.search.patternEdit, {Qt::NoModifier, 40, 1, ""});
        press(w.search.patternEdit, {Qt::NoModifier, 300, 2, ""});
        press(w.search.patternEdit, {Qt::NoModifier, 6, 0, "Search wrapped to the start."});

        // The word goes once the caret moves on.
        w.hex.activateWindow();
        editor->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), editor);
        QTest::keyClick(editor, Qt::Key_Right);
        QCOMPARE(w.hex.searchNoteLabel->text(), QString());
        // From a hit's middle, Find Previous goes to its start.
        press(editor, {Qt::ShiftModifier, 6, 0, ""});
        QCOMPARE(sorvane::test::contents(w.image), before);
    }

    // Without entries the keys do nothing; the caret stays.
    void findNextWithoutHits()
    {
        Windows& w = open(64, {10});
        HexEditor* editor = w.hex.hexEditor;
        QVERIFY(!w.hex.findNextAction->isEnabled());
        QVERIFY(!w.hex.findPreviousAction->isEnabled());
        type(SearchMode::Hex, "ABCD");
        QVERIFY(w.hex.findNextAction->isEnabled());
        w.results.clearListAction->trigger();
        QVERIFY(!w.hex.findNextAction->isEnabled());
        w.hex.activateWindow();
        editor->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), editor);
        editor->moveCaret(20, CaretOrigin::Start);
        QTest::keyClick(editor, Qt::Key_F3);
        QTest::keyClick(editor, Qt::Key_F3, Qt::ShiftModifier);
        QCOMPARE(editor->caretPosition(), 20);
        QCOMPARE(w.hex.searchNoteLabel->text(), QString());
    }

    // A one-byte pattern in a megabyte of 0 and 1 bytes: about half a million entries.
    void halfAMillionHits()
    {
        Windows& w = open(16);
        std::vector<std::uint8_t> bytes(1 << 20);
        std::mt19937 random(7);
        for (auto& b : bytes)
            b = static_cast<std::uint8_t>(random() & 1);
        w.image.assign(bytes);
        type(SearchMode::Hex, "01");
        const auto ones = static_cast<int>(std::count(bytes.begin(), bytes.end(), 1));
        QCOMPARE(w.results.hitModel->rowCount(), ones);
        QCOMPARE(static_cast<int>(marked().size()), ones);
        const auto lastOne = static_cast<std::uint32_t>(bytes.rend() - std::find(bytes.rbegin(), bytes.rend(), 1) - 1);
        QCOMPARE(w.results.hitModel->data(w.results.hitModel->index(ones - 1)).toString(),
                 QString::fromStdString(toHex(lastOne, 8)));

        w.results.hitList->selectAll();
        w.results.copySelectedAction->trigger();
        QCOMPARE(w.clipboard.texts.back().size(), qsizetype{ones} * 9);
        w.results.removeSelectedAction->trigger();
        QCOMPARE(w.results.hitModel->rowCount(), 0);
        QVERIFY(marked().empty());
    }
};

QTEST_MAIN(TestSearch)
#include "tst_search.moc"
