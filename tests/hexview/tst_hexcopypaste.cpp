// The hex window's cells and the clipboard: highlight colours, copying, pasting
// and cutting.

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <cstdint>
#include <functional>

#include "hexwindowfixture.h"
#include "mainwindow/clocktab.h"
#include "services/services.h"

using namespace sorvane;
using sorvane::test::Program;

// Each test drives a HexWindow built by the private HexWindowFixture. The fixture also holds the
// working image image_, a recording clipboard clipboard_ whose texts vector receives copied text
// and supplies pasted text, and the status bar text bar(). A fresh 16-byte image holds at each
// position the value of that position.
class TestHexCopyPaste : public QObject, private sorvane::test::HexWindowFixture {
    Q_OBJECT

private slots:
    // QTest runs init before, and cleanup after, each test function and each of its data rows, so
    // every row starts from a new first session with its own windows.
    void init() { startAsAFirstSession(); }
    void cleanup() { closeWindows(); }

    void drawCell_data()
    {
        QTest::addColumn<bool>("hit");
        QTest::addColumn<bool>("field");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QColor>("text");
        QTest::addColumn<QColor>("background");

        // These match the colours each cell is seeded with in drawCell. A row that expects them
        // back says colorMarkedCell left the cell as it was.
        const QColor untouchedText(1, 2, 3);
        const QColor untouchedBack(4, 5, 6);
        // Each selected row expects every colour component of its unselected row subtracted from
        // 255: background 62,169,225 becomes 193,86,30, and white text becomes black.
        QTest::newRow("hit") << true << false << false << QColor(255, 255, 255) << QColor(62, 169, 225);
        QTest::newRow("hit, selected") << true << false << true << QColor(0, 0, 0) << QColor(193, 86, 30);
        // A byte that is both a hit and inside a field gets the hit colours, selected or not.
        QTest::newRow("hit wins over field") << true << true << false << QColor(255, 255, 255) << QColor(62, 169, 225);
        QTest::newRow("hit and field, selected") << true << true << true << QColor(0, 0, 0) << QColor(193, 86, 30);
        QTest::newRow("field") << false << true << false << QColor(0, 128, 0) << QColor(255, 255, 255);
        QTest::newRow("field, selected") << false << true << true << QColor(255, 127, 255) << QColor(0, 0, 0);
        // A selection alone brings no colour: with neither a hit nor a field, the seeded colours
        // stay, selected or not.
        QTest::newRow("unmarked") << false << false << false << untouchedText << untouchedBack;
        QTest::newRow("unmarked, selected") << false << false << true << untouchedText << untouchedBack;
    }

    void drawCell()
    {
        QFETCH(bool, hit);
        QFETCH(bool, field);
        QFETCH(bool, selected);
        QFETCH(QColor, text);
        QFETCH(QColor, background);

        HexWindow& form = makeWindow(64, false);
        // With 8 bytes per row, position p sits in row 1 + p / 8, in hex column 1 + p % 8 and in
        // character column 9 + p % 8. Row 0 is the header and column 0 the gutter.
        form.hexEditor->setBytesPerRow(8);
        // The hit marks cover 64 positions. mark takes a list of starts and a run length, here one
        // byte at p.
        form.hitMarks().reset(64);
        const Pos p = 9;  // second row, second column
        if (hit)
            form.hitMarks().mark(std::vector<Pos>{p}, 1);
        // markField takes a start and a length, so {p, 1} covers only byte 9.
        if (field)
            form.markField({p, 1});
        // The selection runs over bytes 8 to 10 and so takes in p.
        if (selected)
            form.hexEditor->setSelection(8, 10);

        // By the mapping above, p = 9 lies in row 1 + 9 / 8 = 2, hex column 1 + 9 % 8 = 2 and
        // character column 9 + 9 % 8 = 10.
        for (const int col : {2, 10}) {  // its hex cell and its character cell
            // colorMarkedCell changes the colours in place, so each column gets fresh seeds, and
            // an untouched cell keeps exactly (1,2,3) and (4,5,6).
            CellColors colors{QColor(1, 2, 3), QColor(4, 5, 6)};
            form.colorMarkedCell(col, 2, colors);
            QCOMPARE(colors.text, text);
            QCOMPARE(colors.background, background);
        }
        // The widget asks the window through its hook.
        if (hit || field)
            QCOMPARE(form.hexEditor->cellColors(2, 2, p).background, background);
    }

    void drawCellLeavesOtherCellsAlone()
    {
        // The image holds 20 bytes, but the hit marks are sized 40 and one run covers all of them,
        // so position 20 is a hit outside the image. The field {0, 3} covers bytes 0 to 2.
        HexWindow& form = makeWindow(20, false);
        form.hexEditor->setBytesPerRow(8);
        form.hitMarks().reset(40);
        form.hitMarks().mark(std::vector<Pos>{0}, 40);  // past the image's end
        form.markField({0, 3});
        struct Case {
            int col, row;
        };
        // The gutter (0,1), the header (1,0) and (-1,-1), which is no cell, must stay uncoloured
        // though nearby positions are marked. (5,3) maps to p = 2 * 8 + 4 = 20, a hit past the
        // last byte.
        for (const Case c : {Case{0, 1}, Case{1, 0}, Case{-1, -1}, Case{5, 3}}) {  // gutter, header, none, p = 20
            CellColors colors{QColor(1, 2, 3), QColor(4, 5, 6)};
            form.colorMarkedCell(c.col, c.row, colors);
            QCOMPARE(colors.text, QColor(1, 2, 3));
            QCOMPARE(colors.background, QColor(4, 5, 6));
        }
        // With the hits gone the field's own colours can show, since a hit would otherwise win
        // over it.
        form.hitMarks().clear();
        CellColors past{QColor(1, 2, 3), QColor(4, 5, 6)};
        form.colorMarkedCell(5, 1, past);  // p = 4, past the field's end
        QCOMPARE(past.text, QColor(1, 2, 3));
        CellColors inside{QColor(1, 2, 3), QColor(4, 5, 6)};
        form.colorMarkedCell(3, 1, inside);  // p = 2
        // Green text is the unselected "field" colour from drawCell_data.
        QCOMPARE(inside.text, QColor(0, 128, 0));
    }

    void copy_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("select");
        QTest::addColumn<QString>("item");  // the menu item's text
        QTest::addColumn<QString>("clipboard");

        // Each row writes its bytes from position 4, selects exactly them when select is set,
        // triggers the named menu item and expects one clipboard text.
        QTest::newRow("hex") << QByteArray::fromHex("55AA") << true << "Copy as HEX" << "55AA";
        // ASCII copy stops at the first zero byte: 41 00 42 yields only "A".
        QTest::newRow("ascii ends at a zero byte") << QByteArray::fromHex("410042") << true << "Copy as ASCII" << "A";
        // A byte above 0x7F comes out as its Latin-1 character, E9 as é.
        QTest::newRow("ascii, Latin-1") << QByteArray::fromHex("E97A") << true << "Copy as ASCII" << QString::fromUtf8("éz");
        QTest::newRow("hex of a zero byte") << QByteArray::fromHex("4100") << true << "Copy as HEX" << "4100";
        // Without a selection the copy still writes one text, an empty one, so clipboard_ then
        // holds a single empty string.
        QTest::newRow("no selection, hex") << QByteArray::fromHex("55AA") << false << "Copy as HEX" << "";
        QTest::newRow("no selection, ascii") << QByteArray::fromHex("55AA") << false << "Copy as ASCII" << "";
        QTest::newRow("hex with spaces") << QByteArray::fromHex("55AA00") << true << "Hex with Spaces" << "55 AA 00";
        QTest::newRow("C array") << QByteArray::fromHex("55AA00") << true << "C Array" << "0x55, 0xAA, 0x00";
        // Plain Text goes on past a zero byte and shows 00, 0D and 0A each as a dot, while E9
        // stays é.
        QTest::newRow("plain text as shown") << QByteArray::fromHex("41000D0AE9") << true << "Plain Text"
                                             << QString::fromUtf8("A...é");
        QTest::newRow("no selection, C array") << QByteArray::fromHex("55AA") << false << "C Array" << "";
    }

    void copy()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, select);
        QFETCH(QString, item);
        QFETCH(QString, clipboard);

        // A 16-byte image; the row's bytes overwrite positions from 4 on, and the rest keep the
        // fixture's values.
        HexWindow& form = makeWindow(16);
        for (int i = 0; i < bytes.size(); ++i)
            image_.writeByte(4 + i, static_cast<std::uint8_t>(bytes[i]));
        // setSelection gets the last byte first: two bytes give 4 + 2 - 1 = 5, then 4. The
        // expected text shows both bytes are still copied.
        if (select)
            form.hexEditor->setSelection(4 + static_cast<Pos>(bytes.size()) - 1, 4);
        // An item lives either in the context menu or in its copy-as submenu, so both lists are
        // searched by the item's shown text.
        QList<QAction*> actions = form.contextMenu->actions() + form.copyAsMenu->actions();
        const auto action = std::find_if(actions.begin(), actions.end(), [&](QAction* a) { return a->text() == item; });
        QVERIFY(action != actions.end());
        (*action)->trigger();
        // Exactly one text reaches the clipboard per trigger.
        QCOMPARE(clipboard_.texts, std::vector<QString>{clipboard});
    }

    // Ctrl+V: hex digits into the hex column, characters into the character
    // column; over the bytes in overwrite mode, between them in insert mode.
    // Text that does not fit the column changes nothing and says why.
    void paste_data()
    {
        QTest::addColumn<QString>("keys");       // before Ctrl+V: "I" Insert, "T" Tab, "S" Shift+Right
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QList<int>>("answers");  // to the question about growing the image
        QTest::addColumn<QByteArray>("after");   // the image from byte 12 on
        QTest::addColumn<Pos>("caret");
        QTest::addColumn<QString>("told");       // the start of the message or question

        // Rows that expect no question queue no answer.
        const QList<int> none;
        // The caret starts on byte 12 of 00..0F, so 0C 0D 0E 0F remain. Lower case and spaces are
        // read, and overwrite leaves the caret after the pasted bytes: 12 + 2 = 14.
        QTest::newRow("overwrite hex") << "" << "aa bb" << none << QByteArray::fromHex("AABB0E0F") << 14 << "";
        // In overwrite mode a selection only gives the start: AA lands on byte 12, and 0D, still
        // selected, stays.
        QTest::newRow("overwrite the selection's start") << "SS" << "AA" << none << QByteArray::fromHex("AA0D0E0F")
                                                          << 13 << "";
        // Insert mode puts the bytes before 0C, growing the image by two, with the caret after
        // them.
        QTest::newRow("insert hex") << "I" << "AABB" << none << QByteArray::fromHex("AABB0C0D0E0F") << 14 << "";
        // In insert mode the selected bytes, here 0C and 0D, are replaced, so the image ends AA 0E
        // 0F.
        QTest::newRow("insert over the selection") << "IS" << "AA" << none << QByteArray::fromHex("AA0E0F") << 13
                                                    << "";
        // In the character column each character goes in as its one-byte code: H as 48, é as E9.
        QTest::newRow("characters") << "T" << QString::fromUtf8("Hé") << none << QByteArray::fromHex("48E90E0F") << 14
                                    << "";
        // Hex digits pasted into the character column are taken as characters, A and B becoming 41
        // and 42.
        QTest::newRow("hex digits into the character column") << "T" << "AB" << none << QByteArray::fromHex("41420E0F")
                                                               << 14 << "";
        // Five bytes from 12 need positions 12 to 16, one past the 16-byte image. Answer 0 grows
        // the image, and the caret ends on the last pasted byte, 16.
        QTest::newRow("past the end, grown") << "" << "01 02 03 04 05" << QList<int>{0}
                                             << QByteArray::fromHex("0102030405") << 16
                                             << "The pasted 5 bytes from 0xC on run 1 byte past the end of the image. Grow the image by 1 byte to hold them?";
        // Answer 1 declines: nothing is written, and the caret stays on 12.
        QTest::newRow("past the end, cancelled") << "" << "01 02 03 04 05" << QList<int>{1}
                                                 << QByteArray::fromHex("0C0D0E0F") << 12
                                                 << "The pasted 5 bytes from 0xC on run 1 byte past the end of the image. Grow the image by 1 byte to hold them?";
        // Insert mode makes room itself, so the same five bytes go in without a question, and the
        // caret stands after them at 17.
        QTest::newRow("insert never asks") << "I" << "01 02 03 04 05" << none
                                           << QByteArray::fromHex("01020304050C0D0E0F") << 17 << "";
        // The character count includes spaces: in "55 XY", X is the fourth character.
        QTest::newRow("not hex") << "" << "55 XY" << none << QByteArray::fromHex("0C0D0E0F") << 12
                                 << "Cannot paste into the hex column: \"X\" (U+0058, character 4) is not a hex digit.";
        // A single hex digit is refused in insert mode too, since a byte needs two.
        QTest::newRow("odd") << "I" << "5" << none << QByteArray::fromHex("0C0D0E0F") << 12
                             << "Cannot paste into the hex column: 1 hex digits, an odd count";
        // € has no one-byte code, so the whole paste is refused, the a included.
        QTest::newRow("no one-byte code") << "T" << QString::fromUtf8("a€") << none << QByteArray::fromHex("0C0D0E0F")
                                          << 12 << QString::fromUtf8("Cannot paste into the character column: \"€\" (U+20AC)");
        // An empty clipboard is reported rather than taken as a paste of nothing.
        QTest::newRow("empty clipboard") << "" << "" << none << QByteArray::fromHex("0C0D0E0F") << 12
                                         << "Nothing to paste: the clipboard holds no text.";
    }

    void paste()
    {
        QFETCH(QString, keys);
        QFETCH(QString, clipboard);
        QFETCH(QList<int>, answers);
        QFETCH(QByteArray, after);
        QFETCH(Pos, caret);
        QFETCH(QString, told);

        HexWindow& form = makeWindow(16);
        sorvane::test::FakePrompts prompts;
        // The fake prompts answer from the row's list and record each question asked.
        prompts.choices.assign(answers.begin(), answers.end());
        form.setPrompts(prompts);
        // The keys are sent as real key events, so the window must be active and the editor
        // focused first.
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        HexEditor* editor = form.hexEditor;
        editor->setFocus();
        editor->moveCaret(12, CaretOrigin::Start);
        for (const QChar key : keys) {
            if (key == 'I')
                QTest::keyClick(editor, Qt::Key_Insert);
            else if (key == 'T')
                QTest::keyClick(editor, Qt::Key_Tab);
            else
                QTest::keyClick(editor, Qt::Key_Right, Qt::ShiftModifier);
        }
        clipboard_.texts = {clipboard};
        // The spy starts after the preparatory keys, so it counts only what the paste emits.
        QSignalSpy changed(editor, &HexEditor::changed);

        QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);

        const auto bytes = image_.bytes();
        // Only bytes from 12 on may differ. The tail's length also shows any growth, by one byte
        // or by five.
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(bytes.data()) + 12, static_cast<qsizetype>(bytes.size()) - 12),
                 after);
        // Bytes before the caret keep the fixture's values, each equal to its position.
        for (Pos p = 0; p < 12; ++p)
            QCOMPARE(image_.readByte(p), p);
        QCOMPARE(editor->caretPosition(), caret);
        // One change is expected when nothing is told, or when the question is answered 0 and the
        // image grows. A refusal or a declined question emits none: "past the end, cancelled"
        // answers 1 and expects 0.
        QCOMPARE(changed.count(), told.isEmpty() || (!answers.isEmpty() && answers.front() == 0) ? 1 : 0);
        // A refusal or the growth question goes through the prompts exactly once; a clean paste
        // asks nothing.
        QCOMPARE(prompts.questions.size(), told.isEmpty() ? 0 : 1);
        if (!told.isEmpty())
            QVERIFY2(prompts.questions.front().startsWith(told), qPrintable(prompts.questions.front()));
        // Only in overwrite mode is byte 12 checked for the changed mark, since insert mode
        // reports no marks.
        if (changed.count() == 1 && !image_.insertMode())
            QVERIFY(image_.isByteChanged(12));  // drawn as a typed byte is
        // After every paste, refused or not, the status bar opens with the caret's position text.
        QVERIFY(bar().startsWith(QStringLiteral("Position: %1").arg(editor->positionText(caret))));
    }

    // Cut copies the selection as hex and takes it out, only in insert mode: in
    // overwrite mode the image keeps its length.
    void cut()
    {
        // Overwrite mode first: Ctrl+X on a selection neither shortens the 16-byte image nor
        // writes to the clipboard.
        HexWindow& form = makeWindow(16);
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        HexEditor* editor = form.hexEditor;
        editor->setFocus();
        editor->setSelection(4, 6);
        QTest::keyClick(editor, Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(image_.byteCount(), 16);
        QVERIFY(clipboard_.texts.empty());

        QTest::keyClick(editor, Qt::Key_Insert);
        editor->setSelection(4, 6);
        // Cut's enabled state is read only after updateStatusBar, which sets it for the new mode
        // and selection.
        form.updateStatusBar();
        QVERIFY(form.cutAction->isEnabled());
        QSignalSpy changed(editor, &HexEditor::changed);
        QTest::keyClick(editor, Qt::Key_X, Qt::ControlModifier);
        // Bytes 4 to 6 hold 04 05 06, copied as hex without spaces. 16 - 3 = 13 bytes remain, byte
        // 4 now holds the former byte 7, and the caret stands where the selection began.
        QCOMPARE(clipboard_.texts, std::vector<QString>{"040506"});
        QCOMPARE(image_.byteCount(), 13);
        QCOMPARE(image_.readByte(4), 7);
        QCOMPARE(editor->caretPosition(), 4);
        QCOMPARE(changed.count(), 1);
        QVERIFY(!form.cutAction->isEnabled());  // nothing selected now
    }

    // Copy, cut and paste run as long work: the window hands them to its runner
    // with a label, and Cancel (the progress answering false) leaves the clipboard
    // and the image as they were, without a message.
    void longWorkAndCancel_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("cancelled");
        // Each action runs once to the end and once cancelled.
        for (const char* action : {"copy", "cut", "paste"}) {
            QTest::addRow("%s", action) << action << false;
            QTest::addRow("%s cancelled", action) << action << true;
        }
    }

    void longWorkAndCancel()
    {
        QFETCH(QString, action);
        QFETCH(bool, cancelled);

        HexWindow& form = makeWindow(16);
        sorvane::test::FakePrompts prompts;
        form.setPrompts(prompts);
        QStringList labels;
        // The runner set here checks the parent and records the label. It then runs the work at
        // once, handing it a progress callback that returns false to cancel.
        form.setLongWork([&](QWidget* parent, const QString& label, const std::function<void(const Progress&)>& work) {
            QCOMPARE(parent, &form);
            labels << label;
            // The progress arguments are ignored; only the returned flag matters.
            work([&](std::int64_t, std::int64_t) { return !cancelled; });
        });
        QSignalSpy changed(form.hexEditor, &HexEditor::changed);
        // The contents before any action, compared with the contents after whenever nothing may
        // change.
        const std::vector<std::uint8_t> before = sorvane::test::contents(image_);
        form.hexEditor->moveCaret(2, CaretOrigin::Start);
        if (action == "paste") {
            clipboard_.texts = {"AA BB"};
            form.pasteAction->trigger();
            QCOMPARE(labels, QStringList{"Reading the pasted text..."});
            // Cancelled, byte 2 keeps its value 2; otherwise the AA of "AA BB" replaces it.
            QCOMPARE(image_.readByte(2), cancelled ? 2 : 0xAA);
        } else {
            // Cut removes bytes only in insert mode.
            if (action == "cut")
                QTest::keyClick(form.hexEditor, Qt::Key_Insert);
            // Bytes 2 to 5 are four bytes, hence the label "Copying 4 bytes..." for both copy and
            // cut.
            form.hexEditor->setSelection(2, 5);
            form.updateStatusBar();  // Cut is enabled with a selection in insert mode
            (action == "cut" ? form.cutAction : form.copyAsCArrayAction)->trigger();
            QCOMPARE(labels, QStringList{"Copying 4 bytes..."});
            // Cut copies as plain hex; copy goes through the C-array action.
            const QString copied = action == "cut" ? "02030405" : "0x02, 0x03, 0x04, 0x05";
            QCOMPARE(clipboard_.texts, cancelled ? std::vector<QString>{} : std::vector<QString>{copied});
        }
        // Only a finished cut or paste edits, giving one change signal and an undo step. A copy,
        // and every cancel, leaves the contents equal to the snapshot.
        const bool edits = action != "copy" && !cancelled;
        QCOMPARE(changed.count(), edits ? 1 : 0);
        QCOMPARE(image_.canUndo(), edits);
        if (!edits)
            QCOMPARE(sorvane::test::contents(image_), before);
        // Cancel shows no message, and a finished action asks nothing.
        QVERIFY(prompts.questions.empty());
    }

    // The system clipboard takes the copied text's bytes as they are and gives the
    // same buffer back to a paste; to Qt (and so to other programs) it is plain text.
    void systemClipboardKeepsTheBytes()
    {
        QtClipboard clipboard;
        // The UTF-8 bytes of "55 AA é", where é takes two bytes.
        const QByteArray text = QStringLiteral("55 AA \u00E9").toUtf8();
        clipboard.setUtf8(text);
        // Read as text, the same bytes decode as UTF-8 to the original string.
        QCOMPARE(clipboard.text(), QStringLiteral("55 AA \u00E9"));
        const QByteArray back = clipboard.utf8();
        QCOMPARE(back, text);
        // Equal data pointers show utf8() hands back the very buffer given to setUtf8.
        QCOMPARE(back.constData(), text.constData());  // not a copy
        // Text set through setText is read back as its UTF-8 bytes: é becomes C3 A9.
        clipboard.setText(QStringLiteral("\u00E9"));
        QCOMPARE(clipboard.utf8(), QByteArray("\xC3\xA9"));
    }

    // A paste in the program is one step of the history, and the page shows the
    // pasted bytes as it shows typed ones.
    void pasteIsOneStepAndThePageFollows()
    {
        // app holds the main window, the hex window, the image and the fake services used here.
        // The hex window's prompts go to the fake ones.
        Program app;
        app.hex.setPrompts(app.fake.prompts);
        HexEditor* editor = app.hex.hexEditor;
        // The file's bytes before the paste, compared after the undo.
        const sorvane::test::Bytes file = app.bytes();
        editor->moveCaret(coreClockPos, CaretOrigin::Start);
        // The paste reads app.fake.clipboard.held. Read low byte first, 2C then 01 is 0x012C =
        // 300.
        app.fake.clipboard.held = QStringLiteral("2C 01");  // 300 Mhz
        QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(app.image.readByte(coreClockPos), 0x2C);
        QCOMPARE(app.image.readByte(coreClockPos + 1), 0x01);
        // The clock tab shows the pasted value with no further call, and the main window is marked
        // modified.
        QCOMPARE(app.main.clockTab->coreClockList->currentText(), QString("300 Mhz"));
        QVERIFY(app.main.isWindowModified());

        // One Ctrl+Z restores the whole file and leaves nothing to undo, so the two-byte paste was
        // a single step. The clock tab goes back to 200 Mhz.
        QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(app.bytes(), file);
        QCOMPARE(app.main.clockTab->coreClockList->currentText(), QString("200 Mhz"));
        QVERIFY(!app.image.canUndo());
    }
};

QTEST_MAIN(TestHexCopyPaste)
#include "tst_hexcopypaste.moc"
