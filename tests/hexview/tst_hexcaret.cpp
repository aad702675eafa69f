// The hex view widget driven as a user drives it: the caret and its moves, the
// position texts and cells, selecting with keys and mouse, and the painting.

#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <set>

#include "hexeditorfixture.h"

using namespace sorvane;
using namespace sorvane::test;

// Each slot builds its editor over the fixture's store. cleanup() runs after every slot and data
// row, destroying the editor before the store is emptied.
class TestHexCaret : public QObject, private HexEditorFixture {
    Q_OBJECT

private slots:
    void cleanup() { closeEditor(); }

    void moveCaret_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("pos");
        // An int cast to CaretOrigin: 0 counts from the start, 1 from the caret and 2 from the
        // last byte, as the row names and the calls below show.
        QTest::addColumn<int>("origin");
        QTest::addColumn<int>("expected");

        QTest::newRow("from the start") << 100 << 5 << 42 << 0 << 42;
        QTest::newRow("from the start below the start") << 100 << 5 << -3 << 0 << 0;
        QTest::newRow("from the start past the end") << 100 << 5 << 1000 << 0 << 99;
        QTest::newRow("from the caret forward") << 100 << 5 << 10 << 1 << 15;
        QTest::newRow("from the caret back past the start") << 100 << 5 << -10 << 1 << 0;
        QTest::newRow("from the last byte last byte") << 100 << 5 << 0 << 2 << 99;
        // From the last byte, 99 - 9 = 90; forward from it, 99 + 4 stops at 99.
        QTest::newRow("from the last byte back") << 100 << 5 << -9 << 2 << 90;
        QTest::newRow("from the last byte forward is clamped") << 100 << 5 << 4 << 2 << 99;
        // An offset of 2147483647 from 50 still comes out as 99.
        QTest::newRow("from the caret far past the end") << 100 << 50 << 2147483647 << 1 << 99;
        // An empty image answers -1, though caretPosition() then reports 0.
        QTest::newRow("empty image") << 0 << 0 << 3 << 0 << -1;
    }

    void moveCaret()
    {
        QFETCH(int, count);
        QFETCH(int, start);
        QFETCH(int, pos);
        QFETCH(int, origin);
        QFETCH(int, expected);

        fillImage(store_, count);
        HexEditor& editor = makeEditor();
        editor.moveCaret(start, CaretOrigin::Start);
        // The selection is made only where there are bytes, so the checks below see moveCaret drop
        // it.
        if (count > 0)
            editor.setSelection(start + 1, start);  // the caret stays at start
        QCOMPARE(editor.moveCaret(pos, static_cast<CaretOrigin>(origin)), expected);
        QCOMPARE(editor.caretPosition(), expected < 0 ? 0 : expected);
        QVERIFY(!editor.hasSelection());
        QVERIFY(!editor.isSelected(start));
    }

    void moveCaretScrollsFewestRows()
    {
        fillImage(store_, 8 * 1000);
        HexEditor& editor = makeEditor();
        const int vis = editor.visibleRows();
        // Row 7 must lie inside a view whose top is row 5, which needs at least three rows.
        QVERIFY(vis > 2);

        // 8000 bytes at 8 a row make 1000 rows. Placing row vis + 4 at the bottom gives a top of
        // vis + 4 - vis + 1 = 5.
        editor.moveCaret(8 * (vis + 4), CaretOrigin::Start);  // below the view: becomes the bottom row
        QCOMPARE(editor.topRow(), 5);
        editor.moveCaret(8 * 7, CaretOrigin::Start);  // inside the view: no scroll
        QCOMPARE(editor.topRow(), 5);
        editor.moveCaret(8 * 2 + 3, CaretOrigin::Start);  // above: becomes the top row
        QCOMPARE(editor.topRow(), 2);
        // The last byte's row, 999, goes at the bottom: the top is 1000 - vis, which is also the
        // scroll bar's maximum.
        editor.moveCaret(0, CaretOrigin::LastByte);  // the end: the last screenful
        QCOMPARE(editor.topRow(), 1000 - vis);
        QCOMPARE(editor.verticalScrollBar()->maximum(), 1000 - vis);
    }

    void positionText_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("bytesPerRow");
        QTest::addColumn<int>("pos");
        QTest::addColumn<QString>("label");

        // The digits fit the larger of the last row's start and the highest offset within a row.
        // 65536 bytes at 8 a row end on a row at 0xFFF8, so four digits give 0x00BB. 16 bytes end
        // on a row at 8, which needs one digit; 17 end on a row at 0x10, which needs two.
        QTest::newRow("64 KiB") << 65536 << 8 << 187 << "0x00BB";
        QTest::newRow("one byte") << 1 << 8 << 0 << "0x0";
        QTest::newRow("empty") << 0 << 8 << 0 << "0x0";
        QTest::newRow("last row starts at 8") << 16 << 8 << 3 << "0x3";
        QTest::newRow("last row starts at 16") << 17 << 8 << 3 << "0x03";
        // 256 a row over 256 bytes gives one row, at 0, but the offset 0xFF inside it takes two
        // digits.
        QTest::newRow("digits follow the row width") << 256 << 256 << 255 << "0xFF";
        QTest::newRow("upper case") << 4096 << 1 << 0xABC << "0xABC";
    }

    void positionText()
    {
        QFETCH(int, count);
        QFETCH(int, bytesPerRow);
        QFETCH(int, pos);
        QFETCH(QString, label);

        fillImage(store_, count);
        // Left unshown: the text needs no window.
        HexEditor editor(store_);
        editor.setBytesPerRow(bytesPerRow);
        QCOMPARE(editor.positionText(pos), label);
    }

    void cellToPosition_data()
    {
        QTest::addColumn<int>("col");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("pos");

        // 8 bytes a row: hex cells are columns 1..8, character cells 9..16.
        QTest::newRow("first hex cell") << 1 << 1 << 0;
        QTest::newRow("first char cell") << 9 << 1 << 0;
        QTest::newRow("hex cell, second row") << 3 << 2 << 10;
        QTest::newRow("char cell, second row") << 11 << 2 << 10;
        QTest::newRow("last char cell") << 16 << 3 << 23;
        // Column 0 is the gutter and gives the row's first byte; row 0 is the header and gives the
        // byte in the first row.
        QTest::newRow("gutter") << 0 << 2 << 8;
        QTest::newRow("header") << 3 << 0 << 2;
        QTest::newRow("negative cell is never a negative position") << -4 << -7 << 0;
    }

    void cellToPosition()
    {
        QFETCH(int, col);
        QFETCH(int, row);
        QFETCH(int, pos);

        fillImage(store_, 64);
        HexEditor editor(store_);
        QCOMPARE(editor.cellToPosition(col, row), pos);
    }

    void bytesPerRowRange_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("0") << 0 << false;
        QTest::newRow("1") << 1 << true;
        QTest::newRow("256") << 256 << true;
        QTest::newRow("257") << 257 << false;
        QTest::newRow("-8") << -8 << false;
    }

    void bytesPerRowRange()
    {
        QFETCH(int, value);
        QFETCH(bool, accepted);
        fillImage(store_, 1000);
        HexEditor editor(store_);
        // 12 is set first, so a refused value is seen to leave an earlier setting in place rather
        // than the default.
        editor.setBytesPerRow(12);
        if (accepted) {
            editor.setBytesPerRow(value);
            QCOMPARE(editor.bytesPerRow(), value);
        } else {
            QVERIFY_THROWS_EXCEPTION(std::out_of_range, editor.setBytesPerRow(value));
            QCOMPARE(editor.bytesPerRow(), 12);
        }
    }

    void keyboardNavigationAndSelection()
    {
        // 803 bytes make 101 rows, the last holding bytes 800 to 802.
        fillImage(store_, 8 * 100 + 3);  // a short last row
        HexEditor& editor = makeEditor();
        editor.moveCaret(10, CaretOrigin::Start);

        // Two Shift+Right presses from 10 select 10 to 12, both ends included; the counting bytes
        // read back as 0A0B0C.
        QTest::keyClick(&editor, Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClick(&editor, Qt::Key_Right, Qt::ShiftModifier);
        QVERIFY(editor.hasSelection());
        QCOMPARE(editor.selectionStart(), 10);
        QCOMPARE(editor.selectionEnd(), 12);
        QCOMPARE(editor.selectedBytesAsHex(), std::string("0A0B0C"));
        QVERIFY(editor.isSelected(10) && editor.isSelected(12) && !editor.isSelected(13));

        QTest::keyClick(&editor, Qt::Key_Left);  // a plain move drops the selection
        QVERIFY(!editor.hasSelection());
        // The caret was on 12, the selection's moving end.
        QCOMPARE(editor.caretPosition(), 11);

        QTest::keyClick(&editor, Qt::Key_End);
        QCOMPARE(editor.caretPosition(), 15);
        // From 15, Shift+Home anchors at 15 and selects the row from 8 to 15.
        QTest::keyClick(&editor, Qt::Key_Home, Qt::ShiftModifier);
        QCOMPARE(editor.selectedBytesAsHex(), std::string("08090A0B0C0D0E0F"));
        QTest::keyClick(&editor, Qt::Key_Down);
        QCOMPARE(editor.caretPosition(), 16);
        QTest::keyClick(&editor, Qt::Key_Up);
        QCOMPARE(editor.caretPosition(), 8);
        // Page moves step by the visible row count.
        QTest::keyClick(&editor, Qt::Key_PageDown);
        QCOMPARE(editor.caretPosition(), 8 + 8 * editor.visibleRows());
        QTest::keyClick(&editor, Qt::Key_PageUp);
        QCOMPARE(editor.caretPosition(), 8);

        QTest::keyClick(&editor, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(editor.caretPosition(), 802);
        QTest::keyClick(&editor, Qt::Key_End);  // the short last row ends at the image's end
        QCOMPARE(editor.caretPosition(), 802);
        // Anchored at 802 and moved to 0, the selection spans the whole image.
        QTest::keyClick(&editor, Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(editor.selectionStart(), 0);
        QCOMPARE(editor.selectionEnd(), 802);
        // Escape clears the selection but leaves the caret at 0.
        QTest::keyClick(&editor, Qt::Key_Escape);
        QVERIFY(!editor.hasSelection());
        QCOMPARE(editor.caretPosition(), 0);

        QVERIFY(!editor.charColumnActive());
        // Tab switches columns inside the editor instead of moving the focus away.
        QTest::keyClick(&editor, Qt::Key_Tab);
        QVERIFY(editor.charColumnActive());
        QVERIFY(editor.hasFocus());
        QTest::keyClick(&editor, Qt::Key_Tab);
        QVERIFY(!editor.charColumnActive());
    }

    void selectedBytesAsText()
    {
        // Four bytes, one of them NUL; with no selection, both copies come back empty.
        setBytes(store_, QByteArray("\x41\x00\xE9\x42", 4));
        HexEditor editor(store_);
        QCOMPARE(editor.selectedBytesAsText(), std::string());
        QCOMPARE(editor.selectedBytesAsHex(), std::string());
        editor.setSelection(3, 0);  // from its low end, whichever way it was made
        // The NUL stays inside the text, giving length 4; the hex copy uses two upper-case digits
        // a byte.
        QCOMPARE(editor.selectedBytesAsText(), std::string("\x41\x00\xE9\x42", 4));
        QCOMPARE(editor.selectedBytesAsHex(), std::string("4100E942"));
    }

    void mouseClickAndDrag()
    {
        fillImage(store_, 256);
        HexEditor& editor = makeEditor();
        QSignalSpy clicked(&editor, &HexEditor::clicked);
        QWidget* view = editor.viewport();

        // A click on the low digit of byte 10's hex cell: caret there, next digit is the low half.
        const QRect hex10 = editor.cellRect(10, false);
        // Two pixels right of the hex cell's centre lands on its low digit.
        QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(hex10.center().x() + 2, hex10.center().y()));
        QCOMPARE(editor.caretPosition(), 10);
        QVERIFY(!editor.charColumnActive());
        QVERIFY(editor.lowNibble());
        QVERIFY(!editor.hasSelection());
        QCOMPARE(clicked.count(), 1);

        // A drag across the character column selects, both ends included.
        const QRect from = editor.cellRect(20, true);
        const QRect to = editor.cellRect(27, true);
        QTest::mousePress(view, Qt::LeftButton, {}, from.center());
        // Built by hand so the move event carries the held left button.
        QMouseEvent move(QEvent::MouseMove, to.center(), view->mapToGlobal(to.center()), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view, &move);
        QTest::mouseRelease(view, Qt::LeftButton, {}, to.center());
        QVERIFY(editor.charColumnActive());
        QCOMPARE(editor.selectionStart(), 20);
        QCOMPARE(editor.selectionEnd(), 27);
        QCOMPARE(editor.caretPosition(), 27);
        // The whole drag adds one clicked signal, not one per event.
        QCOMPARE(clicked.count(), 2);

        // Shift+click extends from the anchor.
        QTest::mouseClick(view, Qt::LeftButton, Qt::ShiftModifier, editor.cellRect(5, false).center());
        // The drag left its anchor at 20, so a Shift+click on 5 selects 5 to 20.
        QCOMPARE(editor.selectionStart(), 5);
        QCOMPARE(editor.selectionEnd(), 20);
    }

    void cellColours()
    {
        fillImage(store_, 32);
        HexEditor editor(store_);
        const QColor window = editor.palette().color(QPalette::Active, QPalette::Base);

        // Even and odd columns, in both the hex and the character column.
        QCOMPARE(editor.cellColors(1, 1, 0).text, QColor(0, 0, 128));
        // The arguments are (column, row, byte). Colours follow the byte, so byte 1's character
        // cell at column 10 matches its hex cell at column 2.
        QCOMPARE(editor.cellColors(2, 1, 1).text, QColor(0, 0, 255));
        QCOMPARE(editor.cellColors(10, 1, 1).text, QColor(0, 0, 255));
        QCOMPARE(editor.cellColors(1, 1, 0).background, window);

        // A changed byte draws as red text on a white background.
        editor.setByteChanged(3, true);
        QCOMPARE(editor.cellColors(4, 1, 3).text, QColor(255, 0, 0));
        QCOMPARE(editor.cellColors(4, 1, 3).background, QColor(255, 255, 255));

        // The hook sees the control's own colours and has the last word.
        editor.setSelection(3, 3);
        QColor seenText;
        editor.setDrawCellHook([&](int, int, Pos, CellColors& c) {
            seenText = c.text;
            c.background = QColor(1, 2, 3);
        });
        // For a selected byte, the hook is handed the highlighted text colour, and the background
        // it sets is what comes back.
        QCOMPARE(editor.cellColors(4, 1, 3).background, QColor(1, 2, 3));
        QCOMPARE(seenText, editor.palette().color(QPalette::Active, QPalette::HighlightedText));
    }

    void paintVisitsOnlyVisibleRows()
    {
        // 256 KiB, with the caret far down so the view is scrolled.
        fillImage(store_, 256 * 1024);
        HexEditor& editor = makeEditor();
        editor.moveCaret(100000, CaretOrigin::Start);
        std::set<std::pair<int, int>> cells;
        std::set<Pos> positions;
        editor.setDrawCellHook([&](int col, int row, Pos pos, CellColors&) {
            cells.insert({col, row});
            positions.insert(pos);
            // Each cell the hook sees must agree with the position lookup.
            QCOMPARE(editor.cellToPosition(col, row), pos);
        });
        // grab() paints the widget off screen, sending every drawn cell through the hook.
        editor.grab();

        const qint64 top = editor.topRow();
        const Pos first = static_cast<Pos>(top * 8);
        QVERIFY(!positions.empty());
        QVERIFY(*positions.begin() >= first);
        // The drawn bytes lie from the top row to at most one row past the visible count, which
        // allows for a partly shown bottom row.
        QVERIFY(*positions.rbegin() < first + 8 * (editor.visibleRows() + 1));
        QVERIFY(positions.count(100000) == 1);
        // Both cells of a byte go through the hook.
        QCOMPARE(cells.size(), positions.size() * 2);
    }
};

// Creates the application and runs each private slot, data rows included.
QTEST_MAIN(TestHexCaret)
#include "tst_hexcaret.moc"
