// The hex window: its design, the status bar texts, its keys, Go to offset, the
// value inspector and the bytes per row.

#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>

#include "hexview/rowwidth.h"
#include "hexwindowfixture.h"
#include "image/layout.h"
#include "mainwindow/clocktab.h"

using namespace sorvane;
using sorvane::test::Program;

// Qt Test calls init before and cleanup after every slot, so each test starts as a first session
// and closes its windows. Tests that call cleanup themselves can open a second window in a
// following session against the settings the first one left behind.
class TestHexWindow : public QObject, private sorvane::test::HexWindowFixture {
    Q_OBJECT

private slots:
    void init() { startAsAFirstSession(); }
    void cleanup() { closeWindows(); }

    void design()
    {
        // The window is made but not shown, so the checks cover the designed state: the editor is
        // disabled, the size is 408 × 504 and there is no size grip.
        HexWindow& form = makeWindow(16, false);
        QCOMPARE(form.windowTitle(), QString("HexView"));
        QCOMPARE(form.size(), QSize(408, 504));
        QVERIFY(!form.hexEditor->isEnabled());
        QVERIFY(!form.statusBar->isSizeGripEnabled());
        // Editing items, Select All, then the window's commands.
        QStringList items;
        // Separators are listed as "-", so the comparison checks their places as well as the texts
        // and order of the actions.
        for (const QAction* action : form.contextMenu->actions())
            items << (action->isSeparator() ? QStringLiteral("-") : action->text());
        QCOMPARE(items, QStringList({"Cut", "Copy as HEX", "Copy as ASCII", "Copy As", "Paste", "-", "Select All", "-",
                                     "Search...", "Go to offset...", "Find Next", "Find Previous", "Next Difference",
                                     "Previous Difference"}));
        QStringList forms;
        for (const QAction* action : form.copyAsMenu->actions())
            forms << action->text();
        QCOMPARE(forms, QStringList({"Hex with Spaces", "C Array", "Plain Text"}));
        QCOMPARE(form.copyAsHexAction->shortcut(), QKeySequence(QKeySequence::Copy));
        QCOMPARE(form.pasteAction->shortcut(), QKeySequence(QKeySequence::Paste));
        QCOMPARE(form.cutAction->shortcut(), QKeySequence(QKeySequence::Cut));
        QVERIFY(!form.cutAction->isEnabled());  // overwrite mode: the length may not change
        QCOMPARE(form.searchAction->text(), QString("Search..."));
        QVERIFY(!form.searchAction->isEnabled());
        QCOMPARE(form.goToOffsetAction->text(), QString("Go to offset..."));

        // Search stays disabled until setSearchEnabled(true). Triggering it then emits
        // searchRequested exactly once.
        QSignalSpy search(&form, &HexWindow::searchRequested);
        form.setSearchEnabled(true);
        form.searchAction->trigger();
        QCOMPARE(search.count(), 1);
    }

    void updateStatusBar_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QByteArray>("bytes");  // written at the caret
        QTest::addColumn<QString>("text");

        // The bytes are written at the caret, and the word reads them little-endian: 2C 01 gives
        // 0x012C = 300. The hex digits of the position follow the image size, from four for 65536
        // bytes down to one for 16 or 1 byte. The last byte has no word, because no next byte
        // exists.
        QTest::newRow("word at the caret")
            << 65536 << 187 << QByteArray::fromHex("2C01") << "Position: 0x00BB  Byte : 44  Word : 300";
        QTest::newRow("last byte: no word") << 65536 << 65535 << QByteArray::fromHex("7F")
                                            << "Position: 0xFFFF  Byte : 127";
        QTest::newRow("one-byte image") << 1 << 0 << QByteArray::fromHex("FE") << "Position: 0x0  Byte : 254";
        QTest::newRow("largest word") << 16 << 14 << QByteArray::fromHex("FFFF")
                                      << "Position: 0xE  Byte : 255  Word : 65535";
    }

    void updateStatusBar()
    {
        QFETCH(int, count);
        QFETCH(int, caret);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);

        HexWindow& form = makeWindow(count);
        for (int i = 0; i < bytes.size(); ++i)
            image_.writeByte(caret + i, static_cast<std::uint8_t>(bytes[i]));
        form.hexEditor->moveCaret(caret, CaretOrigin::Start);
        form.updateStatusBar();
        QCOMPARE(bar(), text);
    }

    void statusBarOnEmptyImageKeepsText()
    {
        HexWindow& form = makeWindow(4);
        form.updateStatusBar();
        const QString before = bar();
        // With no bytes left, updateStatusBar has nothing to read and leaves the earlier text in
        // place.
        image_.setByteCount(0);
        form.updateStatusBar();
        QCOMPARE(bar(), before);
    }

    void keysAndClicksUpdateTheBar()
    {
        HexWindow& form = makeWindow(64);
        HexEditor* editor = form.hexEditor;
        editor->setFocus();
        QTest::keyClick(editor, Qt::Key_Right);
        // From 0, Right moves to 1, where the image holds 01 02, so the word is 0x0201 = 513.
        QCOMPARE(bar(), QString("Position: 0x01  Byte : 1  Word : 513"));

        // Typing: the bar is written before the byte changes and again when the key is released.
        QTest::keyClicks(editor, "F");
        // F replaces the high nibble: 0x01 becomes 0xF1 = 241, and the word becomes 0x02F1 = 753.
        QCOMPARE(bar(), QString("Position: 0x01  Byte : 241  Word : 753"));

        // A click on the centre of byte 9's hex cell moves the caret there, and the bar follows
        // the mouse as it follows keys.
        const QRect cell = editor->cellRect(9, false);
        QTest::mouseClick(editor->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(bar(), QString("Position: 0x09  Byte : 9  Word : 2569"));
    }

    void keysOfTheWindow()
    {
        HexWindow& form = makeWindow(64);
        // The fake prompts take their answers from textAnswers and record each question, so Ctrl+G
        // needs no real dialog.
        sorvane::test::FakePrompts prompts;
        form.setPrompts(prompts);
        form.setSearchEnabled(true);
        // Shortcuts only fire in the active window, so the test waits until it is.
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        HexEditor* editor = form.hexEditor;
        editor->setFocus();

        // Ctrl+G asks for an offset.
        prompts.textAnswers = {QStringLiteral("0x1F")};
        QTest::keyClick(editor, Qt::Key_G, Qt::ControlModifier);
        QCOMPARE(editor->caretPosition(), 31);
        // 0x1F is 31, and the word reads bytes 0x1F and 0x20: 0x201F = 8223.
        QCOMPARE(bar(), QString("Position: 0x1F  Byte : 31  Word : 8223"));

        // Ctrl+A selects everything, Ctrl+C copies it as hex.
        editor->setSelection(2, 4);
        QTest::keyClick(editor, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(clipboard_.texts.back(), QString("020304"));
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(form.selectionLabel->text(), QString("Selected: 64"));

        QSignalSpy search(&form, &HexWindow::searchRequested);
        QTest::keyClick(editor, Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(search.count(), 1);
    }

    // The caret starts at 5 and the image has 64 bytes. A signed entry counts from the caret:
    // +0x10 gives 21, −5 gives 0, −6 gives −1 and +59 gives 64, and both of those last two are out
    // of range. Text longer than 40 characters is cut to 40 with an ellipsis in the message. A
    // refused entry leaves the caret at 5.
    void goToOffset_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("message");  // over the hex window; empty: none

        const QString howTo = " Type hex digits after 0x (0x1F0) or a decimal number (496).";
        QTest::newRow("hex") << "0x1F" << 31 << "";
        QTest::newRow("decimal") << "40" << 40 << "";
        QTest::newRow("spaces around, lower case") << " 0x3f " << 63 << "";
        QTest::newRow("past the end") << "64" << 5 << "Offset out of range: 64. The image holds offsets 0 to 0x3F.";
        QTest::newRow("far past the end") << "0xFFFFFFFF" << 5
                                          << "Offset out of range: 0xFFFFFFFF. The image holds offsets 0 to 0x3F.";
        QTest::newRow("not a number") << "zz" << 5 << "Not an offset: zz." + howTo;
        QTest::newRow("nothing typed") << "" << 5 << "Not an offset: nothing was typed." + howTo;
        QTest::newRow("only spaces") << "   " << 5 << "Not an offset: nothing was typed." + howTo;
        QTest::newRow("forwards from the caret") << "+0x10" << 21 << "";
        QTest::newRow("backwards from the caret") << "-5" << 0 << "";
        QTest::newRow("before the start") << "-6" << 5 << "Offset out of range: -6. The image holds offsets 0 to 0x3F.";
        QTest::newRow("past the end from the caret") << "+59" << 5
                                                     << "Offset out of range: +59. The image holds offsets 0 to 0x3F.";
        QTest::newRow("a sign alone") << "+" << 5 << "Not an offset: +." + howTo;
        QTest::newRow("two signs") << "--1" << 5 << "Not an offset: --1." + howTo;
        QTest::newRow("0x alone") << "0x" << 5 << "Not an offset: 0x." + howTo;
        QTest::newRow("a long text is cut") << QString(60, 'z') << 5
                                            << "Not an offset: " + QString(40, 'z') + QChar(0x2026) + "." + howTo;
    }

    void goToOffset()
    {
        QFETCH(QString, typed);
        QFETCH(int, caret);
        QFETCH(QString, message);

        // Answers as the fake does, and keeps the window each box stood over.
        struct Prompts : sorvane::test::FakePrompts {
            // Records the parent of each choose call. Only the error box goes through choose, so
            // one entry means the error stood over the hex window.
            std::vector<QWidget*> parents;
            int choose(QWidget* parent, const QString& question, const QStringList& answers) override
            {
                parents.push_back(parent);
                return FakePrompts::choose(parent, question, answers);
            }
        } prompts;
        HexWindow& form = makeWindow(64);
        form.setPrompts(prompts);
        form.hexEditor->moveCaret(5, CaretOrigin::Start);
        prompts.textAnswers = {typed};

        form.goToOffsetAction->trigger();

        QCOMPARE(form.hexEditor->caretPosition(), caret);
        // Errors are shown through the prompts over the hex window, not through the shared
        // messages_.
        QVERIFY(messages_.shown.empty());
        if (message.isEmpty()) {
            QCOMPARE(prompts.questions, std::vector<QString>{"Go to offset"});
            return;
        }
        // The first question is the "Go to offset" request itself and the second is the error
        // text.
        QCOMPARE(prompts.questions.size(), std::size_t{2});
        QCOMPARE(prompts.questions[1], message);
        QCOMPARE(prompts.parents, std::vector<QWidget*>{&form});
    }

    // The inspector reads the bytes at the caret and follows every move and edit.
    void inspectorFollowsTheCaretAndEdits()
    {
        HexWindow& form = makeWindow(64);
        // The inspector is shown by default, with its menu action checked.
        QVERIFY(form.inspectorDock->isVisible());
        QVERIFY(form.inspectorAction->isChecked());
        HexEditor* editor = form.hexEditor;
        editor->setFocus();
        // At offset 1 the bytes are 01 02 03 04: 16-bit LE is 0x0201 = 513 and BE is 0x0102 = 258,
        // 32-bit LE is 0x04030201 = 67305985 and BE is 0x01020304 = 16909060.
        QTest::keyClick(editor, Qt::Key_Right);  // 01 02 03 04
        QCOMPARE(reading("8-bit"), QString("1"));
        QCOMPARE(reading("16-bit LE"), QString("513"));
        QCOMPARE(reading("16-bit BE"), QString("258"));
        QCOMPARE(reading("32-bit LE"), QString("67305985"));
        QCOMPARE(reading("32-bit BE"), QString("16909060"));
        QCOMPARE(form.inspector->bitsLabel->text(), QString("00000001"));
        QCOMPARE(form.inspector->clockLabel->text(), QString());

        // Typing F makes the byte 0xF1: 241 unsigned, −15 signed, bits 11110001.
        QTest::keyClicks(editor, "F");  // F1
        QCOMPARE(reading("8-bit"), QString("241"));
        QCOMPARE(reading("8-bit", true), QString("-15"));
        QCOMPARE(form.inspector->bitsLabel->text(), QString("11110001"));
        // An undo made on the image directly reaches the inspector only through refreshHexWindow.
        image_.undo();
        link_->refreshHexWindow();
        QCOMPARE(reading("8-bit"), QString("1"));
        image_.redo();
        link_->refreshHexWindow();
        QCOMPARE(reading("8-bit"), QString("241"));

        // Near the end the wider readings have too few bytes.
        const QRect cell = editor->cellRect(62, false);
        QTest::mouseClick(editor->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(reading("16-bit BE"), QString("15935"));
        QCOMPARE(reading("32-bit LE"), QString("-"));
        QCOMPARE(reading("32-bit BE", true), QString("-"));
    }

    // On a clock field the inspector shows the clock as the page does, also after a pick there.
    void inspectorShowsTheClockAndFollowsAPick()
    {
        Program app;
        // coreClockPos + 1 is a caret offset on which the inspector shows the clock, and
        // coreClockPos + 2 is one on which it shows none.
        app.hex.hexEditor->moveCaret(coreClockPos + 1, CaretOrigin::Start);
        app.hex.updateStatusBar();
        QCOMPARE(app.hex.inspector->clockLabel->text(), QString("200 Mhz"));
        QComboBox* list = app.main.clockTab->coreClockList;
        const int item = list->findText(QStringLiteral("300 Mhz"));
        list->setCurrentIndex(item);
        // setCurrentIndex alone emits no activated signal, so it is emitted by hand, as a user's
        // pick in the main window's clock page would do.
        emit list->activated(item);
        QCOMPARE(app.hex.inspector->clockLabel->text(), QString("300 Mhz"));
        // The 8-bit reading must agree with the byte the pick wrote.
        QCOMPARE(app.hex.inspector->unsignedLabels[0]->text(), QString::number(app.image.readByte(coreClockPos + 1)));
        app.hex.hexEditor->moveCaret(coreClockPos + 2, CaretOrigin::Start);
        app.hex.updateStatusBar();
        QCOMPARE(app.hex.inspector->clockLabel->text(), QString());
    }

    // Hidden, the inspector reads nothing; its state is kept for the next window.
    void inspectorHiddenAndKept()
    {
        HexWindow& form = makeWindow(64);
        form.hexEditor->moveCaret(2, CaretOrigin::Start);
        form.updateStatusBar();
        QCOMPARE(reading("8-bit"), QString("2"));

        // The action toggles the dock and stores the choice in QSettings at once.
        form.inspectorAction->trigger();
        QVERIFY(!form.inspectorDock->isVisible());
        QCOMPARE(QSettings().value("hexWindow/valueInspectorShown").toBool(), false);
        form.hexEditor->moveCaret(9, CaretOrigin::Start);
        form.updateStatusBar();
        // The reading keeps offset 2's value, because a hidden inspector is not updated.
        QCOMPARE(reading("8-bit"), QString("2"));  // not read while hidden

        // The dock's own close button hides it as the menu does.
        form.inspectorAction->trigger();
        QVERIFY(form.inspectorDock->isVisible());
        QCOMPARE(reading("8-bit"), QString("9"));  // read again once shown
        QCOMPARE(QSettings().value("hexWindow/valueInspectorShown").toBool(), true);
        form.inspectorDock->close();
        QVERIFY(!form.inspectorAction->isChecked());
        QCOMPARE(QSettings().value("hexWindow/valueInspectorShown").toBool(), false);

        // The next session's window starts without it.
        cleanup();
        HexWindow& next = makeWindow(64);
        QVERIFY(next.inspectorDock->isHidden());
        QVERIFY(!next.inspectorAction->isChecked());
    }

    // The shown inspector stays on for the next session when the window closes
    // and goes, as the program does when it ends: only the user hides it.
    void inspectorStaysOnWhenTheWindowGoes()
    {
        HexWindow& form = makeWindow(64);
        QVERIFY(form.inspectorDock->isVisible());
        form.close();
        cleanup();
        // The default of true means a missing key passes too: what matters is that closing the
        // window did not store false.
        QVERIFY(QSettings().value("hexWindow/valueInspectorShown", true).toBool());
        HexWindow& next = makeWindow(64);
        QVERIFY(next.inspectorDock->isVisible());
        QVERIFY(next.inspectorAction->isChecked());
    }

    // A note on a search or a jump, the selection's length and the typing mode each
    // have their own place: the caret's text in the status bar stays as it was.
    void notesKeepTheirPlaceBesideTheCaretsText()
    {
        HexWindow& form = makeWindow(0x10000);
        // The test runs at the designed width, where the status bar has the least room.
        QCOMPARE(form.width(), 408);
        form.hexEditor->moveCaret(0xFFE0, CaretOrigin::Start);
        form.updateStatusBar();
        QCOMPARE(bar(), QString("Position: 0xFFE0  Byte : 224  Word : 57824"));
        // Image of the caret's text alone, compared after the note, selection and mode have all
        // been set.
        const QImage caretText = form.statusBar->grab().toImage();

        form.showSearchNote(QStringLiteral("Search wrapped to the start."));
        form.hexEditor->setSelection(0xFFE0, 0xFFE0);
        form.updateModeAndSelection();
        QCOMPARE(form.statusBar->grab().toImage(), caretText);
        const auto inWindow = [&form](const QWidget* w) { return QRect(w->mapTo(&form, QPoint(0, 0)), w->size()); };
        const QList<QLabel*> labels{form.searchNoteLabel, form.selectionLabel, form.modeLabel};
        for (QLabel* label : labels) {
            QVERIFY(label->isVisible());
            // Each label lies outside the status bar's own area and overlaps no other label, so
            // none can cover the caret's text.
            QVERIFY(!inWindow(label).intersects(inWindow(form.statusBar)));
            // QTRY waits for the layout to settle before requiring that each label has room for
            // its whole text.
            QTRY_VERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->text()));  // not cut
            for (QLabel* other : labels)
                QVERIFY(other == label || !inWindow(label).intersects(inWindow(other)));
        }
    }

    // 16 and 32 bytes per row in the narrow window: the offsets stay in place while
    // the columns scroll sideways, and the caret's row stays in full view above the
    // scroll bar that comes up.
    void offsetsStayAndTheCaretRowShowsWhole_data()
    {
        QTest::addColumn<int>("bytesPerRow");
        QTest::newRow("16") << 16;
        QTest::newRow("32") << 32;
    }
    void offsetsStayAndTheCaretRowShowsWhole()
    {
        QFETCH(int, bytesPerRow);
        HexWindow& form = makeWindow(0x10000);
        HexEditor& editor = *form.hexEditor;
        editor.moveCaret(0xFFFF, CaretOrigin::Start);
        // 0xFFFF is the last byte, so its row is the last one, right above the horizontal scroll
        // bar that these row widths bring up.
        form.chooseBytesPerRow(bytesPerRow);
        QScrollBar* sideways = editor.horizontalScrollBar();
        QTRY_VERIFY(sideways->isVisible());
        const auto caretRowShown = [&] {
            const QRect cell = editor.cellRect(editor.caretPosition(), editor.charColumnActive());
            return cell.top() >= 0 && cell.bottom() < editor.viewport()->height();
        };
        QVERIFY(caretRowShown());

        // Most of the offsets' column: it ends half a character before the first cell.
        const int gutter = editor.cellRect(static_cast<Pos>(editor.topRow() * bytesPerRow), false).left() * 3 / 4;
        const QImage before = editor.viewport()->grab().toImage().copy(0, 0, gutter, editor.viewport()->height());
        sideways->setValue(sideways->maximum());
        QVERIFY(caretRowShown());  // the caret's cell is the row's last: shown at the right
        const QImage after = editor.viewport()->grab().toImage().copy(0, 0, gutter, editor.viewport()->height());
        // The offsets column must look the same after scrolling fully right, so the offsets do not
        // scroll sideways.
        QCOMPARE(after, before);
        // A click on the offsets lands on the row's first byte.
        QTest::mouseClick(editor.viewport(), Qt::LeftButton, {}, QPoint(gutter / 2, editor.cellRect(0xFFFF, false).center().y()));
        // The caret was in the last row, whose first byte is 0x10000 minus the bytes per row.
        QCOMPARE(editor.caretPosition(), 0x10000 - bytesPerRow);
    }

    void bytesPerRowChoices()
    {
        HexWindow& form = makeWindow(1024);
        QTRY_COMPARE(form.hexEditor->bytesPerRow(), 8);
        // Action 0 is Auto, the width rule; actions 2 and 3 give 16 and 32 bytes per row.
        QVERIFY(form.bytesPerRowActions[0]->isChecked());
        QCOMPARE(form.bytesPerRowActions[0]->text(), QString("&Auto"));

        form.bytesPerRowActions[2]->trigger();  // 16
        QCOMPARE(form.hexEditor->bytesPerRow(), 16);
        QVERIFY(form.bytesPerRowActions[2]->isChecked());
        QVERIFY(!form.bytesPerRowActions[0]->isChecked());
        // The fixed count is stored, so the next window starts with it.
        QCOMPARE(QSettings().value("hexWindow/bytesPerRow").toInt(), 16);
        form.resize(600, 504);  // a fixed count ignores the width
        QTRY_COMPARE(form.hexEditor->width(), 600);
        QCOMPARE(form.hexEditor->bytesPerRow(), 16);

        cleanup();
        HexWindow& next = makeWindow(1024);
        QTRY_COMPARE(next.hexEditor->bytesPerRow(), 16);
        QVERIFY(next.bytesPerRowActions[2]->isChecked());
        next.bytesPerRowActions[3]->trigger();
        QCOMPARE(next.hexEditor->bytesPerRow(), 32);
        // Auto stores 0 and applies bytesPerRowForWidth to the current width again.
        next.bytesPerRowActions[0]->trigger();  // Auto: the width rule again
        QCOMPARE(next.hexEditor->bytesPerRow(), bytesPerRowForWidth(next.hexEditor->width()));
        QCOMPARE(QSettings().value("hexWindow/bytesPerRow").toInt(), 0);
        QVERIFY(messages_.shown.empty());
    }

    // Go to offset brings the target's row to the middle of the view.
    void goToOffsetCentresTheRow()
    {
        sorvane::test::FakePrompts prompts;
        HexWindow& form = makeWindow(8 * 1000);
        form.setPrompts(prompts);
        QTRY_COMPARE(form.hexEditor->bytesPerRow(), 8);
        HexEditor& editor = *form.hexEditor;
        // The expected top row is the target's row minus half the visible rows.
        const int half = editor.visibleRows() / 2;
        struct Case {
            const char* typed;
            Pos caret;
            qint64 top;
        };
        // The cases run in order, as the signed entries count from the caret the last case left.
        // 0x1000 + 0x80 = 0x1080, and 0x1080 − 800 = 3424. Offset 8 sits in row 1, so the top row
        // stops at 0. 8 + 7980 = 7988 sits in row 998, so the top row stops at 1000 minus the
        // visible rows.
        for (const Case c : {Case{"0x1000", 0x1000, 0x1000 / 8 - half}, Case{"+0x80", 0x1080, 0x1080 / 8 - half},
                             Case{"-800", 0x1080 - 800, (0x1080 - 800) / 8 - half},
                             Case{"8", 8, 0},  // near the start: as near as it goes
                             Case{"+7980", 7988, 1000 - editor.visibleRows()}}) {
            prompts.textAnswers = {QString::fromLatin1(c.typed)};
            form.goToOffsetAction->trigger();
            QCOMPARE(editor.caretPosition(), c.caret);
            QCOMPARE(editor.topRow(), c.top);
            QVERIFY(bar().startsWith("Position: " + editor.positionText(c.caret)));
        }
    }

    void statusBarShowsModeAndSelection()
    {
        HexWindow& form = makeWindow(64);
        HexEditor* editor = form.hexEditor;
        editor->setFocus();
        // The editor starts in overwrite mode (OVR) with nothing selected.
        QCOMPARE(form.modeLabel->text(), QString("OVR"));
        QCOMPARE(form.selectionLabel->text(), QString());
        QTest::keyClick(editor, Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClick(editor, Qt::Key_Right, Qt::ShiftModifier);
        // Two shift-steps from 0 select bytes 0 to 2 inclusive: three bytes.
        QCOMPARE(form.selectionLabel->text(), QString("Selected: 3"));
        QTest::keyClick(editor, Qt::Key_Escape);
        QTest::keyClick(editor, Qt::Key_Insert);
        QCOMPARE(form.modeLabel->text(), QString("INS"));
        QCOMPARE(form.selectionLabel->text(), QString());
        // At the append position there is no byte to show, only where the caret stands.
        QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(bar(), QString("Position: 0x40"));
    }
};

QTEST_MAIN(TestHexWindow)
#include "tst_hexwindow.moc"
