// The hex view widget driven as a user drives it: keys and mouse on the real
// widget, then the bytes and marks read back from the working image.

#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <set>

#include "fakes.h"
#include "hexview/hexeditor.h"

using namespace sorvane;
using sorvane::test::contents;
using sorvane::test::fillImage;

namespace {

QByteArray bytesOf(const ByteStore& store)
{
    return {reinterpret_cast<const char*>(store.bytes().data()), static_cast<qsizetype>(store.bytes().size())};
}

void setBytes(ByteStore& store, const QByteArray& bytes)
{
    store.assign(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

// Types each character as a key with that text, the way a keyboard layout delivers it.
void typeText(QWidget* widget, const QString& text)
{
    for (const QChar ch : text) {
        const auto key = ch.unicode() < 128 ? Qt::Key(ch.toUpper().unicode()) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, widget, key, QString(ch), Qt::NoModifier);
    }
}

}  // namespace

class TestHexEditor : public QObject {
    Q_OBJECT

    ByteStore store_;
    std::unique_ptr<HexEditor> editor_;

    // A shown, enabled editor of 400 x 300 pixels over store_.
    HexEditor& makeEditor()
    {
        editor_ = std::make_unique<HexEditor>(store_);
        editor_->resize(400, 300);
        editor_->setEnabled(true);
        editor_->show();
        editor_->setFocus();
        if (!QTest::qWaitForWindowExposed(editor_.get()))
            qWarning("editor window not exposed");
        return *editor_;
    }

    // The editor with each edit made one step of the history, as the program does.
    HexEditor& makeEditorWithHistory()
    {
        HexEditor& editor = makeEditor();
        connect(&editor, &HexEditor::changed, this, [this] { store_.commitStep(editor_->lastEditJoin()); });
        return editor;
    }

    // Caret and selection stand inside what the image holds.
    void checkInsideTheImage(const HexEditor& editor)
    {
        const Pos n = store_.byteCount();
        QVERIFY(editor.caretPosition() >= 0);
        QVERIFY(editor.caretPosition() <= (store_.insertMode() ? n : std::max<Pos>(0, n - 1)));
        if (editor.hasSelection()) {
            QVERIFY(editor.selectionStart() >= 0);
            QVERIFY(editor.selectionEnd() < n);
        }
    }

private slots:
    void cleanup()
    {
        editor_.reset();
        store_.setInsertMode(false);
        store_.assign({});
    }

    void typing_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<int>("caret");
        QTest::addColumn<bool>("charColumn");
        QTest::addColumn<bool>("insert");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<QList<int>>("marks");
        QTest::addColumn<int>("caretAfter");
        QTest::addColumn<int>("changes");

        const QByteArray four = QByteArray::fromHex("00112233");
        QTest::newRow("hex: two digits fill a byte, then advance")
            << four << 1 << false << false << "A5" << QByteArray::fromHex("00A52233") << QList<int>{1} << 2 << 2;
        QTest::newRow("hex: one digit sets the high half only")
            << four << 0 << false << false << "7" << QByteArray::fromHex("70112233") << QList<int>{0} << 0 << 1;
        QTest::newRow("hex: lower case digits")
            << four << 2 << false << false << "bcde" << QByteArray::fromHex("0011BCDE") << QList<int>{2, 3} << 3 << 4;
        QTest::newRow("hex: typing past the last byte stays on it")
            << four << 3 << false << false << "12EF" << QByteArray::fromHex("001122EF") << QList<int>{3} << 3 << 4;
        QTest::newRow("hex: a non-hex key changes nothing")
            << four << 1 << false << false << "g! " << four << QList<int>{} << 1 << 0;
        QTest::newRow("char: each character overwrites a byte")
            << four << 1 << true << false << "AB" << QByteArray::fromHex("00414233") << QList<int>{1, 2} << 3 << 2;
        QTest::newRow("char: Latin-1 letter keeps its code")
            << four << 0 << true << false << QString(QChar(0xE9)) << QByteArray::fromHex("E9112233") << QList<int>{0}
            << 1 << 1;
        QTest::newRow("char: a character without a one-byte code is refused")
            << four << 0 << true << false << QString(QChar(0x20AC)) << four << QList<int>{} << 0 << 0;
        QTest::newRow("insert hex: a new byte before the caret")
            << four << 1 << false << true << "12" << QByteArray::fromHex("0012112233") << QList<int>{} << 2 << 2;
        QTest::newRow("insert hex: one digit inserts its high half")
            << four << 0 << false << true << "C" << QByteArray::fromHex("C000112233") << QList<int>{} << 0 << 1;
        QTest::newRow("insert char: bytes go in before the caret")
            << four << 2 << true << true << "xy" << QByteArray::fromHex("001178792233") << QList<int>{} << 4 << 2;
        QTest::newRow("insert char: into an empty image")
            << QByteArray() << 0 << true << true << "Q" << QByteArray("Q") << QList<int>{} << 1 << 1;
    }

    void typing()
    {
        QFETCH(QByteArray, before);
        QFETCH(int, caret);
        QFETCH(bool, charColumn);
        QFETCH(bool, insert);
        QFETCH(QString, keys);
        QFETCH(QByteArray, after);
        QFETCH(QList<int>, marks);
        QFETCH(int, caretAfter);
        QFETCH(int, changes);

        setBytes(store_, before);
        HexEditor& editor = makeEditor();
        editor.moveCaret(caret, CaretOrigin::Start);
        editor.setCharColumnActive(charColumn);
        if (insert)
            QTest::keyClick(&editor, Qt::Key_Insert);
        QCOMPARE(store_.insertMode(), insert);

        // The key-press signal comes before the byte changes.
        QList<QByteArray> seenAtKeyPress;
        connect(&editor, &HexEditor::keyPressed, this, [&] { seenAtKeyPress.append(bytesOf(store_)); });
        QSignalSpy changed(&editor, &HexEditor::changed);

        typeText(&editor, keys);

        QCOMPARE(bytesOf(store_), after);
        QCOMPARE(changed.count(), changes);
        QCOMPARE(seenAtKeyPress.size(), keys.size());
        QCOMPARE(seenAtKeyPress.front(), before);
        QCOMPARE(editor.caretPosition(), caretAfter);
        if (insert)
            QTest::keyClick(&editor, Qt::Key_Insert);  // marks are only reported in overwrite mode
        QList<int> marked;
        for (Pos p = 0; p < store_.byteCount(); ++p)
            if (store_.isByteChanged(p))
                marked.append(p);
        QCOMPARE(marked, marks);
    }

    void removing_data()
    {
        QTest::addColumn<bool>("insert");
        QTest::addColumn<int>("caret");
        QTest::addColumn<int>("selectTo");  // -1: no selection
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<int>("caretAfter");

        const int none = Qt::NoModifier;
        QTest::newRow("insert mode: Delete removes the caret's byte")
            << true << 1 << -1 << int(Qt::Key_Delete) << none << QByteArray::fromHex("00223344") << 1;
        QTest::newRow("insert mode: Backspace removes the byte before")
            << true << 1 << -1 << int(Qt::Key_Backspace) << none << QByteArray::fromHex("11223344") << 0;
        QTest::newRow("insert mode: Backspace at the start removes nothing")
            << true << 0 << -1 << int(Qt::Key_Backspace) << none << QByteArray::fromHex("0011223344") << 0;
        QTest::newRow("insert mode: Delete removes the selection")
            << true << 1 << 3 << int(Qt::Key_Delete) << none << QByteArray::fromHex("0044") << 1;
        QTest::newRow("insert mode: Delete on the last byte leaves the caret where typing appends")
            << true << 4 << -1 << int(Qt::Key_Delete) << none << QByteArray::fromHex("00112233") << 4;
        QTest::newRow("overwrite mode: Delete does nothing")
            << false << 1 << -1 << int(Qt::Key_Delete) << none << QByteArray::fromHex("0011223344") << 1;
        QTest::newRow("overwrite mode: Ctrl+Delete removes the caret's byte")
            << false << 2 << -1 << int(Qt::Key_Delete) << int(Qt::ControlModifier) << QByteArray::fromHex("00113344")
            << 2;
    }

    void removing()
    {
        QFETCH(bool, insert);
        QFETCH(int, caret);
        QFETCH(int, selectTo);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QByteArray, after);
        QFETCH(int, caretAfter);

        const QByteArray before = QByteArray::fromHex("0011223344");
        setBytes(store_, before);
        HexEditor& editor = makeEditor();
        store_.setInsertMode(insert);
        editor.moveCaret(caret, CaretOrigin::Start);
        if (selectTo >= 0)
            editor.setSelection(caret, selectTo);
        QSignalSpy changed(&editor, &HexEditor::changed);

        QTest::keyClick(&editor, Qt::Key(key), Qt::KeyboardModifiers(modifiers));

        QCOMPARE(bytesOf(store_), after);
        QCOMPARE(editor.caretPosition(), caretAfter);
        QCOMPARE(changed.count(), after == before ? 0 : 1);
        QVERIFY(!editor.hasSelection() || after == before);
    }

    void disabledEditorTakesNoInput()
    {
        setBytes(store_, QByteArray::fromHex("0011"));
        HexEditor& editor = makeEditor();
        editor.setEnabled(false);
        typeText(&editor, "FF");
        QTest::keyClick(&editor, Qt::Key_Insert);
        QCOMPARE(bytesOf(store_), QByteArray::fromHex("0011"));
        QVERIFY(!store_.insertMode());
    }

    void marksSurviveInsertTypingAndRemoval()
    {
        // The file as loaded, and an earlier pick at position 3.
        store_.load({0x00, 0x11, 0x22, 0x33, 0x44});
        store_.writeByte(3, 0x99);
        store_.refreshChangedMarks();
        HexEditor& editor = makeEditor();

        editor.moveCaret(1, CaretOrigin::Start);
        QTest::keyClick(&editor, Qt::Key_Insert);
        typeText(&editor, "A");
        QTest::keyClick(&editor, Qt::Key_Backspace);
        QTest::keyClick(&editor, Qt::Key_Insert);
        // The digit went into a new byte at 1; Backspace took the byte before it.
        QCOMPARE(bytesOf(store_), QByteArray::fromHex("A011229944"));
        QVERIFY(editor.isByteChanged(0));
        QVERIFY(!editor.isByteChanged(1));
        QVERIFY(editor.isByteChanged(3));
        QCOMPARE(editor.cellColors(4, 1, 3).text, HexEditor::changedTextColor());

        // Ctrl+Delete at 0 shifts every byte: each one that now differs is marked.
        editor.moveCaret(0, CaretOrigin::Start);
        QTest::keyClick(&editor, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(bytesOf(store_), QByteArray::fromHex("11229944"));
        for (Pos p = 0; p < 4; ++p)
            QVERIFY(editor.isByteChanged(p));
    }

    void insertModeAppendsAtTheEnd()
    {
        setBytes(store_, QByteArray::fromHex("0011"));
        HexEditor& editor = makeEditor();
        QTest::keyClick(&editor, Qt::Key_Insert);
        QTest::keyClick(&editor, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(editor.caretPosition(), 2);  // one past the last byte
        typeText(&editor, "AB");
        QCOMPARE(bytesOf(store_), QByteArray::fromHex("0011AB"));
        QCOMPARE(editor.caretPosition(), 3);
        QTest::keyClick(&editor, Qt::Key_Tab);
        typeText(&editor, "z");
        QCOMPARE(bytesOf(store_), QByteArray::fromHex("0011AB7A"));
        // Nothing to delete at the append position; Shift+Left selects bytes only.
        QTest::keyClick(&editor, Qt::Key_Delete);
        QCOMPARE(bytesOf(store_), QByteArray::fromHex("0011AB7A"));
        QTest::keyClick(&editor, Qt::Key_Left, Qt::ShiftModifier);
        QCOMPARE(QByteArray::fromStdString(editor.selectedBytesAsHex()), QByteArray("7A"));
        // Leaving insert mode brings the caret back onto the last byte.
        QTest::keyClick(&editor, Qt::Key_Right);
        QTest::keyClick(&editor, Qt::Key_Insert);
        QCOMPARE(editor.caretPosition(), 3);
        QTest::keyClick(&editor, Qt::Key_Right);
        QCOMPARE(editor.caretPosition(), 3);
    }

    void insertModeHidesMarks()
    {
        setBytes(store_, QByteArray::fromHex("0011"));
        HexEditor& editor = makeEditor();
        typeText(&editor, "AB");
        QVERIFY(editor.isByteChanged(0));
        QTest::keyClick(&editor, Qt::Key_Insert);
        QVERIFY(store_.insertMode());
        QVERIFY(!editor.isByteChanged(0));
        QCOMPARE(editor.cellColors(1, 1, 0).text, HexEditor::evenColumnColor());
    }

    void moveCaret_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("pos");
        QTest::addColumn<int>("origin");
        QTest::addColumn<int>("expected");

        QTest::newRow("from the start") << 100 << 5 << 42 << 0 << 42;
        QTest::newRow("from the start below the start") << 100 << 5 << -3 << 0 << 0;
        QTest::newRow("from the start past the end") << 100 << 5 << 1000 << 0 << 99;
        QTest::newRow("from the caret forward") << 100 << 5 << 10 << 1 << 15;
        QTest::newRow("from the caret back past the start") << 100 << 5 << -10 << 1 << 0;
        QTest::newRow("from the last byte last byte") << 100 << 5 << 0 << 2 << 99;
        QTest::newRow("from the last byte back") << 100 << 5 << -9 << 2 << 90;
        QTest::newRow("from the last byte forward is clamped") << 100 << 5 << 4 << 2 << 99;
        QTest::newRow("from the caret far past the end") << 100 << 50 << 2147483647 << 1 << 99;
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
        QVERIFY(vis > 2);

        editor.moveCaret(8 * (vis + 4), CaretOrigin::Start);  // below the view: becomes the bottom row
        QCOMPARE(editor.topRow(), 5);
        editor.moveCaret(8 * 7, CaretOrigin::Start);  // inside the view: no scroll
        QCOMPARE(editor.topRow(), 5);
        editor.moveCaret(8 * 2 + 3, CaretOrigin::Start);  // above: becomes the top row
        QCOMPARE(editor.topRow(), 2);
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

        QTest::newRow("64 KiB") << 65536 << 8 << 187 << "0x00BB";
        QTest::newRow("one byte") << 1 << 8 << 0 << "0x0";
        QTest::newRow("empty") << 0 << 8 << 0 << "0x0";
        QTest::newRow("last row starts at 8") << 16 << 8 << 3 << "0x3";
        QTest::newRow("last row starts at 16") << 17 << 8 << 3 << "0x03";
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
        fillImage(store_, 8 * 100 + 3);  // a short last row
        HexEditor& editor = makeEditor();
        editor.moveCaret(10, CaretOrigin::Start);

        QTest::keyClick(&editor, Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClick(&editor, Qt::Key_Right, Qt::ShiftModifier);
        QVERIFY(editor.hasSelection());
        QCOMPARE(editor.selectionStart(), 10);
        QCOMPARE(editor.selectionEnd(), 12);
        QCOMPARE(editor.selectedBytesAsHex(), std::string("0A0B0C"));
        QVERIFY(editor.isSelected(10) && editor.isSelected(12) && !editor.isSelected(13));

        QTest::keyClick(&editor, Qt::Key_Left);  // a plain move drops the selection
        QVERIFY(!editor.hasSelection());
        QCOMPARE(editor.caretPosition(), 11);

        QTest::keyClick(&editor, Qt::Key_End);
        QCOMPARE(editor.caretPosition(), 15);
        QTest::keyClick(&editor, Qt::Key_Home, Qt::ShiftModifier);
        QCOMPARE(editor.selectedBytesAsHex(), std::string("08090A0B0C0D0E0F"));
        QTest::keyClick(&editor, Qt::Key_Down);
        QCOMPARE(editor.caretPosition(), 16);
        QTest::keyClick(&editor, Qt::Key_Up);
        QCOMPARE(editor.caretPosition(), 8);
        QTest::keyClick(&editor, Qt::Key_PageDown);
        QCOMPARE(editor.caretPosition(), 8 + 8 * editor.visibleRows());
        QTest::keyClick(&editor, Qt::Key_PageUp);
        QCOMPARE(editor.caretPosition(), 8);

        QTest::keyClick(&editor, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(editor.caretPosition(), 802);
        QTest::keyClick(&editor, Qt::Key_End);  // the short last row ends at the image's end
        QCOMPARE(editor.caretPosition(), 802);
        QTest::keyClick(&editor, Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(editor.selectionStart(), 0);
        QCOMPARE(editor.selectionEnd(), 802);
        QTest::keyClick(&editor, Qt::Key_Escape);
        QVERIFY(!editor.hasSelection());
        QCOMPARE(editor.caretPosition(), 0);

        QVERIFY(!editor.charColumnActive());
        QTest::keyClick(&editor, Qt::Key_Tab);
        QVERIFY(editor.charColumnActive());
        QVERIFY(editor.hasFocus());
        QTest::keyClick(&editor, Qt::Key_Tab);
        QVERIFY(!editor.charColumnActive());
    }

    void selectedBytesAsText()
    {
        setBytes(store_, QByteArray("\x41\x00\xE9\x42", 4));
        HexEditor editor(store_);
        QCOMPARE(editor.selectedBytesAsText(), std::string());
        QCOMPARE(editor.selectedBytesAsHex(), std::string());
        editor.setSelection(3, 0);  // from its low end, whichever way it was made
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
        QMouseEvent move(QEvent::MouseMove, to.center(), view->mapToGlobal(to.center()), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view, &move);
        QTest::mouseRelease(view, Qt::LeftButton, {}, to.center());
        QVERIFY(editor.charColumnActive());
        QCOMPARE(editor.selectionStart(), 20);
        QCOMPARE(editor.selectionEnd(), 27);
        QCOMPARE(editor.caretPosition(), 27);
        QCOMPARE(clicked.count(), 2);

        // Shift+click extends from the anchor.
        QTest::mouseClick(view, Qt::LeftButton, Qt::ShiftModifier, editor.cellRect(5, false).center());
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
        QCOMPARE(editor.cellColors(2, 1, 1).text, QColor(0, 0, 255));
        QCOMPARE(editor.cellColors(10, 1, 1).text, QColor(0, 0, 255));
        QCOMPARE(editor.cellColors(1, 1, 0).background, window);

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
        QCOMPARE(editor.cellColors(4, 1, 3).background, QColor(1, 2, 3));
        QCOMPARE(seenText, editor.palette().color(QPalette::Active, QPalette::HighlightedText));
    }

    void paintVisitsOnlyVisibleRows()
    {
        fillImage(store_, 256 * 1024);
        HexEditor& editor = makeEditor();
        editor.moveCaret(100000, CaretOrigin::Start);
        std::set<std::pair<int, int>> cells;
        std::set<Pos> positions;
        editor.setDrawCellHook([&](int col, int row, Pos pos, CellColors&) {
            cells.insert({col, row});
            positions.insert(pos);
            QCOMPARE(editor.cellToPosition(col, row), pos);
        });
        editor.grab();

        const qint64 top = editor.topRow();
        const Pos first = static_cast<Pos>(top * 8);
        QVERIFY(!positions.empty());
        QVERIFY(*positions.begin() >= first);
        QVERIFY(*positions.rbegin() < first + 8 * (editor.visibleRows() + 1));
        QVERIFY(positions.count(100000) == 1);
        // Both cells of a byte go through the hook.
        QCOMPARE(cells.size(), positions.size() * 2);
    }

    // Bytes that change under the view (undo, redo, a load, a resize from a page)
    // leave caret, selection and the pending digit on bytes the image holds, and
    // the next digit starts a byte of its own. The image holds 00 11 55 33 at first.
    void changesUnderTheView_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QByteArray>("after");  // the image after the change and a typed 7

        QTest::newRow("undo of a byte appended in insert mode") << "undoAppend" << QByteArray::fromHex("0011553370");
        QTest::newRow("undo of a byte inserted before a 55") << "undoInsert" << QByteArray::fromHex("0011705533");
        QTest::newRow("redo of an appended byte after a click on a low half")
            << "redoAppend" << QByteArray::fromHex("0011557033" "40");
        QTest::newRow("redo of a digit on a byte an undo gave back")
            << "redoDigit" << QByteArray::fromHex("00115573");
        QTest::newRow("redo of a removal of the last bytes, selected in insert mode")
            << "redoRemoval" << QByteArray::fromHex("7000");
        QTest::newRow("undo of a first digit") << "undoDigit" << QByteArray::fromHex("00715533");
        QTest::newRow("resize from a page") << "resize" << QByteArray::fromHex("0071");
        QTest::newRow("load of a shorter image") << "load" << QByteArray::fromHex("7B");
    }

    void changesUnderTheView()
    {
        QFETCH(QString, change);
        QFETCH(QByteArray, after);

        store_.load({0x00, 0x11, 0x55, 0x33});
        HexEditor& editor = makeEditorWithHistory();
        const auto insertMode = [&] { QTest::keyClick(&editor, Qt::Key_Insert); };
        const auto toEnd = [&] { QTest::keyClick(&editor, Qt::Key_End, Qt::ControlModifier); };
        const auto selectBack = [&](int n) {
            for (int i = 0; i < n; ++i)
                QTest::keyClick(&editor, Qt::Key_Left, Qt::ShiftModifier);
        };
        if (change == "undoAppend") {  // the crash: a digit written past the end
            insertMode();
            toEnd();
            typeText(&editor, "4");
            store_.undo();
        } else if (change == "undoInsert") {  // 55 became 52
            editor.moveCaret(2, CaretOrigin::Start);
            insertMode();
            typeText(&editor, "4");
            store_.undo();
        } else if (change == "redoAppend") {
            insertMode();
            toEnd();
            typeText(&editor, "4");
            store_.undo();
            const QRect cell = editor.cellRect(3, false);
            QTest::mouseClick(editor.viewport(), Qt::LeftButton, {}, QPoint(cell.center().x() + 2, cell.center().y()));
            QVERIFY(editor.lowNibble());  // the next digit would go into the 33
            store_.redo();
        } else if (change == "redoDigit") {
            toEnd();
            QTest::keyClick(&editor, Qt::Key_Delete, Qt::ControlModifier);
            store_.undo();
            editor.moveCaret(3, CaretOrigin::Start);
            typeText(&editor, "1");  // a first digit on the byte that came back, undone and redone
            store_.undo();
            store_.redo();
        } else if (change == "redoRemoval") {
            insertMode();
            toEnd();
            selectBack(3);
            QTest::keyClick(&editor, Qt::Key_Delete);
            store_.undo();
            toEnd();
            selectBack(3);  // 11 55 33 selected, the caret at the append position before
            store_.redo();
            QCOMPARE(QByteArray::fromStdString(editor.selectedBytesAsHex()), QByteArray("00"));
        } else if (change == "undoDigit") {
            editor.moveCaret(1, CaretOrigin::Start);
            typeText(&editor, "4");
            store_.undo();
        } else if (change == "resize") {
            toEnd();
            typeText(&editor, "4");
            store_.setByteCount(2);
        } else if (change == "load") {
            toEnd();
            typeText(&editor, "4");
            store_.load({0xAB});
        }
        checkInsideTheImage(editor);
        QVERIFY(!editor.lowNibble());  // no digit pending on bytes that changed
        typeText(&editor, "7");
        QCOMPARE(bytesOf(store_), after);
        checkInsideTheImage(editor);
    }

    // Two digits typed into one byte are one step, but only two typed one after the
    // other: anything between makes the second digit a step of its own. The image
    // holds 00 33 99 at first; the caret is on 33.
    void pendingDigitEnds_data()
    {
        QTest::addColumn<QStringList>("input");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<QByteArray>("afterOneUndo");

        const QByteArray before = QByteArray::fromHex("003399");
        QTest::newRow("two digits: one step") << QStringList{"1", "5"} << QByteArray::fromHex("001599") << before;
        QTest::newRow("12, Left, 15: the 1 changed nothing")
            << QStringList{"1", "2", "Left", "1", "5"} << QByteArray::fromHex("001599") << QByteArray::fromHex("001299");
        QTest::newRow("a click on the low half between")
            << QStringList{"1", "clickLow", "5"} << QByteArray::fromHex("001599") << QByteArray::fromHex("001399");
        QTest::newRow("Left back to the high half between")
            << QStringList{"1", "Left", "5"} << QByteArray::fromHex("005399") << QByteArray::fromHex("001399");
        QTest::newRow("Insert twice between")
            << QStringList{"1", "Insert", "Insert", "5"} << QByteArray::fromHex("005399") << QByteArray::fromHex("001399");
        QTest::newRow("the focus away and back between")
            << QStringList{"1", "focus", "5"} << QByteArray::fromHex("005399") << QByteArray::fromHex("001399");
        QTest::newRow("Tab to the characters and back between")
            << QStringList{"1", "Tab", "Tab", "5"} << QByteArray::fromHex("005399") << QByteArray::fromHex("001399");
    }

    void pendingDigitEnds()
    {
        QFETCH(QStringList, input);
        QFETCH(QByteArray, after);
        QFETCH(QByteArray, afterOneUndo);

        store_.load({0x00, 0x33, 0x99});
        HexEditor& editor = makeEditorWithHistory();
        QLineEdit elsewhere;  // another window
        elsewhere.show();
        editor.activateWindow();
        QTRY_VERIFY(editor.hasFocus());
        editor.moveCaret(1, CaretOrigin::Start);
        for (const QString& step : input) {
            if (step == "Left" || step == "Insert" || step == "Tab") {
                const auto key = step == "Left" ? Qt::Key_Left : step == "Insert" ? Qt::Key_Insert : Qt::Key_Tab;
                QTest::keyClick(&editor, key);
            } else if (step == "clickLow") {
                const QRect cell = editor.cellRect(1, false);
                QTest::mouseClick(editor.viewport(), Qt::LeftButton, {}, QPoint(cell.center().x() + 2, cell.center().y()));
                QVERIFY(editor.lowNibble());
            } else if (step == "focus") {
                elsewhere.activateWindow();
                QTRY_VERIFY(!editor.hasFocus());
                editor.activateWindow();
                QTRY_VERIFY(editor.hasFocus());
            } else {
                typeText(&editor, step);
            }
        }
        QCOMPARE(bytesOf(store_), after);
        store_.undo();
        QCOMPARE(bytesOf(store_), afterOneUndo);
    }

    void lengthChangesFollowTheStore()
    {
        fillImage(store_, 1000);
        {
            HexEditor& editor = makeEditor();
            editor.setSelection(900, 990);
            store_.setByteCount(100);
            QCOMPARE(editor.caretPosition(), 99);
            QVERIFY(editor.verticalScrollBar()->maximum() <= 13);
            QCOMPARE(editor.positionText(0), QString("0x00"));
            store_.setByteCount(0);
            QCOMPARE(editor.caretPosition(), 0);
            QVERIFY(!editor.hasSelection());
            QCOMPARE(editor.moveCaret(1, CaretOrigin::Start), -1);
            editor_.reset();
        }
        store_.setByteCount(10);  // the destroyed view no longer listens
        QCOMPARE(store_.byteCount(), 10);
    }
};

QTEST_MAIN(TestHexEditor)
#include "tst_hexeditor.moc"
