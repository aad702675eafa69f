// Comparing the image with another one in the compare window: opening the other
// image, the rows, taking values across (one undo step per take), the hex
// window's difference marks, the other image's byte and the jump keys.

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTest>

#include "fields/comparison.h"
#include "hexview/hexeditor.h"
#include "hexview/hexwindow.h"
#include "image/layout.h"
#include "mainwindow/clocktab.h"
#include "mainwindow/comparewindow.h"
#include "mainwindow/mainwindow.h"
#include "support/biosbuilder.h"
#include "support/editorwindows.h"
#include "support/testfolder.h"

using namespace sorvane;
using namespace sorvane::test;

namespace {

// The other image: the core clock at 300 MHz, the message colour Green, two bytes
// outside the fields, and eight bytes more at the end.
Bytes otherImage()
{
    // The five bytes start pllOffset before coreClockPos, so they span the PLL setting and the
    // clock. The tests compare the edited image with theirs_ byte by byte, so these values are
    // what a take must copy.
    Bytes b = BiosBuilder().at(coreClockPos - pllOffset, {0x29, 0x01, 0x00, 0x2C, 0x01}).at(msgColorPos, {2}).bytes();
    // The two bytes sit next to each other and form one range row, named "bytes 0x1234-0x1235, 2
    // bytes", not two rows.
    b[0x1234] = 0x11;
    b[0x1235] = 0x22;
    // The tail row is named bytes 0x10000-0x10007, so mine_ has 0x10000 bytes. A take of that row
    // has to grow the edited image by eight bytes.
    b.insert(b.end(), 8, 0x77);
    return b;
}

// Returns the row whose name matches exactly, or -1 when no shown row has it. QCOMPARE(rowOf(...),
// -1) therefore checks that a row has left the list.
int rowOf(const CompareWindow& window, const std::string& name)
{
    // The position in shownRows is used as the table's row number when cell and pickRows index the
    // model.
    const std::vector<ComparisonRow>& rows = window.shownRows();
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].name == name)
            return static_cast<int>(i);
    return -1;
}

QString cell(const CompareWindow& window, int row, int column)
{
    // The columns are Field, Position, This image and Other image, in that order, as the header
    // check in the first test shows.
    return window.rowTable->model()->index(row, column).data().toString();
}

}  // namespace

// QTest runs every slot on one instance, so dir_ and both images are shared by all the tests. Each
// test builds its own EditorWindows.
class CompareTest : public QObject {
    Q_OBJECT

    TestFolder dir_;
    // otherImage starts from the same builder, so the two images differ only where it sets bytes
    // and in the tail.
    Bytes mine_ = BiosBuilder().bytes();
    Bytes theirs_ = otherImage();

    // The image loaded and compared with the other one through File > Compare With....
    CompareWindow* compare(EditorWindows& app)
    {
        app.main.show();
        app.main.file().loadFile(dir_.writeFile("mine.rom", mine_));
        // Queued before the trigger, because the fake file dialog answers Compare With from this
        // list.
        app.fake.dialogs.openAnswers.push_back({dir_.writeFile("theirs.rom", theirs_), 1});
        app.main.compareAction->trigger();
        // Null when no compare window is open; callers check it with QVERIFY.
        return app.main.compareWindow();
    }

    static void pickRows(CompareWindow& window, std::initializer_list<int> rows)
    {
        QItemSelectionModel* selection = window.rowTable->selectionModel();
        // Clearing first leaves exactly the listed rows selected, whatever an earlier take left
        // selected.
        selection->clearSelection();
        for (const int row : rows) {
            // A -1 from rowOf means the row is not shown. The failure is recorded here and
            // pickRows returns before selecting anything for it.
            QVERIFY(row >= 0);
            // Select | Rows selects the whole row from its first cell, which is what selectedRows
            // later reports.
            selection->select(window.rowTable->model()->index(row, 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }

private slots:
    void compareWithListsTheDifferingRowsAndKeepsTheEditedImage()
    {
        EditorWindows app;
        CompareWindow* window = compare(app);
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QCOMPARE(app.main.compareAction->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_D));
        // Three fields are the core clock, the core clock PLL and the message colour: taking the
        // clock later removes two rows and leaves 1 field. The two ranges are the pair at 0x1234
        // and the tail.
        QCOMPARE(window->summaryLabel->text(), QStringLiteral("3 fields and 2 other ranges differ"));
        QVERIFY(window->differencesOnlyCheckBox->isChecked());
        const QStringList headers{"Field", "Position", "This image", "Other image"};
        for (int c = 0; c < 4; ++c)
            QCOMPARE(window->rowTable->model()->headerData(c, Qt::Horizontal).toString(), headers[c]);
        const int clock = rowOf(*window, "core clock");
        QCOMPARE(cell(*window, clock, 1), QStringLiteral("187-188"));
        // Field values go through the field's own formatting, while a range row shows its bytes in
        // hex, as the check after next does.
        QCOMPARE(cell(*window, clock, 2), QStringLiteral("200 Mhz"));
        QCOMPARE(cell(*window, clock, 3), QStringLiteral("300 Mhz"));
        QCOMPARE(cell(*window, rowOf(*window, "bytes 0x1234-0x1235, 2 bytes"), 3), QStringLiteral("11 22"));
        QVERIFY(rowOf(*window, "bytes 0x10000-0x10007, 8 bytes, only in the other image") >= 0);
        // Unticked, every field is listed, equal ones too.
        window->differencesOnlyCheckBox->click();
        // knownFields.size() rows for the fields plus the two ranges outside them. Each field
        // appears once whether or not it differs.
        QCOMPARE(window->rowTable->model()->rowCount(), static_cast<int>(knownFields.size()) + 2);
        // The file being edited stays the current one; the other is not written.
        QVERIFY(app.main.file().currentFile().endsWith("mine.rom"));
        QCOMPARE(slurp(QFile::encodeName(dir_.filePath("theirs.rom")).toStdString()), theirs_);
        // Opening a comparison makes no edit, so the main window carries no modified mark.
        QVERIFY(!app.main.isWindowModified());
    }

    void theDialogIsTitledCompareWith()
    {
        EditorWindows app;
        QVERIFY(compare(app));
        // Exactly one file dialog was opened for the compare.
        QCOMPARE(app.fake.dialogs.openCalls.size(), std::size_t{1});
        QCOMPARE(app.fake.dialogs.openCalls[0].title, QStringLiteral("Compare With"));
    }

    void compareOnTheCommandLineOpensAfterTheFile()
    {
        EditorWindows app;
        app.main.setStartupFile(QFile::encodeName(dir_.writeFile("mine.rom", mine_)));
        // Both files are set before show. After show, the edited file is the current one and the
        // compare window names the other file.
        app.main.setStartupCompareFile(QFile::encodeName(dir_.writeFile("theirs.rom", theirs_)));
        app.main.show();
        QVERIFY(app.main.file().currentFile().endsWith("mine.rom"));
        QVERIFY(app.main.compareWindow());
        QCOMPARE(app.main.compareWindow()->windowTitle(), QStringLiteral("Compare with theirs.rom"));
    }

    void aFileThatCannotBeReadIsRefusedAsOpenRefusesIt()
    {
        EditorWindows app;
        app.main.show();
        app.fake.dialogs.openAnswers.push_back({dir_.filePath("missing.rom"), 1});
        app.main.compareAction->trigger();  // nothing loaded yet
        QCOMPARE(app.fake.messages.shown.size(), std::size_t{1});
        app.main.file().loadFile(dir_.writeFile("mine.rom", mine_));
        app.main.compareAction->trigger();
        // An unreadable other file opens no compare window and adds a second message.
        QVERIFY(!app.main.compareWindow());
        QCOMPARE(app.fake.messages.shown.size(), std::size_t{2});
        // Only the start of the message is checked.
        QVERIFY(QString::fromStdString(app.fake.messages.shown.back()).startsWith("Cant open File!"));
    }

    void takeFromOtherWritesThroughTheFieldRulesInOneUndoStep()
    {
        EditorWindows app;
        CompareWindow* window = compare(app);
        // One row with Enter: the clock writes its PLL and its MHz; the page follows.
        const int clock = rowOf(*window, "core clock");
        // Enter is sent to the list, so the list needs focus. The row is made both current and
        // selected.
        window->rowTable->setFocus();
        window->rowTable->setCurrentIndex(window->rowTable->model()->index(clock, 0));
        pickRows(*window, {clock});
        QTest::keyClick(window->rowTable, Qt::Key_Return);
        // The loop runs from the first PLL byte to the last clock byte. One take of the clock row
        // copied both the PLL setting and the clock.
        for (Pos p = coreClockPos - pllOffset; p < coreClockPos + clockLen; ++p)
            QCOMPARE(app.image.readByte(p), theirs_[static_cast<std::size_t>(p)]);
        // The clock tab reads the new bytes and shows the other image's clock.
        QCOMPARE(app.main.clockTab->coreClockList->currentText(), QStringLiteral("300 Mhz"));
        QVERIFY(app.main.isWindowModified());
        // Once equal, both the clock row and the PLL row leave the list, and the summary drops
        // from 3 fields to 1.
        QCOMPARE(rowOf(*window, "core clock"), -1);
        QCOMPARE(rowOf(*window, "core clock PLL"), -1);
        QCOMPARE(window->summaryLabel->text(), QStringLiteral("1 field and 2 other ranges differ"));

        // Several rows with the button: one step for all of them.
        pickRows(*window, {rowOf(*window, "message color"), rowOf(*window, "bytes 0x1234-0x1235, 2 bytes"),
                           rowOf(*window, "bytes 0x10000-0x10007, 8 bytes, only in the other image")});
        // One click takes all three selected rows.
        window->takeButton->click();
        // Every byte now equals the other image, the eight-byte tail included.
        QCOMPARE(app.bytes(), theirs_);
        QCOMPARE(window->summaryLabel->text(), QStringLiteral("The images are identical"));
        QCOMPARE(window->rowTable->model()->rowCount(), 0);

        app.main.undoAction->trigger();  // the three rows come back at once
        QCOMPARE(window->summaryLabel->text(), QStringLiteral("1 field and 2 other ranges differ"));
        // Undoing the three-row take also removes the tail, so the byte count is back to mine_'s
        // size.
        QCOMPARE(app.image.byteCount(), static_cast<Pos>(mine_.size()));
        app.main.undoAction->trigger();  // then the clock
        // Two undos give back the loaded bytes exactly, and the modified mark goes with them.
        QCOMPARE(app.bytes(), mine_);
        QCOMPARE(window->summaryLabel->text(), QStringLiteral("3 fields and 2 other ranges differ"));
        QCOMPARE(app.main.clockTab->coreClockList->currentText(), QStringLiteral("200 Mhz"));
        QVERIFY(!app.main.isWindowModified());
        // Redo takes the clock again, so its row leaves the list once more.
        app.main.redoAction->trigger();
        QCOMPARE(rowOf(*window, "core clock"), -1);
    }

    // After a take the selection stays on what was taken: the row, now equal, with
    // "Differences only" unticked; nothing where the row went with it ticked, so a
    // second Enter takes nothing. The keyboard stays in the list.
    void takeFromOtherKeepsTheSelectionOnWhatWasTaken_data()
    {
        QTest::addColumn<bool>("differencesOnly");
        QTest::newRow("differences only") << true;
        QTest::newRow("every field") << false;
    }
    void takeFromOtherKeepsTheSelectionOnWhatWasTaken()
    {
        QFETCH(bool, differencesOnly);
        EditorWindows app;
        CompareWindow* window = compare(app);
        // The box starts ticked. setChecked keeps it ticked for the "differences only" row and
        // unticks it for the "every field" row.
        window->differencesOnlyCheckBox->setChecked(differencesOnly);
        window->activateWindow();
        // The window must be active so that the later check that it still is means something.
        QVERIFY(QTest::qWaitForWindowActive(window));
        window->rowTable->setFocus();
        window->rowTable->setCurrentIndex(window->rowTable->model()->index(rowOf(*window, "message color"), 0));
        // Making a row current already marks its bytes in the hex window, before anything is
        // taken.
        QCOMPARE(app.hex.fieldRange(), (ByteRange{msgColorPos, 1}));
        QTest::keyClick(window->rowTable, Qt::Key_Return);
        QCOMPARE(app.image.readByte(msgColorPos), theirs_[msgColorPos]);
        QCOMPARE(QApplication::activeWindow(), window);

        const QModelIndexList selected = window->rowTable->selectionModel()->selectedRows();
        if (differencesOnly) {
            QCOMPARE(rowOf(*window, "message color"), -1);
            QVERIFY(selected.isEmpty());
            const std::vector<std::uint8_t> before = app.bytes();
            // With nothing selected, a second Enter leaves every byte as it was and shows no
            // message.
            QTest::keyClick(window->rowTable, Qt::Key_Return);
            QCOMPARE(app.bytes(), before);
            QVERIFY(app.fake.messages.shown.empty());
        } else {
            // With every field listed, the now equal row stays and is both the one selected row
            // and the current row.
            QCOMPARE(selected.size(), 1);
            QCOMPARE(selected[0].row(), rowOf(*window, "message color"));
            QCOMPARE(window->rowTable->currentIndex().row(), rowOf(*window, "message color"));
        }
        // The taken bytes stay marked in the hex window until another row is selected.
        QCOMPARE(app.hex.fieldRange(), (ByteRange{msgColorPos, 1}));
        window->rowTable->setCurrentIndex(window->rowTable->model()->index(rowOf(*window, "core clock"), 0));
        // The clock row marks clockLen bytes from coreClockPos; the PLL setting belongs to its own
        // row.
        QCOMPARE(app.hex.fieldRange(), (ByteRange{coreClockPos, clockLen}));
    }

    void aSelectedRowIsMarkedInTheHexWindow()
    {
        EditorWindows app;
        CompareWindow* window = compare(app);
        window->rowTable->setCurrentIndex(window->rowTable->model()->index(rowOf(*window, "message color"), 0));
        // Selecting a row shows the hex window, marks the row's bytes and puts the caret on the
        // first of them.
        QVERIFY(app.hex.isVisible());
        QCOMPARE(app.hex.fieldRange(), (ByteRange{msgColorPos, 1}));
        QCOMPARE(app.hex.hexEditor->caretPosition(), msgColorPos);
    }

    void theHexWindowMarksTheDifferencesAndJumpsBetweenThem()
    {
        EditorWindows app;
        compare(app);
        // The hex window is shown and activated so that the key clicks reach its editor.
        app.main.hexViewAction->trigger();
        app.hex.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&app.hex));
        HexEditor* view = app.hex.hexEditor;
        view->setFocus();
        // The caret starts at byte 0, so the first Alt+Down finds the first difference in the
        // image.
        view->moveCaret(0, CaretOrigin::Start);
        // cellColors takes a column and a row counted from 1, plus the position. With 16 bytes per
        // row, 0x1234 (4660) gives column 5 and row 292.
        const auto colorsAt = [&](Pos p) { return view->cellColors(1 + p % view->bytesPerRow(), 1 + p / view->bytesPerRow(), p); };
        QCOMPARE(colorsAt(0x1234).background, HexWindow::differenceBackground());
        // 0x1236 is the byte just past the differing pair, so the mark ends with the range.
        QVERIFY(colorsAt(0x1236).background != HexWindow::differenceBackground());

        // Alt+Down / Alt+Up: from range to range, the other image's byte in the status bar.
        QTest::keyClick(view, Qt::Key_Down, Qt::AltModifier);
        // The jumps go in position order: the PLL bytes, the clock, the message colour, then the
        // pair at 0x1234. The PLL setting and the clock are separate rows, so they are separate
        // stops.
        QCOMPARE(view->caretPosition(), coreClockPos - pllOffset);
        // The other image's byte at the caret is shown in decimal.
        QVERIFY(app.hex.statusBar->currentMessage().endsWith(QStringLiteral("Other : 41")));  // 0x29
        QTest::keyClick(view, Qt::Key_Down, Qt::AltModifier);
        QCOMPARE(view->caretPosition(), coreClockPos);
        QTest::keyClick(view, Qt::Key_Down, Qt::AltModifier);
        QCOMPARE(view->caretPosition(), msgColorPos);
        QTest::keyClick(view, Qt::Key_Down, Qt::AltModifier);
        QCOMPARE(view->caretPosition(), Pos{0x1234});
        // Alt+Up goes back one range.
        QTest::keyClick(view, Qt::Key_Up, Qt::AltModifier);
        QCOMPARE(view->caretPosition(), msgColorPos);

        // A typed byte that equals the other image's ends that difference: the
        // mark and the row go at once.
        CompareWindow* window = app.main.compareWindow();
        view->moveCaret(0x1234, CaretOrigin::Start);
        // Two hex digits make one byte and the caret moves on, so "1122" writes 0x11 and 0x22,
        // equal to the other image's pair.
        QTest::keyClicks(view, "1122");
        QVERIFY(colorsAt(0x1234).background != HexWindow::differenceBackground());
        QCOMPARE(rowOf(*window, "bytes 0x1234-0x1235, 2 bytes"), -1);
        // With that range gone, the summary counts 1 other range, in the singular.
        QCOMPARE(window->summaryLabel->text(), QStringLiteral("3 fields and 1 other range differ"));
    }

    void closingTheCompareWindowEndsTheComparison()
    {
        EditorWindows app;
        CompareWindow* window = compare(app);
        // While the compare window is open, the hex window holds the comparison and its
        // next-difference action is enabled.
        QVERIFY(app.hex.comparison());
        QVERIFY(app.hex.nextDifferenceAction->isEnabled());
        // Closing the window alone ends everything: the main window drops it, and the hex window
        // drops the comparison and disables the jump.
        window->close();
        QVERIFY(!app.main.compareWindow());
        QVERIFY(!app.hex.comparison());
        QVERIFY(!app.hex.nextDifferenceAction->isEnabled());
    }
};

// QTEST_MAIN creates the QApplication and runs every private slot of CompareTest.
QTEST_MAIN(CompareTest)
#include "compare_test.moc"
