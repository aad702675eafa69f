// The main window's operations on the hex window: the row width, the field
// highlighting rules, moving the caret, previews, refreshes, and the keyboard.

#include <QScrollArea>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>

#include <limits>

#include "hexview/rowwidth.h"
#include "hexview/windowframe.h"
#include "hexwindowfixture.h"
#include "image/layout.h"

using namespace sorvane;
using sorvane::test::activate;
using sorvane::test::fillImage;
using sorvane::test::Program;

// Qt Test calls init before and cleanup after every slot, so each test starts from
// startAsAFirstSession and leaves no window open for the next one; makeWindow, link_, image_,
// messages_ and bar() come from the privately inherited fixture.
class TestHexLink : public QObject, private sorvane::test::HexWindowFixture {
    Q_OBJECT

private slots:
    void init() { startAsAFirstSession(); }
    void cleanup() { closeWindows(); }

    // The row names give the exact quotient before rounding, and the rows fit (width − 70) / 40
    // rounded half to even: 410 gives 340 / 40 = 8.5 and rounds down to the even 8, 450 gives 9.5
    // and rounds up to 10. Ties below zero also go to the even neighbour (−1.5 to −2). The rule
    // itself may return 0 or a negative count; it is the window that refuses them.
    void rowWidthRule_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("bytesPerRow");

        QTest::newRow("design width") << 400 << 8;
        QTest::newRow("410: 8.5 goes to 8") << 410 << 8;
        QTest::newRow("450") << 450 << 10;
        QTest::newRow("1.5 goes to 2") << 130 << 2;
        QTest::newRow("2.5 goes to 2") << 170 << 2;
        QTest::newRow("3.5 goes to 4") << 210 << 4;
        QTest::newRow("0.5 goes to 0") << 90 << 0;
        QTest::newRow("-0.5 goes to 0") << 50 << 0;
        QTest::newRow("-1.5 goes to -2") << 10 << -2;
        QTest::newRow("just under a half") << 89 << 0;
        QTest::newRow("just over a half") << 91 << 1;
        QTest::newRow("256.5 goes to 256") << 10330 << 256;
        QTest::newRow("257.5 goes to 258") << 10370 << 258;
    }

    // bytesPerRowForWidth is called with no window at all, so each row checks only the arithmetic.
    void rowWidthRule()
    {
        QFETCH(int, width);
        QFETCH(int, bytesPerRow);
        QCOMPARE(bytesPerRowForWidth(width), bytesPerRow);
    }

    void updateBytesPerRow_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("bytesPerRow");
        QTest::newRow("410") << 410 << 8;
        QTest::newRow("450") << 450 << 10;
        QTest::newRow("design width") << 400 << 8;
    }

    // The count is first forced to 3, a value no row expects, so the compared count can only come
    // from the resize. QTRY_COMPARE keeps processing events until the editor has taken the new
    // width. An accepted width must raise no message.
    void updateBytesPerRow()
    {
        QFETCH(int, width);
        QFETCH(int, bytesPerRow);
        HexWindow& form = makeWindow(1024);
        form.hexEditor->setBytesPerRow(3);
        form.resize(width, 504);
        QTRY_COMPARE(form.hexEditor->width(), width);
        QCOMPARE(form.hexEditor->bytesPerRow(), bytesPerRow);
        QVERIFY(messages_.shown.empty());
    }

    void updateBytesPerRowRefusesTooNarrow()
    {
        // Waits until the first layout has set 8 bytes per row, so that an unchanged 8 after the
        // resize is a refusal and not a missed update.
        HexWindow& form = makeWindow(1024);
        QTRY_COMPARE(form.hexEditor->bytesPerRow(), 8);
        // Lifts the window's minimum width so that the resize can reach 80 px.
        form.setMinimumWidth(0);
        // 80 px gives (80 − 70) / 40 = 0.25, which rounds to 0 bytes per row, outside 1 to 256.
        // The count stays 8 and exactly one message names the allowed range.
        form.resize(80, 504);
        QTRY_COMPARE(form.hexEditor->width(), 80);
        QCOMPARE(form.hexEditor->bytesPerRow(), 8);
        QCOMPARE(messages_.shown.size(), std::size_t{1});
        QVERIFY(QString::fromStdString(messages_.shown[0]).contains("between 1 and 256"));
    }

    // Marks past the end of a shorter image are dropped on showing, and stay
    // dropped when a longer image comes.
    void showCutsTheMarksAtTheImagesEnd()
    {
        HexWindow& form = makeWindow(4, false);
        // The field {2, 4} covers bytes 2 to 5 and the hits cover 1 to 5, while the hidden
        // window's image holds only 4 bytes. Showing cuts them to 2–3 and 1–3, and the hit list
        // shrinks from 6 to 4. Growing the image to 8 afterwards does not bring back bytes 4 and
        // 5.
        form.markField({2, 4});
        form.hitMarks().reset(6);
        form.hitMarks().mark(std::vector<Pos>{1}, 5);
        form.show();
        fillImage(image_, 8);
        QCOMPARE(markedBytes(form, &HexWindow::isFieldMarked), (std::vector<Pos>{2, 3}));
        QCOMPARE(markedBytes(form, &HexWindow::isHitMarked), (std::vector<Pos>{1, 2, 3}));
        QCOMPARE(form.hitMarks().size(), 4);
    }

    // Only a field with pos > 0, len > 0 and pos + len < count is accepted. Position 0 is refused
    // with the same negative-values message. So is a field that reaches the last byte (62 + 2 =
    // 64), and one whose end overflows int, which int's max as the length causes. On an empty
    // image every field is refused.
    void highlightField_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("pos");
        QTest::addColumn<int>("len");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("accepted");

        const int big = std::numeric_limits<int>::max();
        QTest::newRow("position 0") << 64 << 0 << 1 << "seek" << false;
        QTest::newRow("ends on the last byte") << 64 << 62 << 2 << "noseek" << false;
        QTest::newRow("ends before the last byte") << 64 << 61 << 2 << "noseek" << true;
        QTest::newRow("seek") << 64 << 30 << 4 << "seek" << true;
        QTest::newRow("negative position") << 64 << -1 << 3 << "seek" << false;
        QTest::newRow("zero length") << 64 << 5 << 0 << "seek" << false;
        QTest::newRow("negative length") << 64 << 5 << -2 << "seek" << false;
        QTest::newRow("end overflows") << 64 << 10 << big << "seek" << false;
        QTest::newRow("position past the end") << 64 << 64 << 1 << "seek" << false;
        QTest::newRow("empty image") << 0 << 1 << 1 << "seek" << false;
    }

    void highlightField()
    {
        QFETCH(int, count);
        QFETCH(int, pos);
        QFETCH(int, len);
        QFETCH(QString, mode);
        QFETCH(bool, accepted);

        // An earlier field and a caret at 2 are set first, so a refused call can be seen leaving
        // both unchanged. On an empty image the caret cannot leave 0.
        HexWindow& form = makeWindow(count);
        const ByteRange earlier{0, 1};
        form.markField(earlier);
        form.hexEditor->moveCaret(2, CaretOrigin::Start);

        // "seek" moves the caret to the field's first byte; Keep leaves it at 2.
        link_->highlightField(pos, len, mode == "seek" ? CaretMove::ToField : CaretMove::Keep);

        if (!accepted) {
            QCOMPARE(messages_.shown, std::vector<std::string>{"Cant select with negative values."});
            QCOMPARE(form.fieldRange(), earlier);
            QCOMPARE(form.hexEditor->caretPosition(), count > 0 ? 2 : 0);
            return;
        }
        QVERIFY(messages_.shown.empty());
        // Every byte of the image is checked, so a field marked too wide or too short fails as
        // well as a missing one.
        for (int p = 0; p < count; ++p)
            QCOMPARE(form.isFieldMarked(p), p >= pos && p < pos + len);
        QCOMPARE(form.hexEditor->caretPosition(), mode == "seek" ? pos : 2);
    }

    void highlightFieldWhileHidden()
    {
        // Hidden, a valid field is dropped silently: no range, no message and no caret move. The
        // bounds check still runs, so position 0 still raises the message.
        HexWindow& form = makeWindow(64, false);
        link_->highlightField(10, 2, CaretMove::ToField);
        QCOMPARE(form.fieldRange(), ByteRange{});
        QVERIFY(messages_.shown.empty());
        QCOMPARE(form.hexEditor->caretPosition(), 0);
        link_->highlightField(0, 2, CaretMove::ToField);  // still checked while hidden
        QCOMPARE(messages_.shown, std::vector<std::string>{"Cant select with negative values."});
        QCOMPARE(form.fieldRange(), ByteRange{});
    }

    // As with fields, position 0 is refused ("Cant seek") together with negative offsets and
    // offsets past the last byte (63 here).
    void moveHexCaret_data()
    {
        QTest::addColumn<int>("pos");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("inside") << 40 << true;
        QTest::newRow("last byte") << 63 << true;
        QTest::newRow("0") << 0 << false;
        QTest::newRow("negative") << -5 << false;
        QTest::newRow("past the end") << 64 << false;
    }

    void moveHexCaret()
    {
        QFETCH(int, pos);
        QFETCH(bool, accepted);
        HexWindow& form = makeWindow(64);
        form.hexEditor->moveCaret(3, CaretOrigin::Start);
        // Writes the bar for offset 3 first, so a refused seek can be seen leaving the old text in
        // place.
        form.updateStatusBar();
        activate(*main_);  // a page asks

        link_->moveHexCaret(pos);

        if (accepted) {
            QVERIFY(messages_.shown.empty());
            QCOMPARE(form.hexEditor->caretPosition(), pos);
            // On success the bar shows the new position, and the main window keeps the activation
            // it had before the call, so a page that asked keeps the keyboard.
            QVERIFY(bar().startsWith(QString("Position: ") + form.hexEditor->positionText(pos) + "  Byte : "));
            QTRY_COMPARE(QApplication::activeWindow(), main_.get());
        } else {
            QCOMPARE(messages_.shown, std::vector<std::string>{"Cant seek"});
            QCOMPARE(form.hexEditor->caretPosition(), 3);
            QVERIFY(bar().startsWith("Position: 0x03"));
        }
    }

    void hiddenWindowIgnoresSeekAndSwap()
    {
        HexWindow& form = makeWindow(64, false);
        // Hidden, even a refused offset raises no message, unlike highlightField. The empty bar
        // shows that neither the seek nor the refresh wrote the status bar.
        link_->moveHexCaret(0);
        link_->moveHexCaret(10);
        link_->refreshHexWindow();
        QVERIFY(messages_.shown.empty());
        QCOMPARE(form.hexEditor->caretPosition(), 0);
        QCOMPARE(bar(), QString());
    }

    void refreshHexWindowRefreshesTheBarAndKeepsTheKeyboard_data()
    {
        QTest::addColumn<bool>("fromHexWindow");
        QTest::newRow("a page's edit in the main window") << false;
        QTest::newRow("an undo typed in the hex window") << true;
    }

    void refreshHexWindowRefreshesTheBarAndKeepsTheKeyboard()
    {
        QFETCH(bool, fromHexWindow);
        HexWindow& form = makeWindow(64);
        form.hexEditor->moveCaret(6, CaretOrigin::Start);
        QWidget& working = fromHexWindow ? static_cast<QWidget&>(form) : *main_;
        activate(working);
        // The fixture's image holds each offset's low byte, so after 0xAB is written at 6 the word
        // is 0xAB + 7 × 256 = 1963, read little-endian from bytes 6 and 7.
        image_.writeByte(6, 0xAB);
        link_->refreshHexWindow();
        QCOMPARE(bar(), QString("Position: 0x06  Byte : 171  Word : 1963"));
        QTest::qWait(50);  // time for a wrong window to become active
        // The refresh must leave the window that did the work active, whether it came from a page
        // in the main window or from an undo typed in the hex window.
        QCOMPARE(QApplication::activeWindow(), &working);
        if (fromHexWindow)
            QCOMPARE(QApplication::focusWidget(), form.hexEditor);
    }

    void previewField_data()
    {
        QTest::addColumn<int>("pos");
        QTest::addColumn<bool>("lastScreenful");
        // 803 lies in row 100 of 8-byte rows, which becomes the top row. 7990 lies in the last
        // screenful of the 1000 rows, so the top row stops at 1000 minus the visible rows, as the
        // view cannot scroll past the end.
        QTest::newRow("field row goes to the top") << 8 * 100 + 3 << false;
        QTest::newRow("field in the last screenful") << 8 * 1000 - 10 << true;
    }

    void previewField()
    {
        QFETCH(int, pos);
        QFETCH(bool, lastScreenful);
        HexWindow& form = makeWindow(8 * 1000);
        // The expected top rows assume 8 bytes per row, so the test waits for the layout to reach
        // it.
        QTRY_COMPARE(form.hexEditor->bytesPerRow(), 8);

        link_->previewField(pos, 2);

        HexEditor& editor = *form.hexEditor;
        QCOMPARE(editor.caretPosition(), pos);
        QCOMPARE(editor.topRow(), lastScreenful ? 1000 - editor.visibleRows() : pos / 8);
        QCOMPARE(markedBytes(form, &HexWindow::isFieldMarked), (std::vector<Pos>{pos, pos + 1}));
        QVERIFY(bar().startsWith("Position: " + editor.positionText(pos)));
    }

    // Ctrl+Z and Ctrl+Shift+Z typed in the hex window: the keyboard stays there, so
    // digits typed next go into the bytes, not into a list of the main window.
    void undoAndRedoInTheHexWindowKeepTheKeyboard()
    {
        Program app;
        HexEditor* editor = app.hex.hexEditor;
        editor->moveCaret(0x100, CaretOrigin::Start);
        // Snapshot of all bytes before typing, compared after both undos to show that the image
        // came back whole.
        const sorvane::test::Bytes file = app.bytes();
        // "12" fills byte 0x100 and leaves the caret at 0x101. Left goes back, so "15" overwrites
        // 0x100, and each byte's entry is undone on its own.
        QTest::keyClicks(editor, "12");
        QTest::keyClick(editor, Qt::Key_Left);
        QTest::keyClicks(editor, "15");

        QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);  // the 15 only
        QCOMPARE(app.image.readByte(0x100), 0x12);
        QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(app.bytes(), file);
        QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(app.image.readByte(0x100), 0x12);
        QTest::qWait(50);  // time for a wrong window to become active
        QCOMPARE(QApplication::activeWindow(), &app.hex);
        QCOMPARE(QApplication::focusWidget(), editor);

        // The caret is still at 0x101, so "30" makes 0x101 0x30 and the next "0" sets the high
        // nibble of 0x102, which shows that the keys reached the editor.
        QTest::keyClicks(QApplication::focusWidget(), "300");
        QCOMPARE(app.image.readByte(0x101), 0x30);
        QCOMPARE(app.image.readByte(0x102) >> 4, 0);
    }

    // A new image keeps nothing of the last one: no selection, field, hit or digit.
    void loadingForgetsTheLastImage()
    {
        Program app;
        HexEditor* editor = app.hex.hexEditor;
        editor->moveCaret(0x300, CaretOrigin::Start);
        QTest::keyClick(editor, Qt::Key_Right, Qt::ShiftModifier);
        // The caret, a shift-selection, an explicit selection, a field and a hit are all set, so
        // the load has something of each kind to forget.
        editor->setSelection(0x10, 0x1F);
        app.hex.updateStatusBar();
        QCOMPARE(app.hex.selectionLabel->text(), QString("Selected: 16"));
        app.hex.markField({0x20, 2});
        app.hex.hitMarks().mark(std::vector<Pos>{0x40}, 2);

        app.main.file().loadFile(app.write("second.rom", sorvane::test::BiosBuilder(4096).balanced()));

        QCOMPARE(app.image.byteCount(), 4096);
        QVERIFY(!editor->hasSelection());
        QCOMPARE(app.hex.selectionLabel->text(), QString());
        QCOMPARE(editor->caretPosition(), 0);
        QVERIFY(app.hex.statusBar->currentMessage().startsWith("Position: 0x000  Byte : "));
        QCOMPARE(app.hex.fieldRange(), ByteRange{});
        QCOMPARE(markedBytes(app.hex, &HexWindow::isHitMarked), std::vector<Pos>{});
        // The cells show it.
        const QColor window = editor->palette().color(QPalette::Active, QPalette::Base);
        // cellColors takes the offset's column and row counted from 1. Each former selection,
        // field and hit cell must show the plain Base colour of the editor's palette.
        for (const Pos p : {0x10, 0x20, 0x40})
            QCOMPARE(editor->cellColors(1 + p % editor->bytesPerRow(), 1 + p / editor->bytesPerRow(), p).background,
                     window);
    }

    // At start-up the main window fits the screen's usable area: in the area of a
    // 1280 x 1024 screen at scale factor 2 it is too tall, so it is made lower and
    // its content scrolls; on a large screen it keeps its size and look.
    void mainWindowFitsTheScreen_data()
    {
        QTest::addColumn<QRect>("area");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("scale factor 2") << QRect(0, 0, 640, 512) << true;
        QTest::newRow("large screen") << QRect(0, 0, 1280, 1024) << false;
    }

    void mainWindowFitsTheScreen()
    {
        QFETCH(QRect, area);
        QFETCH(bool, scrolls);
        // loadFile takes a path, so the built image is written to a temporary file that lives
        // until the test ends.
        sorvane::test::EditorWindows app;
        QTemporaryDir dir;
        QFile file(dir.filePath("card.rom"));
        const sorvane::test::Bytes bytes = sorvane::test::BiosBuilder().balanced();
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
        file.close();
        app.main.file().loadFile(file.fileName());
        app.main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app.main));
        // The size the window takes by itself, compared after placing when the area is large
        // enough.
        const QSize wanted = app.main.size();
        placeMainWindowIn(app.main, toRect(area));
        const QRect frame = app.main.frameGeometry();
        // The whole frame must lie inside the area, centred horizontally on it.
        QVERIFY(area.contains(frame));
        QCOMPARE(frame.center().x(), area.center().x());
        // When the window is too tall, its central widget becomes a scroll area that holds the tab
        // widget. Otherwise the central widget is no scroll area and the size stays as it was.
        auto* scroll = qobject_cast<QScrollArea*>(app.main.centralWidget());
        QCOMPARE(scroll != nullptr, scrolls);
        if (scrolls)
            QVERIFY(scroll->widget()->findChild<QTabWidget*>());
        else
            QCOMPARE(app.main.size(), wanted);
    }

    void previewFieldWhileHidden()
    {
        HexWindow& form = makeWindow(8 * 1000, false);
        // Hidden, a preview marks no field but still moves the caret and writes the bar: 400 is
        // 0x0190, byte 144 is 400 mod 256, and the word 37264 is 0x9190, made from bytes 400 and
        // 401.
        link_->previewField(400, 2);
        QCOMPARE(form.fieldRange(), ByteRange{});
        QCOMPARE(form.hexEditor->caretPosition(), 400);
        QCOMPARE(bar(), QString("Position: 0x0190  Byte : 144  Word : 37264"));

        link_->previewField(0, 2);  // refused, but the caret still moves
        QCOMPARE(messages_.shown, std::vector<std::string>{"Cant select with negative values."});
        QCOMPARE(form.hexEditor->caretPosition(), 0);
    }
};

// QTEST_MAIN supplies main(), which builds the application object and runs every private slot. The
// moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestHexLink)
#include "tst_hexlink.moc"
