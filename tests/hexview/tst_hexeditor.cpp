// The hex view widget driven as a user drives it: keys and mouse on the real
// widget, then the bytes and marks read back from the working image. Typing,
// removing, insert mode, and bytes that change under the view.

#include <QByteArray>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <utility>

#include "hexeditorfixture.h"

using namespace sorvane;
using namespace sorvane::test;

// The tests drive a HexEditor made by HexEditorFixture over its image store store_. Keys and mouse
// clicks go to the real widget, and the bytes are read back through bytesOf.
class TestHexEditor : public QObject, private HexEditorFixture {
    Q_OBJECT

    // The editor with each edit made one step of the history, as the program does.
    HexEditor& makeEditorWithHistory()
    {
        // Each changed signal commits one history step, joined as the editor's lastEditJoin says,
        // so store_.undo and redo have steps to walk. An editor from plain makeEditor records
        // none.
        HexEditor& editor = makeEditor();
        connect(&editor, &HexEditor::changed, this, [this] { store_.commitStep(editor_->lastEditJoin()); });
        return editor;
    }

    // Caret and selection stand inside what the image holds.
    void checkInsideTheImage(const HexEditor& editor)
    {
        // With n bytes the caret may stand at n, the append position, only in insert mode.
        // Otherwise it sits on the last byte, or at 0 for an empty image.
        const Pos n = store_.byteCount();
        QVERIFY(editor.caretPosition() >= 0);
        QVERIFY(editor.caretPosition() <= (store_.insertMode() ? n : std::max<Pos>(0, n - 1)));
        if (editor.hasSelection()) {
            QVERIFY(editor.selectionStart() >= 0);
            // A selection never reaches the append position.
            QVERIFY(editor.selectionEnd() < n);
        }
    }

    static void switchInsertMode(HexEditor& editor) { QTest::keyClick(&editor, Qt::Key_Insert); }
    static void toEnd(HexEditor& editor) { QTest::keyClick(&editor, Qt::Key_End, Qt::ControlModifier); }
    static void selectBack(HexEditor& editor, int n)
    {
        // Each Shift+Left extends the selection one byte toward the start.
        for (int i = 0; i < n; ++i)
            QTest::keyClick(&editor, Qt::Key_Left, Qt::ShiftModifier);
    }

    // The changes of changesUnderTheView, each made to the image 00 11 55 33.
    void undoAppend(HexEditor& editor)  // the crash: a digit written past the end
    {
        // Ctrl+End in insert mode reaches position 4, so the 4 appends a byte 40. The undo takes
        // it away while the caret stands past it.
        switchInsertMode(editor);
        toEnd(editor);
        typeText(&editor, "4");
        store_.undo();
    }
    void undoInsert(HexEditor& editor)  // 55 became 52
    {
        // On byte 2 in insert mode the 4 inserts a new byte 40 before the 55, and the undo removes
        // it.
        editor.moveCaret(2, CaretOrigin::Start);
        switchInsertMode(editor);
        typeText(&editor, "4");
        store_.undo();
    }
    void redoAppend(HexEditor& editor)
    {
        switchInsertMode(editor);
        toEnd(editor);
        typeText(&editor, "4");
        store_.undo();
        // A click two pixels right of the centre of 33's hex cell lands on its low half. The next
        // digit would finish 33, until the redo brings the 40 back.
        const QRect cell = editor.cellRect(3, false);
        QTest::mouseClick(editor.viewport(), Qt::LeftButton, {}, QPoint(cell.center().x() + 2, cell.center().y()));
        QVERIFY(editor.lowNibble());  // the next digit would go into the 33
        store_.redo();
    }
    void redoDigit(HexEditor& editor)
    {
        // In overwrite mode, Ctrl+Delete on the last byte removes 33, and the undo brings it back.
        toEnd(editor);
        QTest::keyClick(&editor, Qt::Key_Delete, Qt::ControlModifier);
        store_.undo();
        editor.moveCaret(3, CaretOrigin::Start);
        typeText(&editor, "1");  // a first digit on the byte that came back, undone and redone
        store_.undo();
        // After the undo and redo the byte reads 13. Were a digit still pending, the typed 7 would
        // finish it as 17; the expected 73 shows that a new byte starts.
        store_.redo();
    }
    void redoRemoval(HexEditor& editor)
    {
        // Insert mode with the caret at the append position 4. Three Shift+Left select 11 55 33,
        // and Delete leaves 00. The undo brings them back, and the redo takes them away again
        // while the same bytes are selected.
        switchInsertMode(editor);
        toEnd(editor);
        selectBack(editor, 3);
        QTest::keyClick(&editor, Qt::Key_Delete);
        store_.undo();
        toEnd(editor);
        selectBack(editor, 3);  // 11 55 33 selected, the caret at the append position before
        store_.redo();
        // After the redo only 00 is left, so the selection shrinks onto it.
        QCOMPARE(QByteArray::fromStdString(editor.selectedBytesAsHex()), QByteArray("00"));
    }
    void undoDigit(HexEditor& editor)
    {
        // The 4 sets the high half of 11, making 41 and leaving a digit pending; the undo gives 11
        // back.
        editor.moveCaret(1, CaretOrigin::Start);
        typeText(&editor, "4");
        store_.undo();
    }
    void resizeFromAPage(HexEditor& editor)
    {
        // The 4 goes into the high half of 33 with a digit pending. Cutting the image to two bytes
        // removes that byte, so the typed 7 lands on byte 1 as 71.
        toEnd(editor);
        typeText(&editor, "4");
        store_.setByteCount(2);
    }
    void loadAShorterImage(HexEditor& editor)
    {
        // The same pending digit, then a load of the single byte AB. The 7 makes it 7B, a fresh
        // high half.
        toEnd(editor);
        typeText(&editor, "4");
        store_.load({0xAB});
    }

    void changeUnderTheView(const QString& change, HexEditor& editor)
    {
        using Change = void (TestHexEditor::*)(HexEditor&);
        // Maps each row name to the member that makes that change; an unknown name fails the test.
        static constexpr std::pair<const char*, Change> changes[] = {
            {"undoAppend", &TestHexEditor::undoAppend},   {"undoInsert", &TestHexEditor::undoInsert},
            {"redoAppend", &TestHexEditor::redoAppend},   {"redoDigit", &TestHexEditor::redoDigit},
            {"redoRemoval", &TestHexEditor::redoRemoval}, {"undoDigit", &TestHexEditor::undoDigit},
            {"resize", &TestHexEditor::resizeFromAPage},  {"load", &TestHexEditor::loadAShorterImage}};
        // The first matching name runs its change and returns.
        for (const auto& [name, make] : changes)
            if (change == QLatin1String(name))
                return (this->*make)(editor);
        QFAIL("no such change");
    }

private slots:
    // cleanup runs after each test function and each data row, so every row builds a fresh editor.
    void cleanup() { closeEditor(); }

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

        // Each row but the last starts from 00 11 22 33; changes counts changed signals, one per
        // accepted key.
        const QByteArray four = QByteArray::fromHex("00112233");
        // A5 at byte 1: the A fills the high half, and the 5 fills the low half and moves the
        // caret on to 2. Each digit emits changed, hence 2.
        QTest::newRow("hex: two digits fill a byte, then advance")
            << four << 1 << false << false << "A5" << QByteArray::fromHex("00A52233") << QList<int>{1} << 2 << 2;
        // A single 7 writes 70 and keeps the caret on byte 0, waiting for the low half.
        QTest::newRow("hex: one digit sets the high half only")
            << four << 0 << false << false << "7" << QByteArray::fromHex("70112233") << QList<int>{0} << 0 << 1;
        QTest::newRow("hex: lower case digits")
            << four << 2 << false << false << "bcde" << QByteArray::fromHex("0011BCDE") << QList<int>{2, 3} << 3 << 4;
        // 1 and 2 make byte 3 read 12. On the last byte the caret does not move on, so E and F
        // overwrite it to EF: four changes in all.
        QTest::newRow("hex: typing past the last byte stays on it")
            << four << 3 << false << false << "12EF" << QByteArray::fromHex("001122EF") << QList<int>{3} << 3 << 4;
        // g, ! and space are not hex digits: no byte, no mark, no change.
        QTest::newRow("hex: a non-hex key changes nothing")
            << four << 1 << false << false << "g! " << four << QList<int>{} << 1 << 0;
        // In the character column each character fills a byte and advances, putting 41 and 42 at
        // bytes 1 and 2 and the caret on 3.
        QTest::newRow("char: each character overwrites a byte")
            << four << 1 << true << false << "AB" << QByteArray::fromHex("00414233") << QList<int>{1, 2} << 3 << 2;
        QTest::newRow("char: Latin-1 letter keeps its code")
            << four << 0 << true << false << QString(QChar(0xE9)) << QByteArray::fromHex("E9112233") << QList<int>{0}
            << 1 << 1;
        // € (U+20AC) has no one-byte code and is refused.
        QTest::newRow("char: a character without a one-byte code is refused")
            << four << 0 << true << false << QString(QChar(0x20AC)) << four << QList<int>{} << 0 << 0;
        // In insert mode, 1 and 2 make a new byte 12 before 11, and the caret moves to 2, still on
        // 11.
        QTest::newRow("insert hex: a new byte before the caret")
            << four << 1 << false << true << "12" << QByteArray::fromHex("0012112233") << QList<int>{} << 2 << 2;
        // A lone C inserts C0, and the caret stays on it for the low digit.
        QTest::newRow("insert hex: one digit inserts its high half")
            << four << 0 << false << true << "C" << QByteArray::fromHex("C000112233") << QList<int>{} << 0 << 1;
        // x and y, 78 and 79, go in before 22, and the caret ends on 22 at 4.
        QTest::newRow("insert char: bytes go in before the caret")
            << four << 2 << true << true << "xy" << QByteArray::fromHex("001178792233") << QList<int>{} << 4 << 2;
        // An empty image in insert mode takes one byte, leaving the caret at the append position
        // 1.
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
        // The mode lives in store_, which the Insert key switches.
        QCOMPARE(store_.insertMode(), insert);

        // The key-press signal comes before the byte changes.
        QList<QByteArray> seenAtKeyPress;
        // Each keyPressed snapshots the image, so the first snapshot equals before only if the
        // signal comes ahead of the edit.
        connect(&editor, &HexEditor::keyPressed, this, [&] { seenAtKeyPress.append(bytesOf(store_)); });
        QSignalSpy changed(&editor, &HexEditor::changed);

        typeText(&editor, keys);

        QCOMPARE(bytesOf(store_), after);
        QCOMPARE(changed.count(), changes);
        // There is one keyPressed per key, refused keys included.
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

        // Each row starts from 00 11 22 33 44.
        const int none = Qt::NoModifier;
        // Delete takes the byte under the caret, leaving the caret at 1 on what was 22.
        QTest::newRow("insert mode: Delete removes the caret's byte")
            << true << 1 << -1 << int(Qt::Key_Delete) << none << QByteArray::fromHex("00223344") << 1;
        // Backspace takes byte 0, the one before the caret at 1, and the caret moves back onto 11.
        QTest::newRow("insert mode: Backspace removes the byte before")
            << true << 1 << -1 << int(Qt::Key_Backspace) << none << QByteArray::fromHex("11223344") << 0;
        QTest::newRow("insert mode: Backspace at the start removes nothing")
            << true << 0 << -1 << int(Qt::Key_Backspace) << none << QByteArray::fromHex("0011223344") << 0;
        // The selection 1..3 removes 11 22 33, and the caret ends at the selection's start.
        QTest::newRow("insert mode: Delete removes the selection")
            << true << 1 << 3 << int(Qt::Key_Delete) << none << QByteArray::fromHex("0044") << 1;
        // The caret at 4 is on the last byte 44. Delete removes it, and 4 becomes the append
        // position of a 4-byte image.
        QTest::newRow("insert mode: Delete on the last byte leaves the caret where typing appends")
            << true << 4 << -1 << int(Qt::Key_Delete) << none << QByteArray::fromHex("00112233") << 4;
        QTest::newRow("overwrite mode: Delete does nothing")
            << false << 1 << -1 << int(Qt::Key_Delete) << none << QByteArray::fromHex("0011223344") << 1;
        // Ctrl+Delete removes even in overwrite mode: byte 2 goes, and 33 moves under the caret.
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
        // The mode is set on store_ directly instead of by a key.
        store_.setInsertMode(insert);
        editor.moveCaret(caret, CaretOrigin::Start);
        if (selectTo >= 0)
            editor.setSelection(caret, selectTo);
        QSignalSpy changed(&editor, &HexEditor::changed);

        QTest::keyClick(&editor, Qt::Key(key), Qt::KeyboardModifiers(modifiers));

        QCOMPARE(bytesOf(store_), after);
        QCOMPARE(editor.caretPosition(), caretAfter);
        // There is one change exactly when the bytes differ; a key that removes nothing emits
        // none.
        QCOMPARE(changed.count(), after == before ? 0 : 1);
        // A removal drops the selection.
        QVERIFY(!editor.hasSelection() || after == before);
    }

    void disabledEditorTakesNoInput()
    {
        setBytes(store_, QByteArray::fromHex("0011"));
        HexEditor& editor = makeEditor();
        // Neither digits nor the Insert key reach a disabled editor: bytes and mode both stay.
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
        // The write makes byte 3 differ from the loaded file, and refreshChangedMarks marks it.
        store_.writeByte(3, 0x99);
        store_.refreshChangedMarks();
        HexEditor& editor = makeEditor();

        editor.moveCaret(1, CaretOrigin::Start);
        QTest::keyClick(&editor, Qt::Key_Insert);
        // The A inserts a new byte A0 at 1, with the caret staying on it; Backspace then removes
        // byte 0.
        typeText(&editor, "A");
        QTest::keyClick(&editor, Qt::Key_Backspace);
        QTest::keyClick(&editor, Qt::Key_Insert);
        // The digit went into a new byte at 1; Backspace took the byte before it.
        QCOMPARE(bytesOf(store_), QByteArray::fromHex("A011229944"));
        // Each position is compared with the loaded file: A0 at 0 differs from 00, 11 at 1
        // matches, and 99 at 3 differs from 33.
        QVERIFY(editor.isByteChanged(0));
        QVERIFY(!editor.isByteChanged(1));
        QVERIFY(editor.isByteChanged(3));
        // Cell (4, 1), position 3, is drawn in the changed colour.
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
        // In insert mode Ctrl+End goes one past the last byte.
        QTest::keyClick(&editor, Qt::Key_Insert);
        QTest::keyClick(&editor, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(editor.caretPosition(), 2);  // one past the last byte
        typeText(&editor, "AB");
        QCOMPARE(bytesOf(store_), QByteArray::fromHex("0011AB"));
        QCOMPARE(editor.caretPosition(), 3);
        // Tab moves to the character column, where z appends 7A.
        QTest::keyClick(&editor, Qt::Key_Tab);
        typeText(&editor, "z");
        QCOMPARE(bytesOf(store_), QByteArray::fromHex("0011AB7A"));
        // Nothing to delete at the append position; Shift+Left selects bytes only.
        QTest::keyClick(&editor, Qt::Key_Delete);
        QCOMPARE(bytesOf(store_), QByteArray::fromHex("0011AB7A"));
        // Shift+Left from the append position selects the last byte only.
        QTest::keyClick(&editor, Qt::Key_Left, Qt::ShiftModifier);
        QCOMPARE(QByteArray::fromStdString(editor.selectedBytesAsHex()), QByteArray("7A"));
        // Leaving insert mode brings the caret back onto the last byte.
        QTest::keyClick(&editor, Qt::Key_Right);
        // Right returns to the append position 4. Leaving insert mode pulls the caret onto byte 3,
        // and Right goes no further.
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
        // The typed A and B change byte 0 from 00 to AB, which is marked in overwrite mode.
        QVERIFY(editor.isByteChanged(0));
        QTest::keyClick(&editor, Qt::Key_Insert);
        QVERIFY(store_.insertMode());
        // Insert mode hides the mark, and cell (1, 1), byte 0, gets the plain even-column text
        // colour.
        QVERIFY(!editor.isByteChanged(0));
        QCOMPARE(editor.cellColors(1, 1, 0).text, HexEditor::evenColumnColor());
    }


    // Bytes that change under the view (undo, redo, a load, a resize from a page)
    // leave caret, selection and the pending digit on bytes the image holds, and
    // the next digit starts a byte of its own. The image holds 00 11 55 33 at first.
    void changesUnderTheView_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QByteArray>("after");  // the image after the change and a typed 7

        // undoAppend leaves 00 11 55 33 with the caret at the append position 4, where insert mode
        // adds 70.
        QTest::newRow("undo of a byte appended in insert mode") << "undoAppend" << QByteArray::fromHex("0011553370");
        // The 7 goes where the undone byte stood, at 2, as a new byte 70.
        QTest::newRow("undo of a byte inserted before a 55") << "undoInsert" << QByteArray::fromHex("0011705533");
        // The redo brings 40 back at 4. The caret stays on 33, but the pending low half is gone,
        // so 70 goes in before 33.
        QTest::newRow("redo of an appended byte after a click on a low half")
            << "redoAppend" << QByteArray::fromHex("0011557033" "40");
        // In overwrite mode the 7 turns 13 into 73 as a fresh high half, not 17.
        QTest::newRow("redo of a digit on a byte an undo gave back")
            << "redoDigit" << QByteArray::fromHex("00115573");
        // The redo leaves 00 selected in insert mode, and the 7 inserts 70 before it.
        QTest::newRow("redo of a removal of the last bytes, selected in insert mode")
            << "redoRemoval" << QByteArray::fromHex("7000");
        // The 7 falls on the high half of byte 1: 71.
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
        changeUnderTheView(change, editor);
        // QVERIFY and QFAIL inside a helper return only from that helper, so its failure is
        // checked before going on.
        if (QTest::currentTestFailed())
            return;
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

        // The image is 00 33 99 with the caret on 33; afterOneUndo is the image after a single
        // undo.
        const QByteArray before = QByteArray::fromHex("003399");
        // 1 then 5 make 33 into 15, and one undo restores all of it.
        QTest::newRow("two digits: one step") << QStringList{"1", "5"} << QByteArray::fromHex("001599") << before;
        // 1 and 2 make 12 and move the caret to byte 2. Left returns to byte 1, where 1 and 5 make
        // 15 as one step, so one undo gives 12 back.
        QTest::newRow("12, Left, 15: the 1 changed nothing")
            << QStringList{"1", "2", "Left", "1", "5"} << QByteArray::fromHex("001599") << QByteArray::fromHex("001299");
        // After the 1 makes 13, the click keeps the caret on the low half. The 5 still ends as 15,
        // but as its own step, so the undo leaves 13.
        QTest::newRow("a click on the low half between")
            << QStringList{"1", "clickLow", "5"} << QByteArray::fromHex("001599") << QByteArray::fromHex("001399");
        // Left moves from the low half back to the high half of the same byte, so the 5 overwrites
        // the 1: 53.
        QTest::newRow("Left back to the high half between")
            << QStringList{"1", "Left", "5"} << QByteArray::fromHex("005399") << QByteArray::fromHex("001399");
        // Two Insert presses end in overwrite mode again but still drop the pending digit.
        QTest::newRow("Insert twice between")
            << QStringList{"1", "Insert", "Insert", "5"} << QByteArray::fromHex("005399") << QByteArray::fromHex("001399");
        // Losing the focus and getting it back also drops the pending digit.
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
        // A second top-level widget, there only to take the focus away from the editor.
        QLineEdit elsewhere;  // another window
        elsewhere.show();
        editor.activateWindow();
        // QTRY_VERIFY retries until the window system has given the editor the focus.
        QTRY_VERIFY(editor.hasFocus());
        editor.moveCaret(1, CaretOrigin::Start);
        for (const QString& step : input) {
            if (step == "Left" || step == "Insert" || step == "Tab") {
                const auto key = step == "Left" ? Qt::Key_Left : step == "Insert" ? Qt::Key_Insert : Qt::Key_Tab;
                QTest::keyClick(&editor, key);
            } else if (step == "clickLow") {
                const QRect cell = editor.cellRect(1, false);
                // Two pixels right of the centre of 33's hex cell is its low half, as lowNibble
                // confirms.
                QTest::mouseClick(editor.viewport(), Qt::LeftButton, {}, QPoint(cell.center().x() + 2, cell.center().y()));
                QVERIFY(editor.lowNibble());
            } else if (step == "focus") {
                // Activating the other window takes the focus away; the editor is then activated
                // again.
                elsewhere.activateWindow();
                QTRY_VERIFY(!editor.hasFocus());
                editor.activateWindow();
                QTRY_VERIFY(editor.hasFocus());
            } else {
                typeText(&editor, step);
            }
        }
        QCOMPARE(bytesOf(store_), after);
        // One undo takes back only the last step.
        store_.undo();
        QCOMPARE(bytesOf(store_), afterOneUndo);
    }

    void lengthChangesFollowTheStore()
    {
        fillImage(store_, 1000);
        {
            HexEditor& editor = makeEditor();
            // The selection 900..990 lies wholly beyond the length set next.
            editor.setSelection(900, 990);
            // Cutting to 100 bytes pulls the caret onto the new last byte, 99, and shrinks the
            // scroll range.
            store_.setByteCount(100);
            QCOMPARE(editor.caretPosition(), 99);
            QVERIFY(editor.verticalScrollBar()->maximum() <= 13);
            QCOMPARE(editor.positionText(0), QString("0x00"));
            // At zero bytes the caret is 0, the selection is gone, and moveCaret returns -1, with
            // no byte to go to.
            store_.setByteCount(0);
            QCOMPARE(editor.caretPosition(), 0);
            QVERIFY(!editor.hasSelection());
            QCOMPARE(editor.moveCaret(1, CaretOrigin::Start), -1);
            // editor_.reset() destroys the view while store_ lives on.
            editor_.reset();
        }
        store_.setByteCount(10);  // the destroyed view no longer listens
        QCOMPARE(store_.byteCount(), 10);
    }
};

QTEST_MAIN(TestHexEditor)
#include "tst_hexeditor.moc"
